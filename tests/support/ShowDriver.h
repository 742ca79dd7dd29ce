#pragma once

#include "support/PictureFolder.h"
#include "support/TestServices.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

namespace Glimmerwick {
class frmHMHL;
class frmOpenPicsForOpt2;
class frmOpt2Final;
}

namespace Glimmerwick::Testing {

// The slides the driver writes: slide i is slideSize(i) pixels of slideColour(i).
QSize slideSize(int i);
QColor slideColour(int i);
// The same, as the drawing reads back.
QColor slideRgb(int i);

// Sets up the count and delay and the picture list, starts the show from the list's OK and
// runs the test's steps inside the show's pauses, each once its condition holds. Every
// change of the picture on the show is recorded as one turn.
class ShowDriver {
public:
    struct Step {
        std::function<bool()> when;
        std::function<void()> action;
    };

    ShowDriver(const QString& count, const QString& delay, const QList<int>& pictures);

    frmHMHL& hmhl();
    frmOpenPicsForOpt2& list();
    frmOpt2Final* show();

    static QString name(int i) { return QStringLiteral("slide%1.bmp").arg(i); }
    QString picture(int i) const { return pics.filePath(name(i)); }

    void pickCount(const QString& count);
    // Any delay: the list offers whole seconds, the tests go faster.
    void pickDelay(const QString& delay);

    void leave();

    void run(QList<Step> steps);

    TestProgram p;
    PictureFolder pics;
    QList<QSize> turns;
    QList<QColor> colours;  // the middle of each turn's picture; invalid for none
    bool timedOut = false;
};

} // namespace Glimmerwick::Testing

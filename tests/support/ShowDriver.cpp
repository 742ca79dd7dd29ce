/*
 * Drives a slide show from its setup to its end and records what it displayed. The constructor
 * writes twelve slides, enters count and delay on the setup form, presses its button and fills the
 * picture list; run() then clicks the list's button while a timer watches the show and plays the
 * test's steps. The results are left in turns, colours and timedOut.
 */
#include "support/ShowDriver.h"

#include "forms/StretchImage.h"
#include "pictures/Picture.h"
#include "shell/frmMain.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpenPicsForOpt2.h"
#include "slides/frmOpt2Final.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace Glimmerwick::Testing {

QSize slideSize(int i)
{
    return {30 + i, 20};
}

QColor slideColour(int i)
{
    // The hue moves 36 degrees a slide: 1 gives 36, 10 wraps to 0 and 11 looks like 1 again, so
    // only the size tells those two apart.
    return QColor::fromHsv(i * 36 % 360, 255, 255);
}

QColor slideRgb(int i)
{
    return slideColour(i).toRgb();
}

ShowDriver::ShowDriver(const QString& count, const QString& delay, const QList<int>& pictures)
{
    for (int i = 1; i <= 12; ++i)
        pics.writePicture(name(i), slideSize(i), slideColour(i));
    p.forms().show<frmHMHL>();
    pickCount(count);
    pickDelay(delay);
    hmhl().Command1_Click();
    for (int k = 1; k <= pictures.size(); ++k)
        list().slot(k)->setText(picture(pictures[k - 1]));
    list().Command3->setEnabled(true);
}

frmHMHL& ShowDriver::hmhl()
{
    return p.forms().get<frmHMHL>();
}

frmOpenPicsForOpt2& ShowDriver::list()
{
    return p.forms().get<frmOpenPicsForOpt2>();
}

frmOpt2Final* ShowDriver::show()
{
    return static_cast<frmOpt2Final*>(p.forms().loaded(QString::fromLatin1(frmOpt2Final::Name)));
}

void ShowDriver::pickCount(const QString& count)
{
    hmhl().Combo1->setCurrentIndex(hmhl().Combo1->findText(count));
}

void ShowDriver::pickDelay(const QString& delay)
{
    QComboBox* list = hmhl().Combo2;
    if (!delay.isEmpty() && list->findText(delay) < 0)
        list->addItem(delay);
    list->setCurrentIndex(list->findText(delay));
}

void ShowDriver::leave()
{
    p.forms().get<frmMain>().mnuExit_Click();
}

void ShowDriver::run(QList<Step> steps)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (p.forms().hasEnded())
            return;
        const QSize now = show() ? show()->Image1->picture().size() : QSize();
        // Turns are told apart by size alone, which works because the slides differ in width; the
        // same slide twice running counts as one turn. No show counts as QSize().
        if (turns.isEmpty() || turns.last() != now) {
            turns << now;
            const QImage& drawn = show() ? show()->Image1->rendering() : QImage();
            colours << (drawn.isNull() ? QColor() : QColor(drawn.pixel(drawn.rect().center())));
        }
        if (!steps.isEmpty() && steps.first().when())
            steps.takeFirst().action();
        if (clock.elapsed() > 10000) {
            timedOut = true;
            leave();
        }
    });
    // Started before the click, because the show runs inside settle() and the ticks arrive during
    // its pauses.
    tick.start();
    QTest::mouseClick(list().Command3, Qt::LeftButton);
    TestProgram::settle();
    tick.stop();
}

} // namespace Glimmerwick::Testing

#pragma once

#include "pictures/Result.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>

class QLineEdit;
class QWidget;

namespace Glimmerwick {

class Picture;
class PictureBrowser;
class RenderAhead;

// A picker's pictures made ahead: the file the user picks is rendered on a worker at the
// size its show draws it, from the moment it is picked, so that the click that shows it
// finds it ready. At most one is made at a time; a newer pick drops the older one. It goes
// with the control it is made on, and with it whatever it holds.
class DecodeAhead final : public QObject {
public:
    DecodeAhead(QWidget* owner, const QSize& shown);
    ~DecodeAhead() override;

    // Each file that becomes selected in the browser's file list, by mouse or keys.
    void followSelection(const PictureBrowser& browser);
    // The path put into `slot`, under `key`; an emptied slot lets go of its own.
    void followSlot(int key, QLineEdit* slot);

    // `picture`, just loaded at the click, at the shown size: the rendering made ahead when
    // it is of the very bytes the click's load read, else made now; or why it cannot be.
    Result<QImage> rendering(const Picture& picture, int key = 0);
    const QSize& shown() const { return m_shown; }
    RenderAhead& renderings() { return *m_renderings; }

private:
    std::unique_ptr<RenderAhead> m_renderings;
    QSize m_shown;
};

} // namespace Glimmerwick

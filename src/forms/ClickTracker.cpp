/*
 * Carries one flag from press to release, so a click needs both on the same tracker.
 */
#include "forms/ClickTracker.h"

#include <QMouseEvent>
#include <QWidget>

namespace Glimmerwick {

void ClickTracker::press(const QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

bool ClickTracker::release(const QMouseEvent* event, const QWidget* control)
{
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && control->rect().contains(event->position().toPoint());
    // Any button's release ends the press, so one press gives at most one click.
    m_pressed = false;
    return click;
}

} // namespace Glimmerwick

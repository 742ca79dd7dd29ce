/*
 * Turns the running show and hide count into at most one blank override cursor, set or restored
 * when the count crosses between -1 and 0.
 */
#include "forms/PointerSwitch.h"

#include <QCursor>
#include <QGuiApplication>

namespace Glimmerwick {

PointerSwitch::PointerSwitch(int initialCount)
    : m_count(initialCount)
{
    apply();
}

PointerSwitch::~PointerSwitch()
{
    if (m_blankCursorSet)
        QGuiApplication::restoreOverrideCursor();
}

int PointerSwitch::ShowCursor(bool show)
{
    m_count += show ? 1 : -1;
    apply();
    return m_count;
}

void PointerSwitch::apply()
{
    const bool wantBlank = !pointerShown();
    // Override cursors stack in Qt: a second hide must not push another one.
    if (wantBlank == m_blankCursorSet)
        return;
    if (wantBlank)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    m_blankCursorSet = wantBlank;
}

} // namespace Glimmerwick

#include "forms/FormWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace Glimmerwick {

FormWindow::FormWindow(bool movable)
    : m_movable(movable)
{
    showFocusFrames();
    // Qt drops the mark when the window is hidden or clicked; the focused control keeps
    // its frame all the same.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this)
            showFocusFrames();
    });
}

void FormWindow::showFocusFrames()
{
    if (testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focused = focusWidget())
        focused->update();
}

bool FormWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::MouseButtonRelease:
        showFocusFrames();
        break;
    default:
        break;
    }
    return handled;
}

void FormWindow::pinAt(const QPoint& position)
{
    m_pinned = position;
}

void FormWindow::setBackColor(const QColor& colour)
{
    m_backColor = colour;
    update();
}

void FormWindow::paintEvent(QPaintEvent* event)
{
    if (!m_backColor.isValid() && !m_framed)
        return QWidget::paintEvent(event);
    QPainter painter(this);
    if (m_backColor.isValid())
        painter.fillRect(rect(), m_backColor);
    if (m_framed) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void FormWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_minimizable || !(windowState() & Qt::WindowMinimized))
        return;
    // A form without a minimise box stays on screen: the user leaves it only by its buttons.
    QTimer::singleShot(0, this, [this] {
        if (windowState() & Qt::WindowMinimized)
            showNormal();
    });
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The form decides; the window is only ever closed by unloading its form.
    event->ignore();
    emit closeRequested();
}

void FormWindow::mousePressEvent(QMouseEvent* event)
{
    m_click.press(event);
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_click.release(event, this);
    if (click)
        emit clicked();
}

void FormWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_movable || !m_pinned || event->pos() == *m_pinned)
        return;
    // A window manager may let the user drag any window; put a fixed one back.
    QTimer::singleShot(0, this, [this] {
        if (m_pinned && pos() != *m_pinned)
            move(*m_pinned);
    });
}

} // namespace Glimmerwick

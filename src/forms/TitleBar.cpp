#include "forms/TitleBar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Glimmerwick {

TitleBar::TitleBar(QWidget* window, bool movable) : QWidget(window), m_movable(movable)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool active = isActiveWindow();
    const QColor face = active ? palette().color(QPalette::Active, QPalette::Highlight)
                               : palette().color(QPalette::Inactive, QPalette::Mid);
    QLinearGradient shade(rect().topLeft(), rect().bottomLeft());
    shade.setColorAt(0, face.lighter(125));
    shade.setColorAt(1, face);
    painter.fillRect(rect(), shade);
    QFont font = this->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(active ? palette().color(QPalette::Active, QPalette::HighlightedText)
                          : palette().color(QPalette::Inactive, QPalette::WindowText));
    const QRect text = rect().adjusted(4, 0, -4, 0);
    painter.drawText(text, Qt::AlignCenter,
                     QFontMetrics(font).elidedText(window()->windowTitle(), Qt::ElideRight, text.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    // The press is the title bar's, never a click on the form.
    event->accept();
    if (m_movable && event->button() == Qt::LeftButton)
        m_grip = event->globalPosition().toPoint() - window()->pos();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // The window is moved here: a window manager need not move a window it does not decorate.
    event->accept();
    if (m_grip && (event->buttons() & Qt::LeftButton))
        window()->move(event->globalPosition().toPoint() - *m_grip);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_grip.reset();
}

bool TitleBar::event(QEvent* event)
{
    // The window passes its activation on to its children.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(event);
}

} // namespace Glimmerwick

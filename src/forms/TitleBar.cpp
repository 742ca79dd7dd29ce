/*
 * Paints a form's caption strip and turns mouse input on it into window moves, minimising, closing
 * or the control menu. The box rectangles are computed from the present size, and painting and hit
 * testing share them, so a box reacts exactly where it is drawn. A left press records either a box
 * or a drag grip, mouse moves use the grip, and the release clears both and acts on the box.
 */
#include "forms/TitleBar.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <utility>

namespace Glimmerwick {

namespace {

constexpr int BoxSize = 16;
constexpr int BoxMargin = 2;

} // namespace

TitleBar::TitleBar(QWidget* window, bool movable, Boxes boxes) : QWidget(window), m_movable(movable), m_boxes(boxes)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without a control box the menu stays null. iconRect() is then empty and contains no point,
    // so mousePressEvent never reaches the null menu.
    if (!m_boxes.controlBox)
        return;
    m_menu = new QMenu(this);
    if (m_boxes.minButton)
        m_menu->addAction(tr("Mi&nimize"), this, &TitleBar::minimize);
    m_menu->addAction(tr("&Close") + QStringLiteral("\tAlt+F4"), this, &TitleBar::close);
}

QRect TitleBar::iconRect() const
{
    return m_boxes.controlBox ? QRect(BoxMargin, (height() - BoxSize) / 2, BoxSize, BoxSize) : QRect();
}

QRect TitleBar::closeRect() const
{
    // In a bar 200 wide the close box starts at 200 - 2 - 16 = 182, and the minimise box 18
    // further left, at 164.
    return m_boxes.controlBox ? QRect(width() - BoxMargin - BoxSize, (height() - BoxSize) / 2, BoxSize, BoxSize)
                              : QRect();
}

QRect TitleBar::minimizeRect() const
{
    return m_boxes.controlBox && m_boxes.minButton ? closeRect().translated(-BoxSize - BoxMargin, 0) : QRect();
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

    if (m_boxes.controlBox)
        QApplication::windowIcon().paint(&painter, iconRect());
    const auto drawBox = [&](const QRect& box, QStyle::StandardPixmap glyph) {
        if (box.isEmpty())
            return;
        painter.fillRect(box, palette().button());
        painter.setPen(palette().color(QPalette::Dark));
        // A one-pixel pen draws the right and bottom lines one pixel outside the rectangle given,
        // hence the -1.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        style()->standardIcon(glyph, nullptr, this).paint(&painter, box.adjusted(1, 1, -1, -1));
    };
    drawBox(minimizeRect(), QStyle::SP_TitleBarMinButton);
    drawBox(closeRect(), QStyle::SP_TitleBarCloseButton);

    QFont font = this->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(active ? palette().color(QPalette::Active, QPalette::HighlightedText)
                          : palette().color(QPalette::Inactive, QPalette::WindowText));
    // Centred between the boxes on either side, as wide on the left as on the right.
    const int beside = std::max(iconRect().right(), width() - 1 - minimizeRect().united(closeRect()).left()) + 4;
    // With both boxes in a bar 200 wide, the icon ends at 17 and the minimise box begins 35 from
    // the right edge; the larger, 35, plus 4 gives 39 on each side.
    const QRect text = rect().adjusted(m_boxes.controlBox ? beside : 4, 0, m_boxes.controlBox ? -beside : -4, 0);
    painter.drawText(text, Qt::AlignCenter,
                     QFontMetrics(font).elidedText(window()->windowTitle(), Qt::ElideRight, text.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    // The press is the title bar's, never a click on the form.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (iconRect().contains(at)) {
        m_menu->popup(mapToGlobal(QPoint(0, height())));
        return;
    }
    for (const QRect& box : {minimizeRect(), closeRect()}) {
        if (box.contains(at)) {
            // Only remembered here; the box acts on release, so sliding off it before letting go
            // cancels.
            m_pressedBox = box;
            return;
        }
    }
    // A window at (500, 300) pressed at (510, 305) gives the grip (10, 5); a pointer at (610, 405)
    // then puts the window at (600, 400).
    if (m_movable)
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
    if (event->button() != Qt::LeftButton)
        return;
    m_grip.reset();
    // Emptied before acting, so that a press counts for one release at most.
    const QRect box = std::exchange(m_pressedBox, QRect());
    if (box.isEmpty() || !box.contains(event->position().toPoint()))
        return;
    // The box is known by its rectangle: if the bar was resized since the press, neither
    // comparison may match and nothing happens.
    if (box == closeRect())
        close();
    else if (box == minimizeRect())
        minimize();
}

bool TitleBar::event(QEvent* event)
{
    // The window passes its activation on to its children.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(event);
}

void TitleBar::minimize()
{
    window()->showMinimized();
}

void TitleBar::close()
{
    // As the window manager's close box does: the form decides.
    window()->close();
}

} // namespace Glimmerwick

#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

namespace Glimmerwick {

// The title bar that a form without a control box draws itself. Asked for a title bar and
// no buttons, a window manager may still add its own (openbox adds a window menu, minimise,
// maximise and close buttons), so such a form asks for no decorations and draws its title
// here: the window's title, lit while the window is active. A movable form is dragged by it.
class TitleBar final : public QWidget {
    Q_OBJECT

public:
    TitleBar(QWidget* window, bool movable);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_movable;
    std::optional<QPoint> m_grip; // where the title bar was pressed, from the window's corner
};

} // namespace Glimmerwick

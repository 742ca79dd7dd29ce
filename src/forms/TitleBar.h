#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

class QMenu;

namespace Glimmerwick {

// The title bar a bordered form draws itself. Asked for a title bar with some buttons and not
// others, a window manager may still add its own (openbox adds a window menu, minimise,
// maximise and close buttons to every window it decorates), so the form asks for no
// decorations and draws its title bar here: the window's title, lit while the window is
// active, and only the boxes the form has. With the control box come the program's icon,
// which opens the control menu, and the close box; the minimise box minimises. A movable
// form is dragged by its title bar.
class TitleBar final : public QWidget {
    Q_OBJECT

public:
    struct Boxes {
        bool controlBox = false;
        bool minButton = false;
    };

    TitleBar(QWidget* window, bool movable, Boxes boxes);

    // Where the boxes are, empty for those the form lacks.
    QRect iconRect() const;
    QRect minimizeRect() const;
    QRect closeRect() const;
    QMenu* controlMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void minimize();
    void close();

    bool m_movable;
    Boxes m_boxes;
    QMenu* m_menu = nullptr;
    std::optional<QPoint> m_grip; // where the title bar was pressed, from the window's corner
    QRect m_pressedBox;
};

} // namespace Glimmerwick

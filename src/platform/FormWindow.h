#pragma once

#include <QWidget>
#include <optional>

namespace Glimmerwick {

// The top-level window of a loaded form. It reports clicks on its own background and
// requests to close, and leaves what they mean to the form's handlers.
class FormWindow : public QWidget {
    Q_OBJECT

public:
    explicit FormWindow(bool movable);

    // The colour of the form's background; invalid for the desktop's own.
    void setBackColor(const QColor& colour);
    QColor backColor() const { return m_backColor; }

    // Where the window stands when the user may not move it.
    void pinAt(const QPoint& position);

signals:
    void clicked();
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_movable;
    QColor m_backColor;
    bool m_pressed = false;
    std::optional<QPoint> m_pinned;
};

} // namespace Glimmerwick

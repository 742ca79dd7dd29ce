#pragma once

#include "forms/ClickTracker.h"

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

    // Whether the window draws its own border: a line around it, as a window manager would.
    void setFramed(bool framed) { m_framed = framed; }

    // Whether the user may minimise the window; a window manager may offer it regardless.
    void setMinimizable(bool minimizable) { m_minimizable = minimizable; }

    // Where the window stands when the user may not move it.
    void pinAt(const QPoint& position);

signals:
    void clicked();
    void closeRequested();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showFocusFrames();

    bool m_movable;
    bool m_minimizable = false;
    bool m_framed = false;
    QColor m_backColor;
    ClickTracker m_click;
    std::optional<QPoint> m_pinned;
};

} // namespace Glimmerwick

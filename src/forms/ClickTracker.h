#pragma once

class QMouseEvent;
class QWidget;

namespace Glimmerwick {

// Tells a click (left button pressed and released over the same control) from other
// mouse events, for the controls that raise a Click event of their own.
class ClickTracker {
public:
    void press(const QMouseEvent* event);
    // True when this release completes a click on `control`.
    bool release(const QMouseEvent* event, const QWidget* control);

private:
    bool m_pressed = false;
};

} // namespace Glimmerwick

#pragma once

namespace Glimmerwick {

// The pointer display count: the pointer is drawn over the program's windows while the
// count is zero or more. Hides and shows are not paired; two hides need two shows.
class PointerSwitch {
public:
    explicit PointerSwitch(int initialCount = 0);
    ~PointerSwitch();
    PointerSwitch(const PointerSwitch&) = delete;
    PointerSwitch& operator=(const PointerSwitch&) = delete;

    // Lowers the count for false, raises it for true; returns the new count.
    int ShowCursor(bool show);

    int count() const { return m_count; }
    bool pointerShown() const { return m_count >= 0; }

private:
    void apply();

    int m_count;
    bool m_blankCursorSet = false;
};

} // namespace Glimmerwick

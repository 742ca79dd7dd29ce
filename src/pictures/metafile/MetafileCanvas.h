#pragma once

#include "pictures/metafile/MetafileDeviceContext.h"
#include "pictures/metafile/MetafileDrawing.h"
#include "pictures/metafile/MetafileRecord.h"

#include <cstddef>

namespace Glimmerwick::Wmf {

// Where the records draw: the drawing's steps, each with the device's pen, brush and
// modes, the extent they cover, and the budgets for points and embedded bitmaps.
class Canvas {
public:
    Canvas(Drawing& drawing, DeviceContext& device) : m_drawing(drawing), m_device(device) {}

    Drawing& drawing() { return m_drawing; }
    DeviceContext& device() { return m_device; }
    Point map(double x, double y) { return m_device.map(x, y); }

    // A new step drawn with the device's state; none past the budget for steps.
    Step* add(Op op);
    void extend(const Point& p, double scope);
    void extendBy(const Step& step);
    // Counts `count` more points kept; past the budget the drawing is refused.
    bool keepPoints(std::size_t count);
    // Keeps the device-independent bitmap that starts at parameter word `at`, for Qt's
    // decoder to read when drawing; -1 when it is none or larger than a bitmap may be.
    int keepBitmap(const Record& record, qsizetype at);

private:
    Drawing& m_drawing;
    DeviceContext& m_device;
    long long m_bitmapPixels = 0;
    std::size_t m_points = 0;
};

} // namespace Glimmerwick::Wmf

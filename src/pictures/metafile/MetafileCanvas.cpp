/*
 * Turns drawing calls into the steps of a Drawing, each holding a copy of the device state in
 * force when it was added. The extent grows separately, from a step's points once they are filled
 * in, so extendBy must come after that. Steps, points and bitmaps have budgets over the whole
 * drawing; passing one sets tooComplex and is reported by the return value.
 */
#include "pictures/metafile/MetafileCanvas.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace Glimmerwick::Wmf {

// Callers must check for null, which means the step budget is spent.
Step* Canvas::add(Op op)
{
    if (m_drawing.steps.size() >= MaxSteps) {
        m_drawing.tooComplex = true;
        return nullptr;
    }
    // Clipping steps leave no mark, so they do not settle the drawing's metric; the first step
    // that draws does.
    const bool drawing = op != Op::ClipSave && op != Op::ClipRestore && op != Op::ClipIntersect && op != Op::ClipExclude &&
                         op != Op::ClipSelect && op != Op::ClipOffset;
    if (drawing && !m_drawing.drawn) {
        m_drawing.drawn = true;
        m_drawing.metric = m_device.metric();
    }
    Step& step = m_drawing.steps.emplace_back();
    step.op = op;
    step.pen = m_device.state().pen;
    // The width is converted as the device stands at this step; extendBy then uses it without
    // converting it again.
    step.pen.width = m_device.deviceWidth(m_device.state().pen.width);
    step.brush = m_device.state().brush;
    step.winding = m_device.state().winding;
    step.background = m_device.state().background;
    step.opaque = m_device.state().opaque;
    return &step;
}

void Canvas::extend(const Point& p, double scope)
{
    // An infinity would stretch the extent without limit, and a NaN taken as the first point would
    // stay, since comparisons with it are false.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    const Point low{float(p.x - scope), float(p.y - scope)}, high{float(p.x + scope), float(p.y + scope)};
    // The first point replaces the corners instead of widening them, so that their initial values
    // do not count as drawn.
    if (!m_drawing.drawnExtent) {
        m_drawing.topLeft = low;
        m_drawing.bottomRight = high;
        m_drawing.drawnExtent = true;
        return;
    }
    m_drawing.topLeft = Point{std::min(m_drawing.topLeft.x, low.x), std::min(m_drawing.topLeft.y, low.y)};
    m_drawing.bottomRight = Point{std::max(m_drawing.bottomRight.x, high.x), std::max(m_drawing.bottomRight.y, high.y)};
}

// What a step covers, its pen included: half the pen's width on each side, and at least
// half a logical unit.
void Canvas::extendBy(const Step& step)
{
    const Mapping& m = m_device.mapping();
    // With scales of 0.5, a pen 3 wide reaches 1.5 to each side, and a pen of width 0 still
    // reaches 0.25.
    const double scope = std::max(step.pen.width, std::min(std::abs(m.sx), std::abs(m.sy))) / 2;
    const bool arc = step.op == Op::Arc || step.op == Op::Pie || step.op == Op::Chord;
    if (!arc) {
        for (const auto& shape : step.points)
            for (const Point& p : shape)
                extend(p, scope);
        return;
    }
    // An arc reaches its ends, and the sides of its ellipse that it passes on the way; a
    // pie also its centre.
    const Point a = step.points[0][0], b = step.points[0][1];
    // For arcs, points[0] holds two opposite corners of the ellipse's box, in either order, and
    // points[1] the points that give the start and end directions.
    const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0, rx = std::abs(b.x - a.x) / 2.0, ry = std::abs(b.y - a.y) / 2.0;
    // Angles run counterclockwise on a y axis that points down, hence the minus. Dividing by the
    // radii gives the ellipse's own parameter: with radii 100 and 50, the offset (100, -50) is 45
    // degrees. The floor of 1e-9 keeps a flat box from dividing by zero.
    auto angle = [&](const Point& p) { return std::atan2(-(p.y - cy) / std::max(ry, 1e-9), (p.x - cx) / std::max(rx, 1e-9)); };
    const double from = angle(step.points[1][0]);
    double sweep = angle(step.points[1][1]) - from;
    // Brings the sweep above zero; equal start and end angles thus make a whole ellipse.
    while (sweep <= 0)
        sweep += 2 * M_PI;
    for (int i = 0; i <= 8; ++i) {
        // The ends, then each quarter passed.
        double t = i == 0 ? from : i == 1 ? from + sweep : (i - 2) * M_PI / 2;
        // Values 2 to 5 stand for 0, 90, 180 and 270 degrees. For an arc from -45 degrees sweeping
        // 90, the side at 0 is 45 along and counts, while the one at 90 is 135 along and is passed
        // over.
        if (i >= 2 && i < 6) {
            double d = t - from;
            while (d < 0)
                d += 2 * M_PI;
            if (d > sweep)
                continue;
        } else if (i >= 6) {
            break;
        }
        extend(Point{float(cx + rx * std::cos(t)), float(cy - ry * std::sin(t))}, scope);
    }
    if (step.op == Op::Pie)
        extend(Point{float(cx), float(cy)}, scope);
}

bool Canvas::keepPoints(std::size_t count)
{
    // Points that are refused stay in the count.
    m_points += count;
    if (m_points <= MaxStoredPoints)
        return true;
    m_drawing.tooComplex = true;
    return false;
}

int Canvas::keepBitmap(const Record& record, qsizetype at)
{
    // Counts are in 16-bit words, lengths in bytes. An `at` beyond the record gives a negative
    // length, which the next test turns away.
    const qsizetype length = 2 * (record.count() - at);
    if (length < 12)
        return -1;
    const auto* dib = reinterpret_cast<const std::uint8_t*>(record.data(at));
    long long width = 0, height = 0;
    const quint32 headerSize = qFromLittleEndian<quint32>(dib);
    // The 12-byte header has unsigned 16-bit sizes, the longer ones signed 32-bit sizes, where a
    // negative height means rows stored from the top down. Widening before abs matters because
    // -2^31 has no positive counterpart in 32 bits.
    if (headerSize == 12) {
        width = qFromLittleEndian<quint16>(dib + 4);
        height = qFromLittleEndian<quint16>(dib + 6);
    } else if (headerSize >= 40 && length >= 40) {
        width = qFromLittleEndian<qint32>(dib + 4);
        height = std::abs(qint64(qFromLittleEndian<qint32>(dib + 8)));
    } else {
        return -1;
    }
    // A single bad or oversized bitmap is only left out; exceeding the totals below also marks the
    // whole drawing.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || width * height > MaxBitmapPixels)
        return -1;
    if (m_drawing.bitmaps.size() >= MaxBitmaps || m_bitmapPixels + width * height > MaxBitmapPixelsInAll) {
        m_drawing.tooComplex = true;
        return -1;
    }
    m_bitmapPixels += width * height;
    Bitmap& bitmap = m_drawing.bitmaps.emplace_back();
    bitmap.file.reserve(BmpFileHeaderSize + std::size_t(length));
    // Zero bytes hold the place of the BMP file header, which a bitmap inside a record lacks; the
    // bitmap follows directly behind them.
    bitmap.file.assign(BmpFileHeaderSize, 0);
    bitmap.file.insert(bitmap.file.end(), dib, dib + length);
    bitmap.width = int(width);
    bitmap.height = int(height);
    return int(m_drawing.bitmaps.size()) - 1;
}

} // namespace Glimmerwick::Wmf

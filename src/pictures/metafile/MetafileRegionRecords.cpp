/*
 * Turns region and clipping records into steps for the canvas. regionRecord() reads a region into
 * rectangles in logical units; selectClip() and fillRegion() map these only when the region is
 * used, with the mapping of that moment. Both ask the canvas for room before they add a step.
 */
#include "pictures/metafile/MetafileRegionRecords.h"

#include <cmath>

namespace Glimmerwick::Wmf {

void clipRectangle(const Record& r, Canvas& canvas, Op op)
{
    if (Step* step = canvas.add(op))
        step->points = {{canvas.map(r.s16(3), r.s16(2)), canvas.map(r.s16(1), r.s16(0))}};
}

void selectClip(Canvas& canvas, const Object* region)
{
    // Each use of a region keeps its rectangles again.
    if (region && !canvas.keepPoints(2 * region->region.size()))
        return;
    Step* step = canvas.add(Op::ClipSelect);
    // Null leaves the step without a list of corners, while a region of no rectangles gets one
    // empty list, so the two stay distinct.
    if (!step || !region)
        return;
    std::vector<Point> corners;
    for (const QRect& r : region->region) {
        corners.push_back(canvas.map(r.left(), r.top()));
        corners.push_back(canvas.map(r.right(), r.bottom()));
    }
    step->points.push_back(std::move(corners));
}

bool regionRecord(const Record& r, Canvas& canvas, Object& object)
{
    if (r.count() < 11)
        return false;
    const int scans = r.s16(5);
    qsizetype at = 11;
    for (int i = 0; i < scans; ++i) {
        if (r.count() < at + 3)
            return false;
        const int edges = r.word(at);
        // Edges come in pairs of left and right, so an odd count is broken. With 4 edges the scan
        // takes 3 + 4 + 1 = 8 words and gives two rectangles.
        if (edges % 2 || r.count() < at + 3 + edges + 1)
            return false;
        const int top = r.s16(at + 1), bottom = r.s16(at + 2);
        for (int e = 0; e < edges; e += 2)
            object.region.push_back(QRect(QPoint(r.s16(at + 3 + e), top), QPoint(r.s16(at + 4 + e), bottom)));
        at += 3 + edges + 1;
        if (!canvas.keepPoints(size_t(edges)))
            return true;
    }
    // Without scans, bounds that are not empty serve as the region's one rectangle.
    if (scans == 0 && r.s16(7) < r.s16(9) && r.s16(8) < r.s16(10))
        object.region.push_back(QRect(QPoint(r.s16(7), r.s16(8)), QPoint(r.s16(9), r.s16(10))));
    return true;
}

void fillRegion(Canvas& canvas, const Object& region, const Brush& brush, Op op, double width, double height)
{
    if (!canvas.keepPoints(2 * region.region.size()))
        return;
    Step* step = canvas.add(op);
    if (!step)
        return;
    step->brush = brush;
    std::vector<Point> corners;
    for (const QRect& r : region.region) {
        corners.push_back(canvas.map(r.left(), r.top()));
        corners.push_back(canvas.map(r.right(), r.bottom()));
        canvas.extend(corners[corners.size() - 2], 0);
        canvas.extend(corners.back(), 0);
    }
    step->points.push_back(std::move(corners));
    step->frameWidth = float(canvas.device().deviceWidth(width));
    step->frameHeight = float(std::abs(height * canvas.device().mapping().sy));
}

} // namespace Glimmerwick::Wmf

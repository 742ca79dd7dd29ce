/*
 * Turns the shape and bitmap records of a metafile into steps on a canvas. A function checks the
 * record's word count, asks the canvas for a step, fills it with mapped points and extends the
 * canvas by them. False means the record is too short for what it claims. When the canvas gives no
 * step, or refuses the points or the bitmap, the answer is still true, because the record itself
 * is sound.
 */
#include "pictures/metafile/MetafileShapeRecords.h"

#include <algorithm>
#include <cmath>

namespace Glimmerwick::Wmf {

bool rectangleRecord(const Record& r, Canvas& canvas, Op op, qsizetype at)
{
    // The corners are stored last first: bottom, right, top, left. So the first point comes from
    // words at + 3 and at + 2.
    if (r.count() < at + 4)
        return false;
    if (Step* step = canvas.add(op)) {
        step->points = {{canvas.map(r.s16(at + 3), r.s16(at + 2)), canvas.map(r.s16(at + 1), r.s16(at))}};
        canvas.extendBy(*step);
    }
    return true;
}

bool polyRecord(const Record& r, Canvas& canvas, Op op)
{
    const qsizetype n = r.word(0);
    if (r.count() < 1 + 2 * n)
        return false;
    // The points are counted before any is copied. A refusal drops the shape but does not make the
    // record a broken one.
    if (!canvas.keepPoints(size_t(n)))
        return true;
    if (Step* step = canvas.add(op)) {
        std::vector<Point> points;
        points.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            points.push_back(canvas.map(r.s16(1 + 2 * i), r.s16(2 + 2 * i)));
        step->points.push_back(std::move(points));
        canvas.extendBy(*step);
    }
    return true;
}

bool polyPolygonRecord(const Record& r, Canvas& canvas)
{
    const qsizetype polygons = r.word(0);
    if (r.count() < 1 + polygons)
        return false;
    // The counts of all polygons come first and their points follow in one run, so the length is
    // checked once before the counts are summed and again for the points. Two polygons of 3 and 4
    // points need 1 + 2 + 14 = 17 words.
    qsizetype total = 0;
    for (qsizetype i = 0; i < polygons; ++i)
        total += r.word(1 + i);
    if (r.count() < 1 + polygons + 2 * total)
        return false;
    if (!canvas.keepPoints(size_t(total)))
        return true;
    if (Step* step = canvas.add(Op::PolyPolygon)) {
        // `at` runs on from polygon to polygon, as each one's points start where the last one's
        // end: words 3 and 9 in that example.
        qsizetype at = 1 + polygons;
        for (qsizetype i = 0; i < polygons; ++i) {
            std::vector<Point> points;
            for (qsizetype j = 0; j < r.word(1 + i); ++j, at += 2)
                points.push_back(canvas.map(r.s16(at), r.s16(at + 1)));
            step->points.push_back(std::move(points));
        }
        canvas.extendBy(*step);
    }
    return true;
}

bool arcRecord(const Record& r, Canvas& canvas, Op op)
{
    if (r.count() < 8)
        return false;
    if (Step* step = canvas.add(op)) {
        Point start = canvas.map(r.s16(3), r.s16(2)), end = canvas.map(r.s16(1), r.s16(0));
        // Anticlockwise in the logical space, which a mapping with one axis turned over
        // shows clockwise.
        if ((canvas.device().mapping().sx < 0) != (canvas.device().mapping().sy < 0))
            std::swap(start, end);
        step->points = {{canvas.map(r.s16(7), r.s16(6)), canvas.map(r.s16(5), r.s16(4))}, {start, end}};
        canvas.extendBy(*step);
    }
    return true;
}

bool bitmapRecord(const Record& r, Canvas& canvas, quint16 function)
{
    // With the bitmap: source and target (StretchDIB has its colour use between), then the
    // DIB. Without it, the record only paints its target with the brush by its raster
    // operation.
    const bool withBitmap = function == StretchDib || r.count() > (function >> 8);
    // The high byte of the function number is the word count of the form without a bitmap, so a
    // record must be longer than that to hold one.
    if (!withBitmap) {
        if (r.count() < (function >> 8))
            return false;
        return patBlt(r, canvas, r.dword(0), function == DibBitBlt ? 5 : 7);
    }
    qsizetype at = 2;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0, dstX = 0, dstY = 0, dstW = 0, dstH = 0;
    if (function == DibBitBlt) {
        srcY = r.s16(2), srcX = r.s16(3), dstH = srcH = r.s16(4), dstW = srcW = r.s16(5), dstY = r.s16(6), dstX = r.s16(7);
        at = 8;
    } else {
        if (function == StretchDib)
            at = 3;  // the colour use
        srcH = r.s16(at), srcW = r.s16(at + 1), srcY = r.s16(at + 2), srcX = r.s16(at + 3);
        dstH = r.s16(at + 4), dstW = r.s16(at + 5), dstY = r.s16(at + 6), dstX = r.s16(at + 7);
        at += 8;
    }
    if (r.count() < at)
        return false;
    const int index = canvas.keepBitmap(r, at);
    // The canvas kept no bitmap: the record is passed over and play goes on.
    if (index < 0)
        return true;
    if (Step* step = canvas.add(Op::Bitmap)) {
        // A negative extent or a turned axis swaps the corners, so the step takes the smaller
        // coordinates and a positive size. With a mapping of one to one, x 50 and width -20 give a
        // left edge of 30 and a width of 20.
        const Point a = canvas.map(dstX, dstY), b = canvas.map(dstX + dstW, dstY + dstH);
        step->bitmap = index;
        step->points = {{Point{std::min(a.x, b.x), std::min(a.y, b.y)}}};
        step->size = Point{std::abs(b.x - a.x), std::abs(b.y - a.y)};
        step->cropX = srcX;
        // StretchDIB counts its source from the bitmap's bottom row.
        const Bitmap& kept = canvas.drawing().bitmaps[size_t(index)];
        // Turned into a row counted from the top: of 100 rows, 30 taken from row 10 above the
        // bottom start at 100 - 10 - 30 = 60.
        step->cropY = function == StretchDib ? kept.height - srcY - std::abs(srcH) : srcY;
        step->cropW = std::abs(srcW);
        step->cropH = std::abs(srcH);
        canvas.extend(a, 0);
        canvas.extend(b, 0);
    }
    return true;
}

bool patBlt(const Record& r, Canvas& canvas, quint32 rop, qsizetype at)
{
    if (r.count() < at + 4)
        return false;
    // The target stays as it is, so no step is spent on it.
    if (rop == DSTCOPY)
        return true;
    Step* step = canvas.add(Op::FillRects);
    if (!step)
        return true;
    const int height = r.s16(at), width = r.s16(at + 1), y = r.s16(at + 2), x = r.s16(at + 3);
    step->points = {{canvas.map(x, y), canvas.map(x + width, y + height)}};
    // These two ignore the selected brush, so the one the step came with is replaced by a solid
    // black or white.
    if (rop == BLACKNESS || rop == WHITENESS) {
        const std::uint8_t v = rop == BLACKNESS ? 0 : 255;
        step->brush = Brush{BS_SOLID, 0, Colour{v, v, v}, -1};
    } else if (rop != PATCOPY && step->brush.style == BS_NULL) {
        step->brush = Brush{BS_NULL, 0, Colour{}, -1};
    }
    for (const Point& p : step->points[0])
        canvas.extend(p, 0);
    return true;
}

} // namespace Glimmerwick::Wmf

#pragma once

#include "pictures/metafile/MetafileCanvas.h"
#include "pictures/metafile/MetafileRecord.h"

namespace Glimmerwick::Wmf {

// The records that draw shapes and bitmaps, each into a step: false when the record is
// broken.

// Rectangle, Ellipse and RoundRect: the corners from parameter word `at`.
bool rectangleRecord(const Record& r, Canvas& canvas, Op op, qsizetype at);
// Polygon and PolyLine.
bool polyRecord(const Record& r, Canvas& canvas, Op op);
bool polyPolygonRecord(const Record& r, Canvas& canvas);
// Arc, Pie and Chord.
bool arcRecord(const Record& r, Canvas& canvas, Op op);
// DibBitBlt, DibStretchBlt and StretchDib.
bool bitmapRecord(const Record& r, Canvas& canvas, quint16 function);
// Paints the rectangle whose height, width, y and x start at parameter word `at` by the
// raster operation: with the brush, in black or in white, or not at all.
bool patBlt(const Record& r, Canvas& canvas, quint32 rop, qsizetype at);

} // namespace Glimmerwick::Wmf

#pragma once

#include "pictures/metafile/MetafileCanvas.h"
#include "pictures/metafile/MetafileObjectTable.h"
#include "pictures/metafile/MetafileRecord.h"

namespace Glimmerwick::Wmf {

// The records of regions and clipping.

// IntersectClipRect and ExcludeClipRect.
void clipRectangle(const Record& r, Canvas& canvas, Op op);
// The region clipped to; none for no clipping at all.
void selectClip(Canvas& canvas, const Object* region);
// A region: its header (next, type, count, size, scans, largest scan, bounds), then each
// scan as its count of edges, top, bottom, the left and right edges, and the count again.
bool regionRecord(const Record& r, Canvas& canvas, Object& object);
// FillRegion, FrameRegion (with the frame's width and height) and PaintRegion.
void fillRegion(Canvas& canvas, const Object& region, const Brush& brush, Op op, double width = 0, double height = 0);

} // namespace Glimmerwick::Wmf

#pragma once

#include "pictures/metafile/MetafileDrawing.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;

namespace Glimmerwick::MetafilePainter {

inline QPointF qpoint(const Wmf::Point& p)
{
    return QPointF(p.x, p.y);
}

inline QRectF qrect(const Wmf::Point& a, const Wmf::Point& b)
{
    return QRectF(qpoint(a), qpoint(b)).normalized();
}

// Draws the steps in device units onto `painter`, already mapped from the frame to the
// image; `unitsPerPixel` is the width of the thinnest line. The clipping region is kept in
// the image's pixels, within the painter's clipping when it starts.
void paint(QPainter& painter, const Wmf::Drawing& drawing, const std::vector<QImage>& bitmaps, const QRectF& frame,
           double unitsPerPixel);

} // namespace Glimmerwick::MetafilePainter

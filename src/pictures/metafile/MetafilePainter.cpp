#include "pictures/metafile/MetafilePainter.h"

#include "pictures/metafile/MetafileText.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace Glimmerwick::MetafilePainter {

namespace {

QColor qcolour(const Wmf::Colour& c)
{
    return QColor(c.r, c.g, c.b);
}

QPen qpen(const Wmf::Pen& pen, double deviceUnitsPerPixel)
{
    const int style = pen.style & 0x0F;
    if (style == 5 /* PS_NULL */)
        return Qt::NoPen;
    QPen q(qcolour(pen.colour));
    if (pen.width <= deviceUnitsPerPixel) {
        q.setCosmetic(true);
        q.setWidthF(1.0);
    } else {
        q.setWidthF(pen.width);
    }
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    q.setStyle(style < 5 ? styles[style] : Qt::SolidLine);
    const int cap = pen.style & 0x0F00, join = pen.style & 0xF000;
    q.setCapStyle(cap == 0x0100 ? Qt::SquareCap : cap == 0x0200 ? Qt::FlatCap : Qt::RoundCap);
    q.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
    return q;
}

QBrush qbrush(const Wmf::Brush& brush)
{
    switch (brush.style) {
    case 1:  // BS_NULL
        return Qt::NoBrush;
    case 2: {  // BS_HATCHED
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(qcolour(brush.colour), brush.hatch >= 0 && brush.hatch < 6 ? hatches[brush.hatch] : Qt::SolidPattern);
    }
    default:  // solid, and patterns drawn in their colour
        return QBrush(qcolour(brush.colour));
    }
}

// Angle in degrees, anticlockwise on screen, of `p` on the ellipse inscribed in `r`.
double angleOn(const QRectF& r, const QPointF& p)
{
    const double dx = (p.x() - r.center().x()) / qMax(r.width() / 2, 1e-9);
    const double dy = (p.y() - r.center().y()) / qMax(r.height() / 2, 1e-9);
    return qRadiansToDegrees(std::atan2(-dy, dx));
}

// libwmf hands arcs over clockwise from `start` to `end`, relative to the centre.
QPainterPath arcPath(const Wmf::Step& step, Wmf::Op op)
{
    const QRectF r = qrect(step.points[0][0], step.points[0][1]);
    QPointF start = qpoint(step.points[1][0]) + r.center();
    QPointF end = qpoint(step.points[1][1]) + r.center();
    const double from = angleOn(r, end);
    double sweep = angleOn(r, start) - from;
    while (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    if (op == Wmf::Op::Pie)
        path.moveTo(r.center());
    else
        path.arcMoveTo(r, from);
    path.arcTo(r, from, sweep);
    if (op != Wmf::Op::Arc)
        path.closeSubpath();
    return path;
}

QPolygonF polygon(const std::vector<Wmf::Point>& points)
{
    QPolygonF p;
    p.reserve(qsizetype(points.size()));
    for (const Wmf::Point& point : points)
        p.append(qpoint(point));
    return p;
}

// Strokes a long outline in short runs: the stroker's work on one path grows with the square
// of the crossings in it, which a hostile zigzag makes endless.
constexpr qsizetype StrokeRun = 64;

void strokeInRuns(QPainter& painter, const QPolygonF& line, bool closed)
{
    constexpr qsizetype Run = StrokeRun;
    if (painter.pen().style() == Qt::NoPen || line.size() < 2)
        return;
    if (line.size() <= Run) {
        if (closed)
            painter.drawPolygon(line);
        else
            painter.drawPolyline(line);
        return;
    }
    const QBrush brush = painter.brush();
    painter.setBrush(Qt::NoBrush);
    for (qsizetype from = 0; from + 1 < line.size(); from += Run - 1)
        painter.drawPolyline(line.constData() + from, int(qMin(Run, line.size() - from)));
    if (closed)
        painter.drawLine(line.last(), line.first());
    painter.setBrush(brush);
}

// Fills a shape, then strokes its outlines in runs.
void fillThenStroke(QPainter& painter, const QPainterPath& shape, const std::vector<QPolygonF>& outlines)
{
    const QPen pen = painter.pen();
    painter.setPen(Qt::NoPen);
    painter.drawPath(shape);
    painter.setPen(pen);
    for (const QPolygonF& outline : outlines)
        strokeInRuns(painter, outline, true);
}

} // namespace

void paint(QPainter& painter, const Wmf::Drawing& drawing, const std::vector<QImage>& bitmaps, const QRectF& frame,
           double unitsPerPixel)
{
    for (const Wmf::Step& step : drawing.steps) {
        if (step.points.empty() && step.op != Wmf::Op::ClipRects)
            continue;
        painter.setPen(qpen(step.pen, unitsPerPixel));
        painter.setBrush(qbrush(step.brush));
        const Qt::FillRule rule = step.winding ? Qt::WindingFill : Qt::OddEvenFill;
        const auto& first = step.points.empty() ? std::vector<Wmf::Point>() : step.points[0];
        switch (step.op) {
        case Wmf::Op::Pixel:
            if (first.size() == 2)
                painter.fillRect(qrect(first[0], first[1]), qcolour(step.colour));
            break;
        case Wmf::Op::Line:
            if (first.size() == 2)
                painter.drawLine(qpoint(first[0]), qpoint(first[1]));
            break;
        case Wmf::Op::PolyLine:
            strokeInRuns(painter, polygon(first), false);
            break;
        case Wmf::Op::Polygon:
            if (first.size() <= StrokeRun) {
                painter.drawPolygon(polygon(first), rule);
                break;
            }
            [[fallthrough]];
        case Wmf::Op::PolyPolygon: {
            QPainterPath path;
            path.setFillRule(rule);
            std::vector<QPolygonF> outlines;
            for (const auto& points : step.points) {
                if (!points.empty()) {
                    outlines.push_back(polygon(points));
                    path.addPolygon(outlines.back());
                    path.closeSubpath();
                }
            }
            fillThenStroke(painter, path, outlines);
            break;
        }
        case Wmf::Op::Rectangle:
            if (first.size() == 2) {
                if (step.corner.x > 0 && step.corner.y > 0)
                    painter.drawRoundedRect(qrect(first[0], first[1]), step.corner.x / 2, step.corner.y / 2);
                else
                    painter.drawRect(qrect(first[0], first[1]));
            }
            break;
        case Wmf::Op::Ellipse:
            if (first.size() == 2)
                painter.drawEllipse(qrect(first[0], first[1]));
            break;
        case Wmf::Op::Arc:
        case Wmf::Op::Pie:
        case Wmf::Op::Chord:
            if (first.size() == 2 && step.points.size() == 2 && step.points[1].size() == 2) {
                if (step.op == Wmf::Op::Arc)
                    painter.strokePath(arcPath(step, step.op), painter.pen());
                else
                    painter.drawPath(arcPath(step, step.op));
            }
            break;
        case Wmf::Op::Text: {
            const MetafileText::TextLayout layout(step);
            if (!layout.valid)
                break;
            painter.save();
            painter.setTransform(layout.transform, true);
            painter.setFont(layout.font);
            if (step.opaque)
                painter.fillRect(layout.box, qcolour(step.background));
            painter.setPen(qcolour(step.colour));
            painter.drawText(layout.baseline, layout.text);
            painter.restore();
            break;
        }
        case Wmf::Op::Bitmap: {
            if (step.bitmap < 0 || step.bitmap >= int(bitmaps.size()) || bitmaps[size_t(step.bitmap)].isNull())
                break;
            const QImage& bitmap = bitmaps[size_t(step.bitmap)];
            QRect source(step.cropX, step.cropY, step.cropW, step.cropH);
            source = source.intersected(bitmap.rect());
            if (source.isEmpty())
                source = bitmap.rect();
            const QRectF target(qpoint(first[0]), QSizeF(step.size.x, step.size.y));
            painter.drawImage(target.normalized(), bitmap, source);
            break;
        }
        case Wmf::Op::FillRects:
            for (size_t i = 0; i + 1 < first.size(); i += 2)
                painter.fillRect(qrect(first[i], first[i + 1]), painter.brush());
            break;
        case Wmf::Op::FrameRects: {
            QPen frame(painter.brush(), qMax(double(step.frameWidth), unitsPerPixel));
            for (size_t i = 0; i + 1 < first.size(); i += 2) {
                painter.setPen(frame);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(qrect(first[i], first[i + 1]));
            }
            break;
        }
        case Wmf::Op::ClipRects: {
            if (first.size() < 2) {
                painter.setClipRect(frame, Qt::ReplaceClip);
                break;
            }
            QPainterPath clip;
            for (size_t i = 0; i + 1 < first.size(); i += 2)
                clip.addRect(qrect(first[i], first[i + 1]));
            painter.setClipPath(clip, Qt::ReplaceClip);
            break;
        }
        }
    }
}

} // namespace Glimmerwick::MetafilePainter

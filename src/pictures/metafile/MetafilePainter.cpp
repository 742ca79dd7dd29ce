/*
 * Replays a drawing's steps in their order on a QPainter, in device units under the transform the
 * caller has set. A drawing step brings its own pen, brush and text state, so what passes between
 * steps is the clipping region and a cache of raw fonts. Clipping steps only change the region
 * held by Clipping, which reaches the painter just before the next drawing step. Texts are laid
 * out by MetafileText, then drawn as a run of glyphs, as single characters or as outlines,
 * depending on the transform and the font.
 */
#include "pictures/metafile/MetafilePainter.h"

#include "pictures/metafile/MetafileText.h"

#include <QPainter>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>
#include <QtMath>

#include <map>

namespace Glimmerwick::MetafilePainter {

namespace {

QColor qcolour(const Wmf::Colour& c)
{
    return QColor(c.r, c.g, c.b);
}

// A pen no wider than one image pixel becomes cosmetic and stays one pixel wide at any scale; a
// wider one keeps its width in device units and is scaled with the picture. At 20 units to a
// pixel, a pen of 15 is drawn one pixel wide and a pen of 40 two pixels wide.
QPen qpen(const Wmf::Pen& pen, double deviceUnitsPerPixel)
{
    // The low four bits choose the dash pattern, the masks further down the end cap and the join:
    // 0x2102 is a dotted pen with square caps and mitred joins.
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
    // Styles above the null pen have no entry in the table and are drawn solid.
    q.setStyle(style < 5 ? styles[style] : Qt::SolidLine);
    const int cap = pen.style & 0x0F00, join = pen.style & 0xF000;
    q.setCapStyle(cap == 0x0100 ? Qt::SquareCap : cap == 0x0200 ? Qt::FlatCap : Qt::RoundCap);
    q.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
    return q;
}

// The pattern is tried before the style, so a brush whose bitmap is out of range or could not be
// decoded falls back to the case for its style.
QBrush qbrush(const Wmf::Brush& brush, const std::vector<QImage>& bitmaps, double unitsPerPixel)
{
    // A pattern is laid in the picture's pixels, as the device lays it in its own.
    if (brush.bitmap >= 0 && brush.bitmap < int(bitmaps.size()) && !bitmaps[size_t(brush.bitmap)].isNull()) {
        QBrush pattern(bitmaps[size_t(brush.bitmap)]);
        pattern.setTransform(QTransform::fromScale(unitsPerPixel, unitsPerPixel));
        return pattern;
    }
    switch (brush.style) {
    case 1:  // BS_NULL
        return Qt::NoBrush;
    case 2: {  // BS_HATCHED
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // A hatch outside 0 to 5 has no entry in the table and fills solidly in the brush's
        // colour.
        return QBrush(qcolour(brush.colour), brush.hatch >= 0 && brush.hatch < 6 ? hatches[brush.hatch] : Qt::SolidPattern);
    }
    default:  // solid, and patterns drawn in their colour
        return QBrush(qcolour(brush.colour));
    }
}

// Angle in degrees, anticlockwise on screen, of `p` on the ellipse inscribed in `r`.
double angleOn(const QRectF& r, const QPointF& p)
{
    // Dividing by the half axes makes the ellipse a unit circle, which is how QPainterPath counts
    // its angles. In a box 200 by 100, a point 100 right of the centre and 50 above it is at 45
    // degrees, though its true angle is smaller. The floor of 1e-9 keeps a flat box from dividing
    // by zero, and dy is negated since y grows downwards.
    const double dx = (p.x() - r.center().x()) / qMax(r.width() / 2, 1e-9);
    const double dy = (p.y() - r.center().y()) / qMax(r.height() / 2, 1e-9);
    return qRadiansToDegrees(std::atan2(-dy, dx));
}

// Anticlockwise from the radial through `start` to the one through `end`.
QPainterPath arcPath(const Wmf::Step& step, Wmf::Op op)
{
    // Reads two points from each of the first two lists without a test; paint checks their sizes
    // before it calls.
    const QRectF r = qrect(step.points[0][0], step.points[0][1]);
    const double from = angleOn(r, qpoint(step.points[1][0]));
    double sweep = angleOn(r, qpoint(step.points[1][1])) - from;
    // From 170 to -170 degrees the difference is -340, which becomes a sweep of 20. Equal angles
    // give 360, the whole ellipse.
    while (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    // A pie starts at the centre, so arcTo adds one radius and closing the path adds the other. A
    // chord starts on the ellipse, so closing it joins the two ends of the arc directly.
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
    // Each run starts on the last point of the one before, or the line would have gaps: 100 points
    // are drawn as 0 to 63, then 63 to 99. The loop's test leaves out a last run of a single
    // point.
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
    // The whole shape is drawn without a pen, as stroking it as one path is the cost that the runs
    // avoid.
    painter.setPen(Qt::NoPen);
    painter.drawPath(shape);
    painter.setPen(pen);
    for (const QPolygonF& outline : outlines)
        strokeInRuns(painter, outline, true);
}

// The device's clipping region, in the image's pixels, saved and restored with the rest of
// the device's state; given to the painter only when something is drawn.
class Clipping {
public:
    // The transform is read once, here, so the painter must already have its mapping from device
    // units to pixels when paint is called.
    explicit Clipping(QPainter& painter)
        : m_painter(painter), m_toPixels(painter.worldTransform()), m_whole(painter.clipBoundingRect().toAlignedRect()), m_region(m_whole)
    {
    }

    void apply(const Wmf::Step& step)
    {
        const auto& first = step.points.empty() ? std::vector<Wmf::Point>() : step.points[0];
        switch (step.op) {
        // Saving leaves the region in force as it is, so it returns before m_changed is set.
        case Wmf::Op::ClipSave:
            m_saved.push_back(m_region);
            return;
        case Wmf::Op::ClipRestore: {
            // Giving back several regions puts the oldest of them in force and drops the others:
            // with 5 saved and a count of 3, entry 2 is taken and 2 stay saved. A count larger
            // than what is saved is held to it.
            const size_t count = size_t(qBound(0, step.count, int(m_saved.size())));
            if (count == 0)
                return;
            m_region = m_saved[m_saved.size() - count];
            m_saved.resize(m_saved.size() - count);
            break;
        }
        case Wmf::Op::ClipIntersect:
            if (first.size() == 2)
                m_region &= pixels(first[0], first[1]);
            break;
        case Wmf::Op::ClipExclude:
            if (first.size() == 2)
                m_region -= pixels(first[0], first[1]);
            break;
        case Wmf::Op::ClipSelect: {
            if (first.size() < 2) {
                m_region = m_whole;
                break;
            }
            // The rectangles are united first and then replace the region in force, where
            // intersecting and excluding only narrow it. A last corner without its pair is
            // ignored.
            QRegion region;
            for (size_t i = 0; i + 1 < first.size(); i += 2)
                region |= pixels(first[i], first[i + 1]);
            m_region = region & m_whole;
            break;
        }
        case Wmf::Op::ClipOffset:
            if (first.size() == 1) {
                // Taking away the mapped origin leaves the scale without the translation: at half
                // a pixel a unit, an offset of 40 units moves the region by 20 pixels wherever the
                // frame begins.
                const QPointF by = m_toPixels.map(qpoint(first[0])) - m_toPixels.map(QPointF(0, 0));
                m_region.translate(by.toPoint());
                m_region &= m_whole;
            }
            break;
        default:
            return;
        }
        m_changed = true;
    }

    // Before each drawing step.
    void use()
    {
        if (!m_changed)
            return;
        // setClipRegion reads a region through the painter's current transform. The clip
        // rectangles are already mapped to pixels, so the transform is taken off for the call and
        // then put back.
        const QTransform transform = m_painter.worldTransform();
        m_painter.resetTransform();
        m_painter.setClipRegion(m_region);
        m_painter.setWorldTransform(transform);
        m_changed = false;
    }

private:
    // The device clips by whole pixels.
    QRect pixels(const Wmf::Point& a, const Wmf::Point& b) const
    {
        const QRectF r = m_toPixels.mapRect(qrect(a, b));
        // A QRect made of two points includes both, hence the minus one: edges at 2.3 and 7.6
        // round to 2 and 8 and take pixels 2 to 7. Rectangles sharing an edge so neither overlap
        // nor leave a gap.
        return QRect(QPoint(int(std::lround(r.left())), int(std::lround(r.top()))),
                     QPoint(int(std::lround(r.right())) - 1, int(std::lround(r.bottom())) - 1));
    }

    QPainter& m_painter;
    const QTransform m_toPixels;
    const QRect m_whole;
    QRegion m_region;
    std::vector<QRegion> m_saved;
    bool m_changed = false;
};

// Draws a shape with the step's brush: a hatched brush on an opaque background lays the
// background colour under its hatching first, as the device does.
template <typename Draw>
void withBackground(QPainter& painter, const Wmf::Step& step, const Draw& draw)
{
    // Here `draw` runs twice, so it must leave the pen and brush as it found them. The first pass
    // has no pen, so the outline is stroked once, over both fills.
    if (step.opaque && step.brush.style == 2 && painter.brush().style() != Qt::NoBrush) {
        const QPen pen = painter.pen();
        const QBrush brush = painter.brush();
        painter.setPen(Qt::NoPen);
        painter.setBrush(qcolour(step.background));
        draw();
        painter.setPen(pen);
        painter.setBrush(brush);
    }
    draw();
}

// The fonts that texts with their own advances are drawn in, by their key.
using RawFonts = std::map<QString, QRawFont>;

// Whether Qt may draw the glyphs through its glyph cache: its font engine fails on glyphs
// turned, or stretched far one way, so those are drawn as outlines.
bool plainGlyphs(const QTransform& t)
{
    // Scales of 0.3 across and 0.1 down give an aspect of 3 and pass; 0.5 and 0.1 give 5 and go to
    // outlines. A zero m22 counts as an aspect of 0, which fails too.
    const double aspect = t.m22() != 0 ? std::abs(t.m11() / t.m22()) : 0;
    const double pixels = 100 * std::max(std::abs(t.m11()), std::abs(t.m22()));
    return t.m12() == 0 && t.m21() == 0 && aspect >= 0.25 && aspect <= 4 && pixels >= 1 && pixels <= 512;
}

// Each character at its own place, a pair of surrogates as one.
template <typename Each>
void eachCharacter(const MetafileText::TextLayout& layout, const Each& each)
{
    // `places` is indexed by the position in the string, so it needs an entry for each UTF-16
    // unit; a surrogate pair is drawn at the place of its first half. Spaces have nothing to draw
    // and are passed over.
    for (qsizetype i = 0; i < layout.text.size(); ++i) {
        const qsizetype length = layout.text[i].isHighSurrogate() && i + 1 < layout.text.size() ? 2 : 1;
        if (!layout.text[i].isSpace())
            each(layout.places[size_t(i)], layout.text.mid(i, length));
        i += length - 1;
    }
}

void drawOutlines(QPainter& painter, const MetafileText::TextLayout& layout)
{
    QPainterPath path;
    if (layout.places.empty())
        path.addText(layout.baseline, layout.font, layout.text);
    else
        eachCharacter(layout, [&](const QPointF& at, const QString& character) { path.addText(at, layout.font, character); });
    // The pen already has the text's colour, while the brush is still the step's own, so the path
    // is filled with the pen's colour.
    painter.fillPath(path, painter.pen().color());
}

// Characters at their own places: as one run of glyphs when the font has them all, else one
// by one, each through the fonts that stand in for it.
void drawPlaced(QPainter& painter, const MetafileText::TextLayout& layout, RawFonts& rawFonts)
{
    auto found = rawFonts.find(layout.font.key());
    if (found == rawFonts.end())
        found = rawFonts.emplace(layout.font.key(), QRawFont::fromFont(layout.font)).first;
    const QRawFont& raw = found->second;
    if (raw.isValid()) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(layout.text);
        // Glyph 0 is the font's mark for a character it lacks. A count other than the text's, as
        // when a surrogate pair gives one glyph, means that glyphs and places no longer match one
        // to one. Both cases go to the character by character drawing below.
        if (glyphs.size() == layout.text.size() && !glyphs.contains(0)) {
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(QList<QPointF>(layout.places.begin(), layout.places.end()));
            // A raw font carries no underline or strike-out, so the run has to be told of them.
            run.setUnderline(layout.font.underline());
            run.setStrikeOut(layout.font.strikeOut());
            painter.drawGlyphRun(QPointF(0, 0), run);
            return;
        }
    }
    eachCharacter(layout, [&](const QPointF& at, const QString& character) { painter.drawText(at, character); });
}

void drawText(QPainter& painter, const Wmf::Step& step, RawFonts& rawFonts)
{
    const bool rect = step.points.size() == 2 && step.points[1].size() == 2;
    // The rectangle is filled even when there is no text: files fill backgrounds so.
    if (step.opaqueRect && rect)
        painter.fillRect(qrect(step.points[1][0], step.points[1][1]), qcolour(step.background));
    const MetafileText::TextLayout layout(step);
    if (!layout.valid)
        return;
    // The clip, font and transform set below must not outlast this text: Clipping hands its region
    // over only after a change, so a clip left behind would also cut the steps that follow.
    painter.save();
    // Set before the layout's transform is added, since the rectangle's corners are in the
    // picture's device units.
    if (step.clipRect && rect)
        painter.setClipRect(qrect(step.points[1][0], step.points[1][1]), Qt::IntersectClip);
    painter.setTransform(layout.transform, true);
    painter.setFont(layout.font);
    // The box is in the layout's own coordinates, so this background turns with the text, unlike
    // the rectangle filled above.
    if (step.opaque)
        painter.fillRect(layout.box, qcolour(step.background));
    painter.setPen(qcolour(step.colour));
    // The combined transform holds both the layout's turn and the picture's scale, so the same
    // text may be drawn as glyphs at one size and as outlines at another.
    if (!plainGlyphs(painter.combinedTransform()))
        drawOutlines(painter, layout);
    else if (layout.places.empty())
        painter.drawText(layout.baseline, layout.text);
    else
        drawPlaced(painter, layout, rawFonts);
    painter.restore();
}

} // namespace

void paint(QPainter& painter, const Wmf::Drawing& drawing, const std::vector<QImage>& bitmaps, const QRectF&,
           double unitsPerPixel)
{
    Clipping clipping(painter);
    RawFonts rawFonts;
    for (const Wmf::Step& step : drawing.steps) {
        // All clipping operations stand from ClipSave on in the enum, so a new drawing operation
        // has to be put before it. They are taken ahead of the test for points because saving,
        // restoring and selecting no region come without any.
        if (step.op >= Wmf::Op::ClipSave) {
            clipping.apply(step);
            continue;
        }
        if (step.points.empty())
            continue;
        clipping.use();
        // Pen and brush are set afresh for each drawing step, so a case may leave its own behind,
        // as FrameRects does.
        painter.setPen(qpen(step.pen, unitsPerPixel));
        painter.setBrush(qbrush(step.brush, bitmaps, unitsPerPixel));
        const Qt::FillRule rule = step.winding ? Qt::WindingFill : Qt::OddEvenFill;
        const auto& first = step.points[0];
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
            // A polygon of up to 64 points goes to Qt in one call; a longer one falls through to
            // the path, whose long outlines are stroked in runs.
            if (first.size() <= StrokeRun) {
                withBackground(painter, step, [&] { painter.drawPolygon(polygon(first), rule); });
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
            withBackground(painter, step, [&] { fillThenStroke(painter, path, outlines); });
            break;
        }
        case Wmf::Op::Rectangle:
            if (first.size() == 2) {
                // `corner` holds whole axes and Qt takes radii, so 30 by 20 becomes 15 by 10. If
                // either axis is zero the corners are square.
                if (step.corner.x > 0 && step.corner.y > 0)
                    withBackground(painter, step, [&] { painter.drawRoundedRect(qrect(first[0], first[1]), step.corner.x / 2, step.corner.y / 2); });
                else
                    withBackground(painter, step, [&] { painter.drawRect(qrect(first[0], first[1])); });
            }
            break;
        case Wmf::Op::Ellipse:
            if (first.size() == 2)
                withBackground(painter, step, [&] { painter.drawEllipse(qrect(first[0], first[1])); });
            break;
        case Wmf::Op::Arc:
        case Wmf::Op::Pie:
        case Wmf::Op::Chord:
            if (first.size() == 2 && step.points.size() == 2 && step.points[1].size() == 2) {
                // drawPath would also fill the area between the arc and its ends with the brush,
                // so an open arc is only stroked.
                if (step.op == Wmf::Op::Arc)
                    painter.strokePath(arcPath(step, step.op), painter.pen());
                else
                    withBackground(painter, step, [&] { painter.drawPath(arcPath(step, step.op)); });
            }
            break;
        case Wmf::Op::Text:
            drawText(painter, step, rawFonts);
            break;
        case Wmf::Op::Bitmap: {
            if (step.bitmap < 0 || step.bitmap >= int(bitmaps.size()) || bitmaps[size_t(step.bitmap)].isNull())
                break;
            const QImage& bitmap = bitmaps[size_t(step.bitmap)];
            QRect source(step.cropX, step.cropY, step.cropW, step.cropH);
            source = source.intersected(bitmap.rect());
            // A crop that is empty or lies wholly outside the bitmap means the whole bitmap.
            if (source.isEmpty())
                source = bitmap.rect();
            // A negative size reaches left of or above the point: from x 100 with a width of -40,
            // the normalized target covers 60 to 100.
            const QRectF target(qpoint(first[0]), QSizeF(step.size.x, step.size.y));
            painter.drawImage(target.normalized(), bitmap, source);
            break;
        }
        case Wmf::Op::FillRects:
            for (size_t i = 0; i + 1 < first.size(); i += 2)
                painter.fillRect(qrect(first[i], first[i + 1]), painter.brush());
            break;
        case Wmf::Op::FrameRects: {
            // The frame is drawn in the step's brush, so the pen is made before the loop takes
            // that brush off. It is at least one image pixel wide: at 20 units to a pixel, a width
            // of 5 becomes 20.
            QPen frame(painter.brush(), qMax(double(step.frameWidth), unitsPerPixel));
            for (size_t i = 0; i + 1 < first.size(); i += 2) {
                painter.setPen(frame);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(qrect(first[i], first[i + 1]));
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace Glimmerwick::MetafilePainter

#include "platform/MetafilePicture.h"

#include "platform/MetafileScanner.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <QtMath>
#include <QTransform>

#include <map>
#include <tuple>

namespace Glimmerwick {

namespace {

// The largest size a metafile claims for itself, in pixels a side.
constexpr int MaxSide = 16384;
// The most a drawing may cover, counted in areas of its frame: at whatever size it is shown,
// drawing it touches at most this many times the pixels shown. Real drawings cover a few.
constexpr double MaxInk = 250;

QColor qcolour(const Wmf::Colour& c)
{
    return QColor(c.r, c.g, c.b);
}

QPointF qpoint(const Wmf::Point& p)
{
    return QPointF(p.x, p.y);
}

QRectF qrect(const Wmf::Point& a, const Wmf::Point& b)
{
    return QRectF(qpoint(a), qpoint(b)).normalized();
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

constexpr int MM_LOMETRIC = 2;
constexpr int TA_TOP = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8;
constexpr int MM_TWIPS = 6;

// Brings steps drawn under MM_ISOTROPIC to one scale on both axes, towards the viewport's
// origin, as the mode asks.
void makeIsotropic(Wmf::Drawing& d)
{
    for (Wmf::Step& step : d.steps) {
        if (step.isotropicX == 1 && step.isotropicY == 1)
            continue;
        for (auto& shape : step.points)
            for (Wmf::Point& p : shape)
                p = Wmf::Point{p.x * step.isotropicX, p.y * step.isotropicY};
        step.size = Wmf::Point{step.size.x * step.isotropicX, step.size.y * step.isotropicY};
        step.corner = Wmf::Point{step.corner.x * step.isotropicX, step.corner.y * step.isotropicY};
        step.pen.width *= std::min(step.isotropicX, step.isotropicY);
        step.fontHeight *= step.isotropicY;
    }
}

// Turns the drawing upside down, for map modes whose y axis points up.
void flipVertically(Wmf::Drawing& d)
{
    auto flip = [](Wmf::Point& p) { p.y = -p.y; };
    flip(d.topLeft);
    flip(d.bottomRight);
    for (Wmf::Step& step : d.steps) {
        if (step.op == Wmf::Op::Bitmap && !step.points.empty() && !step.points[0].empty()) {
            step.points[0][0].y = -(step.points[0][0].y + step.size.y);
            continue;
        }
        for (auto& shape : step.points)
            for (Wmf::Point& p : shape)
                flip(p);
        // An arc runs the other way round once mirrored.
        if ((step.op == Wmf::Op::Arc || step.op == Wmf::Op::Pie || step.op == Wmf::Op::Chord) && step.points.size() == 2 && step.points[1].size() == 2)
            std::swap(step.points[1][0], step.points[1][1]);
    }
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

// What drawing the steps costs, in frame areas of pixels touched: strokes by their length and
// width, fills and texts by their extent. Thin pens count as a thousandth of the frame; an
// antialiased stroke costs about four times a fill of the same area.
double inkCost(const Wmf::Drawing& d, const QRectF& frame)
{
    constexpr double StrokeWeight = 4;
    const double area = frame.width() * frame.height();
    const double thin = std::hypot(frame.width(), frame.height()) / 1000;
    double cost = 0;
    for (const Wmf::Step& step : d.steps) {
        const bool stroked = (step.pen.style & 0x0F) != 5;
        const bool filled = step.brush.style != 1;
        const double width = qMax(step.pen.width, thin);
        QRectF box;
        double length = 0;
        for (const auto& shape : step.points) {
            for (size_t i = 0; i < shape.size(); ++i) {
                box |= QRectF(qpoint(shape[i]), QSizeF(1e-9, 1e-9));
                if (i > 0)
                    length += std::hypot(shape[i].x - shape[i - 1].x, shape[i].y - shape[i - 1].y);
            }
        }
        box = box.intersected(frame);
        switch (step.op) {
        case Wmf::Op::ClipRects:
        case Wmf::Op::Bitmap:  // bounded by the bitmap budget
            break;
        case Wmf::Op::Line:
        case Wmf::Op::PolyLine:
            cost += stroked ? StrokeWeight * length * width : 0;
            break;
        case Wmf::Op::Text:
            cost += double(step.text.size()) * step.fontHeight * step.fontHeight;
            break;
        default:
            cost += (filled ? box.width() * box.height() : 0) + (stroked ? StrokeWeight * (length + box.width() + box.height()) * width : 0);
            break;
        }
    }
    return area > 0 ? cost / area : 0;
}


QFont textFont(const Wmf::TextFont& f)
{
    QFont font(QString::fromStdString(f.face));
    font.setPixelSize(100);
    font.setWeight(QFont::Weight(f.weight > 0 && f.weight <= 1000 ? f.weight : 400));
    font.setItalic(f.italic);
    return font;
}

// Measures texts by the fonts they will be drawn in, keeping each font's measures.
class TextMeasurer {
public:
    double operator()(const Wmf::TextFont& f, const std::string& text)
    {
        const auto key = std::make_tuple(f.face, f.weight, f.italic);
        auto found = m_metrics->find(key);
        if (found == m_metrics->end())
            found = m_metrics->emplace(key, QFontMetricsF(textFont(f))).first;
        const QFontMetricsF& metrics = found->second;
        const double height = f.characterHeight ? 100 : qMax(metrics.height(), 1.0);
        return metrics.horizontalAdvance(QString::fromLatin1(text.data(), qsizetype(text.size()))) / height;
    }

private:
    std::shared_ptr<std::map<std::tuple<std::string, int, bool>, QFontMetricsF>> m_metrics =
        std::make_shared<std::map<std::tuple<std::string, int, bool>, QFontMetricsF>>();
};

// A text step in its font at a size of 100 pixels, placed by `transform`: the font's height
// is the cell's (ascent and descent together) when positive in the file, else the characters'.
struct TextLayout {
    explicit TextLayout(const Wmf::Step& step)
        : font(textFont(Wmf::TextFont{step.face, step.weight, step.italic, step.characterHeight}))
    {
        valid = !step.text.empty() && step.fontHeight > 0 && step.fontHeight <= 1e6 && !step.points.empty() && !step.points[0].empty();
        if (!valid)
            return;
        font.setUnderline(step.underline);
        font.setStrikeOut(step.strikeOut);
        text = QString::fromLatin1(step.text.data(), qsizetype(step.text.size()));
        const QFontMetricsF metrics(font);
        const double em = step.characterHeight ? step.fontHeight : step.fontHeight * 100 / qMax(metrics.height(), 1.0);
        const double advance = metrics.horizontalAdvance(text);
        const double x = step.horizontalAlign == TA_CENTER ? -advance / 2 : step.horizontalAlign == TA_RIGHT ? -advance : 0;
        const double y = step.verticalAlign == TA_TOP ? metrics.ascent() : step.verticalAlign == TA_BOTTOM ? -metrics.descent() : 0;
        baseline = QPointF(x, y);
        box = QRectF(x, y - metrics.ascent(), advance, metrics.height());
        transform.translate(step.points[0][0].x, step.points[0][0].y);
        transform.rotate(-step.escapement / 10.0);
        transform.scale(em / 100, em / 100);
    }

    bool valid = false;
    QFont font;
    QString text;
    QPointF baseline;
    QRectF box;
    QTransform transform;
};

// A device-independent bitmap from a record, read by Qt's BMP reader behind a file header
// written into the room left for it.
QImage decodeDib(Wmf::Bitmap& bitmap)
{
    std::vector<std::uint8_t>& file = bitmap.file;
    constexpr std::size_t at = Wmf::BmpFileHeaderSize;
    if (file.size() < at + 12 || file.size() > 0x7FFFFFF0u)
        return QImage();
    const std::uint8_t* dib = file.data() + at;
    const quint32 headerSize = qFromLittleEndian<quint32>(dib);
    quint32 bits = 0, colours = 0, compression = 0, entry = 4;
    if (headerSize == 12) {
        bits = qFromLittleEndian<quint16>(dib + 10);
        entry = 3;
    } else if (headerSize >= 40 && file.size() >= at + 40) {
        bits = qFromLittleEndian<quint16>(dib + 14);
        compression = qFromLittleEndian<quint32>(dib + 16);
        colours = qFromLittleEndian<quint32>(dib + 32);
    } else {
        return QImage();
    }
    if (bits <= 8 && (colours == 0 || colours > (1u << bits)))
        colours = bits <= 8 ? 1u << bits : 0;
    if (colours > 256)
        return QImage();
    quint64 offset = at + quint64(headerSize) + quint64(colours) * entry;
    if (headerSize == 40 && (compression == 3 || compression == 6))
        offset += compression == 3 ? 12 : 16;
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(file.size()), file.data() + 2);
    qToLittleEndian<quint32>(0, file.data() + 6);
    qToLittleEndian<quint32>(quint32(offset), file.data() + 10);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    return reader.read();
}

} // namespace

bool MetafilePicture::looksLikeMetafile(const QByteArray& head)
{
    return Wmf::looksLikeMetafile(head);
}

std::shared_ptr<const MetafilePicture> MetafilePicture::fromBytes(QByteArray original, Problem& problem)
{
    problem = Problem::Damaged;
    Wmf::Scan scan = Wmf::scanMetafile(original);
    original = QByteArray();
    if (scan.result == Wmf::Scan::Result::TooComplex)
        problem = Problem::TooComplex;
    if (scan.result != Wmf::Scan::Result::Fine)
        return nullptr;

    std::shared_ptr<MetafilePicture> picture(new MetafilePicture);
    Wmf::Drawing& d = picture->m_drawing;
    std::string error;
    const bool played = Wmf::play(reinterpret_cast<const std::uint8_t*>(scan.playable.constData()), std::size_t(scan.playable.size()),
                                  scan.characterHeight, TextMeasurer(), d, error);
    scan.playable = QByteArray();
    if (!played)
        return nullptr;
    if (d.tooComplex) {
        problem = Problem::TooComplex;
        return nullptr;
    }

    makeIsotropic(d);
    // The metric map modes count upwards; libwmf leaves them upside down.
    const bool metric = d.mapMode >= MM_LOMETRIC && d.mapMode <= MM_TWIPS;
    if (metric)
        flipVertically(d);
    QRectF extent = qrect(d.topLeft, d.bottomRight);
    // libwmf guesses where texts reach; their real boxes count too.
    for (const Wmf::Step& step : d.steps) {
        if (step.op != Wmf::Op::Text)
            continue;
        const TextLayout layout(step);
        if (layout.valid)
            extent |= layout.transform.mapRect(layout.box);
    }
    double width = 0, height = 0;
    if (d.placeable) {
        // The header's frame is what the player maps its viewport to (see the scanner): in
        // the header's own units from the frame's corner, or in points under a metric mode.
        const QSizeF frame(scan.frame.size());
        const double scale = metric ? 72.0 / scan.unitsPerInch : 1.0;
        const bool mapped = scan.frame.width() <= 32767 && scan.frame.height() <= 32767;
        picture->m_frame = mapped ? QRectF(QPointF(0, 0), frame * scale) : extent;
        // A file that draws nowhere near its frame is shown by what it draws.
        if (!extent.isEmpty() && !picture->m_frame.intersects(extent))
            picture->m_frame = extent;
        width = frame.width() * 96.0 / scan.unitsPerInch;
        height = frame.height() * 96.0 / scan.unitsPerInch;
    } else {
        // A plain file does not say its units: small drawings are taken to be in points and
        // large ones in twips, as other players take them; metric modes are in points.
        picture->m_frame = extent;
        const bool points = metric || extent.width() * extent.height() < 1024.0 * 1024.0;
        width = extent.width() * 96.0 / (points ? 72 : 1440);
        height = extent.height() * 96.0 / (points ? 72 : 1440);
    }
    if (!(picture->m_frame.width() > 0) || !(picture->m_frame.height() > 0) || !std::isfinite(width) || !std::isfinite(height))
        return nullptr;
    if (width > MaxSide || height > MaxSide) {
        problem = Problem::TooLarge;
        return nullptr;
    }
    if (inkCost(d, picture->m_frame) > MaxInk) {
        problem = Problem::TooComplex;
        return nullptr;
    }
    // Part of a pixel counts as a pixel, as other players count it.
    picture->m_size = QSize(qMax(1, int(std::ceil(width - 1e-6))), qMax(1, int(std::ceil(height - 1e-6))));
    picture->m_bitmaps.reserve(d.bitmaps.size());
    for (Wmf::Bitmap& bitmap : d.bitmaps) {
        picture->m_bitmaps.push_back(decodeDib(bitmap));
        bitmap.file = std::vector<std::uint8_t>();
    }
    d.bitmaps.clear();
    d.bitmaps.shrink_to_fit();
    problem = Problem::None;
    return picture;
}

QImage MetafilePicture::render(const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    const double sx = size.width() / m_frame.width(), sy = size.height() / m_frame.height();
    painter.scale(sx, sy);
    painter.translate(-m_frame.topLeft());
    const double unitsPerPixel = 1.0 / qMax(sx, sy);

    for (const Wmf::Step& step : m_drawing.steps) {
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
            const TextLayout layout(step);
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
            if (step.bitmap < 0 || step.bitmap >= int(m_bitmaps.size()) || m_bitmaps[size_t(step.bitmap)].isNull())
                break;
            const QImage& bitmap = m_bitmaps[size_t(step.bitmap)];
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
                painter.setClipRect(QRectF(m_frame), Qt::ReplaceClip);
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
    painter.end();
    return image;
}

} // namespace Glimmerwick

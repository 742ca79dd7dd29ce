/*
 * Turns the bytes of a Windows metafile into a picture that can be drawn at a requested pixel
 * size. Loading checks the headers and walks the records, has Wmf::play turn them into drawing
 * steps, then works out the frame in the steps' own coordinates, a natural size in pixels and the
 * decoded bitmaps. Rendering maps that frame onto an image and replays the steps in order. Pen and
 * brush are set afresh for a step, but a clip stays in force until a later step replaces it, so
 * the order of steps matters.
 */
#include "platform/MetafilePicture.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <QtMath>

namespace Glimmerwick {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
// The placeable header sits in front of the plain one, so records start at byte 22 + 18 = 40 in a
// placeable file and at byte 18 otherwise.
constexpr int PlaceableHeaderSize = 22;
constexpr int MetaHeaderSize = 18;
// The largest size a metafile claims for itself, in pixels a side.
constexpr int MaxSide = 16384;

// Does no bounds check: the caller must already know that two bytes lie at `at`. The same holds
// for dword and its four bytes.
quint16 word(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 dword(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The size test comes first so that the three reads stay inside the array. The header gives its
// own length in 16-bit words, so the 9 here is the 18 bytes of MetaHeaderSize.
bool plainHeaderAt(const QByteArray& b, qsizetype at)
{
    if (b.size() < at + MetaHeaderSize)
        return false;
    const quint16 type = word(b, at), headerWords = word(b, at + 2), version = word(b, at + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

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

// Pen widths are in drawing units. One no wider than a pixel becomes a cosmetic one-pixel pen,
// which the painter's scale leaves alone, so thin lines survive shrinking. At 4 units per pixel a
// width of 3 is drawn one pixel wide, and a width of 8 comes out at two.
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
    // Line style, cap and join share one number in separate bits: 0x2100 gives a solid line with
    // square caps and mitred joins.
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
        // A hatch number outside the table falls back to a solid fill in the same colour.
        return QBrush(qcolour(brush.colour), brush.hatch >= 0 && brush.hatch < 6 ? hatches[brush.hatch] : Qt::SolidPattern);
    }
    default:  // solid, and patterns drawn in their colour
        return QBrush(qcolour(brush.colour));
    }
}

// Angle in degrees, anticlockwise on screen, of `p` on the ellipse inscribed in `r`.
double angleOn(const QRectF& r, const QPointF& p)
{
    // Dividing by the half axes turns the ellipse into a unit circle, which is how Qt measures arc
    // angles; the lower bound avoids dividing by zero for a flat box. In a box 200 wide and 100
    // high at the origin, (200, 50) gives 0 degrees and (100, 0) gives 90.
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
    // Qt sweeps anticlockwise for positive angles, so the clockwise arc is traced backwards, from
    // its end to its start. With the start at 0 and the end at 90 degrees, the sweep is -90,
    // raised to 270. Equal angles give 360, the whole ellipse.
    const double from = angleOn(r, end);
    double sweep = angleOn(r, start) - from;
    while (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    // A pie starts at the centre, so arcTo adds the first radius and closing the path adds the
    // second. A chord starts on the curve and is closed by a straight line; an arc stays open.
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

// A device-independent bitmap from a record, read by Qt's BMP reader behind a file header.
QImage decodeDib(const Wmf::Bitmap& bitmap)
{
    const std::vector<std::uint8_t>& dib = bitmap.dib;
    // The upper limit keeps the size below 2^31 even with the 14-byte file header added.
    if (dib.size() < 12 || dib.size() > 0x7FFFFFF0u)
        return QImage();
    const quint32 headerSize = qFromLittleEndian<quint32>(dib.data());
    quint32 bits = 0, colours = 0, compression = 0, entry = 4;
    // The 12-byte header is followed by palette entries of three bytes; the longer headers use
    // four.
    if (headerSize == 12) {
        bits = qFromLittleEndian<quint16>(dib.data() + 10);
        entry = 3;
    } else if (headerSize >= 40 && dib.size() >= 40) {
        bits = qFromLittleEndian<quint16>(dib.data() + 14);
        compression = qFromLittleEndian<quint32>(dib.data() + 16);
        colours = qFromLittleEndian<quint32>(dib.data() + 32);
    } else {
        return QImage();
    }
    // Up to 8 bits per pixel, a colour count of zero or one beyond what the depth allows means a
    // full palette: 4 bits with a count of 0 gives 16 entries.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits)))
        colours = bits <= 8 ? 1u << bits : 0;
    if (colours > 256)
        return QImage();
    // The file header must say where the pixels begin. For 8 bits, a 40-byte header and 256
    // colours that is 14 + 40 + 1024 = 1078.
    quint64 offset = 14 + quint64(headerSize) + quint64(colours) * entry;
    // With these compression values, three or four 4-byte colour masks stand between a 40-byte
    // header and the pixels.
    if (headerSize == 40 && (compression == 3 || compression == 6))
        offset += compression == 3 ? 12 : 16;
    QByteArray file;
    file.reserve(qsizetype(14 + dib.size()));
    file.append("BM");
    char field[4];
    qToLittleEndian<quint32>(quint32(14 + dib.size()), field);
    file.append(field, 4);
    qToLittleEndian<quint32>(0, field);
    file.append(field, 4);
    qToLittleEndian<quint32>(quint32(offset), field);
    file.append(field, 4);
    file.append(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
    // The buffer reads from `file` without copying it, so `file` must outlive the reader. A bitmap
    // Qt cannot read gives a null image, which render passes over.
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    return reader.read();
}

} // namespace

// Judges by the first bytes alone: 4 are enough for a placeable file, 18 are needed for a plain
// one. A match says nothing about the records, which fromBytes checks.
bool MetafilePicture::looksLikeMetafile(const QByteArray& head)
{
    if (head.size() >= 4 && dword(head, 0) == PlaceableKey)
        return true;
    return plainHeaderAt(head, 0);
}

std::shared_ptr<const MetafilePicture> MetafilePicture::fromBytes(const QByteArray& original, QString& problem, bool& tooLarge)
{
    tooLarge = false;
    // Set in advance so that the early returns carry it. It still reads "damaged" on success, so
    // the returned pointer, not this text, tells whether loading worked.
    problem = QStringLiteral("damaged");
    const bool placeable = original.size() >= 4 && dword(original, 0) == PlaceableKey;
    const qsizetype headerAt = placeable ? PlaceableHeaderSize : 0;
    if (!plainHeaderAt(original, headerAt))
        return nullptr;
    if (placeable) {
        const qint16 left = qint16(word(original, 6)), top = qint16(word(original, 8));
        const qint16 right = qint16(word(original, 10)), bottom = qint16(word(original, 12));
        // The size is later divided by the units per inch, and a frame with equal edges has no
        // area. Reversed edges are accepted, since the frame is normalized further down.
        if (word(original, 14) == 0 || left == right || top == bottom)
            return nullptr;
    }

    // Walk the records ourselves first: each must lie inside the file, and the last must be
    // the end record. The header's own counts are then set from what was found, so libwmf
    // never sizes anything by a claim the file does not bear out.
    QByteArray bytes = original;
    qsizetype at = headerAt + MetaHeaderSize;
    quint32 largest = 3;
    bool ended = false;
    // A record starts with its length in 16-bit words and a function number, 6 bytes together, so
    // 3 words is the least it can claim. Refusing less also guarantees that the walk moves
    // forward. The doubling is done in 64 bits because 0x80000001 words would wrap round to 2
    // bytes in 32.
    while (at + 6 <= bytes.size()) {
        const quint32 words = dword(bytes, at);
        const quint16 function = word(bytes, at + 4);
        if (words < 3 || quint64(words) * 2 > quint64(bytes.size() - at))
            return nullptr;
        largest = qMax(largest, words);
        at += qsizetype(words) * 2;
        if (function == 0) {
            ended = true;
            break;
        }
    }
    if (!ended)
        return nullptr;
    // Bytes after the end record are dropped, and the counts exclude the placeable header: if the
    // records of a placeable file end at byte 140, the size becomes (140 - 22) / 2 = 59 words. The
    // changes go to a detached copy, leaving the caller's array as it was.
    bytes.truncate(at);
    qToLittleEndian<quint32>(quint32((at - headerAt) / 2), bytes.data() + headerAt + 6);
    qToLittleEndian<quint32>(largest, bytes.data() + headerAt + 12);

    std::shared_ptr<MetafilePicture> picture(new MetafilePicture);
    Wmf::Drawing& d = picture->m_drawing;
    std::string error;
    const std::vector<std::uint8_t> data(bytes.cbegin(), bytes.cend());
    if (!Wmf::play(data, d, error))
        return nullptr;

    double width = 0, height = 0;
    if (d.placeable) {
        // libwmf maps a placeable file's units to points (1/72 inch) from the window origin.
        const double scale = 72.0 / d.unitsPerInch;
        double x1 = (d.frameLeft - d.windowX) * scale, x2 = (d.frameRight - d.windowX) * scale;
        double y1 = (d.frameTop - d.windowY) * scale, y2 = (d.frameBottom - d.windowY) * scale;
        // A flipped axis negates both edges, and normalized() then puts them back in order: 0 to
        // 144 becomes -144 to 0.
        if (d.windowFlipsX) {
            x1 = -x1;
            x2 = -x2;
        }
        if (d.windowFlipsY) {
            y1 = -y1;
            y2 = -y2;
        }
        picture->m_frame = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
        // The natural size counts 96 pixels to the inch while m_frame stays in points. At 1440
        // units per inch, a frame 2880 units wide is 144 points and 192 pixels.
        width = std::abs(d.frameRight - d.frameLeft) * 96.0 / d.unitsPerInch;
        height = std::abs(d.frameBottom - d.frameTop) * 96.0 / d.unitsPerInch;
    } else {
        // Without a placeable header there is no physical scale, so one drawing unit counts as one
        // pixel.
        picture->m_frame = qrect(d.topLeft, d.bottomRight);
        width = picture->m_frame.width();
        height = picture->m_frame.height();
    }
    // Written as "not greater than zero" so that NaN is refused too; the finite tests keep
    // infinities away from qRound.
    if (!(picture->m_frame.width() > 0) || !(picture->m_frame.height() > 0) || !std::isfinite(width) || !std::isfinite(height))
        return nullptr;
    if (width > MaxSide || height > MaxSide) {
        tooLarge = true;
        problem = QStringLiteral("too large");
        return nullptr;
    }
    picture->m_size = QSize(qMax(1, qRound(width)), qMax(1, qRound(height)));
    picture->m_bitmaps.reserve(d.bitmaps.size());
    // A bitmap that fails to decode still takes its place as a null image, because steps refer to
    // bitmaps by index. The raw bytes are not needed after this.
    for (const Wmf::Bitmap& bitmap : d.bitmaps)
        picture->m_bitmaps.push_back(decodeDib(bitmap));
    d.bitmaps.clear();
    d.bitmaps.shrink_to_fit();
    return picture;
}

Result<QImage> MetafilePicture::render(const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return failed(QStringLiteral("There is not enough memory to draw the metafile."));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    // The axes scale separately, so the frame fills the image even if the proportions differ.
    // Points are moved first and scaled second, the reverse of the call order: with the frame's
    // left edge at -144 and a scale of 2, x = 0 lands on pixel 288.
    const double sx = size.width() / m_frame.width(), sy = size.height() / m_frame.height();
    painter.scale(sx, sy);
    painter.translate(-m_frame.topLeft());
    const double unitsPerPixel = 1.0 / qMax(sx, sy);

    for (const Wmf::Step& step : m_drawing.steps) {
        // A clip step without points is let through because it resets the clip; the other kinds
        // have nothing to draw.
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
            painter.drawPolyline(polygon(first));
            break;
        case Wmf::Op::Polygon:
            painter.drawPolygon(polygon(first), rule);
            break;
        case Wmf::Op::PolyPolygon: {
            // The outlines share one path so that the fill rule works across them: under the
            // odd-even rule, an outline inside another leaves a hole.
            QPainterPath path;
            path.setFillRule(rule);
            for (const auto& points : step.points) {
                if (!points.empty()) {
                    path.addPolygon(polygon(points));
                    path.closeSubpath();
                }
            }
            painter.drawPath(path);
            break;
        }
        case Wmf::Op::Rectangle:
            if (first.size() == 2) {
                // The corner is given as full width and height, while Qt takes radii: 20 by 10
                // becomes 10 and 5.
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
            // arcPath indexes both pairs of points without checking, so they must be checked here.
            if (first.size() == 2 && step.points.size() == 2 && step.points[1].size() == 2) {
                // Only the outline of an open arc is stroked; drawPath would also fill it with the
                // current brush.
                if (step.op == Wmf::Op::Arc)
                    painter.strokePath(arcPath(step, step.op), painter.pen());
                else
                    painter.drawPath(arcPath(step, step.op));
            }
            break;
        case Wmf::Op::Text: {
            if (step.text.empty() || !(step.fontHeight > 0) || step.fontHeight > 1e6)
                break;
            QFont font(QString::fromStdString(step.face));
            // Pixel sizes are whole numbers, so the font is set at 100 and the painter scaled to
            // the real height: 12.5 units gives a factor of 0.125.
            font.setPixelSize(100);
            font.setWeight(QFont::Weight(step.weight > 0 && step.weight <= 1000 ? step.weight : 400));
            font.setItalic(step.italic);
            font.setUnderline(step.underline);
            font.setStrikeOut(step.strikeOut);
            const QString text = QString::fromLatin1(step.text.data(), qsizetype(step.text.size()));
            painter.save();
            painter.translate(qpoint(first[0]));
            // Escapement is in tenths of a degree anticlockwise, while the painter turns
            // clockwise: 900 makes the text run upwards. Moving to the reference point first makes
            // the text turn about it.
            painter.rotate(-step.escapement / 10.0);
            const double k = step.fontHeight / 100.0;
            painter.scale(k, k);
            painter.setFont(font);
            // The background goes down before the text, from one ascent above the baseline, and is
            // turned and scaled with it.
            if (step.opaque) {
                const QFontMetricsF metrics(font);
                painter.fillRect(QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(text), metrics.height()), qcolour(step.background));
            }
            painter.setPen(qcolour(step.colour));
            painter.drawText(QPointF(0, 0), text);
            painter.restore();
            break;
        }
        case Wmf::Op::Bitmap: {
            if (step.bitmap < 0 || step.bitmap >= int(m_bitmaps.size()) || m_bitmaps[size_t(step.bitmap)].isNull())
                break;
            const QImage& bitmap = m_bitmaps[size_t(step.bitmap)];
            // A crop is cut to the bitmap, and one with nothing left means the whole bitmap. In a
            // 100 by 100 bitmap, a 40 by 40 crop at x = 80 leaves a strip 20 wide.
            QRect source(step.cropX, step.cropY, step.cropW, step.cropH);
            source = source.intersected(bitmap.rect());
            if (source.isEmpty())
                source = bitmap.rect();
            const QRectF target(qpoint(first[0]), QSizeF(step.size.x, step.size.y));
            painter.drawImage(target.normalized(), bitmap, source);
            break;
        }
        case Wmf::Op::FillRects:
            // Points come in pairs of opposite corners; an odd one at the end is ignored, so five
            // points give two rectangles.
            for (size_t i = 0; i + 1 < first.size(); i += 2)
                painter.fillRect(qrect(first[i], first[i + 1]), painter.brush());
            break;
        case Wmf::Op::FrameRects: {
            // The frame is drawn with the brush, at least one pixel wide. The pen must be made
            // before the loop, which takes the brush away to leave the insides unfilled.
            QPen frame(painter.brush(), qMax(double(step.frameWidth), unitsPerPixel));
            for (size_t i = 0; i + 1 < first.size(); i += 2) {
                painter.setPen(frame);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(qrect(first[i], first[i + 1]));
            }
            break;
        }
        case Wmf::Op::ClipRects: {
            // Without a full pair of corners the clip goes back to the whole frame, which covers
            // the image. Both branches replace the clip in force instead of narrowing it.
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

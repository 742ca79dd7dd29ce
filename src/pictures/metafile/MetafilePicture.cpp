#include "pictures/metafile/MetafilePicture.h"

#include "pictures/metafile/MetafilePainter.h"
#include "pictures/metafile/MetafilePlayer.h"
#include "pictures/metafile/MetafileScanner.h"
#include "pictures/metafile/MetafileText.h"
#include "pictures/PictureFile.h"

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

using MetafilePainter::qpoint;
using MetafilePainter::qrect;

// The largest size a metafile claims for itself, in pixels a side.
constexpr int MaxSide = 16384;
// The most a drawing may cover, counted in areas of its frame: at whatever size it is shown,
// drawing it touches at most this many times the pixels shown. Real drawings cover a few.
constexpr double MaxInk = 250;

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
        case Wmf::Op::ClipSave:
        case Wmf::Op::ClipRestore:
        case Wmf::Op::ClipIntersect:
        case Wmf::Op::ClipExclude:
        case Wmf::Op::ClipSelect:
        case Wmf::Op::ClipOffset:
        case Wmf::Op::Bitmap:  // bounded by the bitmap budget
            break;
        case Wmf::Op::Line:
        case Wmf::Op::PolyLine:
            cost += stroked ? StrokeWeight * length * width : 0;
            break;
        case Wmf::Op::Text:
            cost += double(step.text.size()) * step.fontHeight * step.fontHeight;
            if (step.opaqueRect && step.points.size() == 2 && step.points[1].size() == 2) {
                const QRectF filled = qrect(step.points[1][0], step.points[1][1]).intersected(frame);
                cost += filled.width() * filled.height();
            }
            break;
        default:
            cost += (filled ? box.width() * box.height() : 0) + (stroked ? StrokeWeight * (length + box.width() + box.height()) * width : 0);
            break;
        }
    }
    return area > 0 ? cost / area : 0;
}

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

bool MetafilePicture::recognises(const QByteArray& head)
{
    return Wmf::looksLikeMetafile(head);
}

Result<PictureSource> MetafilePicture::load(QIODevice& bytes, const QString& path)
{
    if (bytes.size() > MaxBytes)
        return failed(PictureFile::tooLarge(path));
    Result<std::shared_ptr<MetafilePicture>, Problem> picture = fromBytes(bytes.readAll());
    if (!picture) {
        switch (picture.error()) {
        case Problem::TooLarge: return failed(PictureFile::tooLarge(path));
        case Problem::TooComplex: return failed(PictureFile::tooComplex(path));
        case Problem::Damaged: break;
        }
        return failed(PictureFile::damaged(path));
    }
    std::shared_ptr<MetafilePicture> metafile = std::move(picture).value();
    metafile->m_path = path;
    return PictureSource(std::move(metafile));
}

Result<std::shared_ptr<MetafilePicture>, MetafilePicture::Problem> MetafilePicture::fromBytes(QByteArray original)
{
    const Wmf::Scan scan = Wmf::scanMetafile(original);
    if (scan.result == Wmf::Scan::Result::TooComplex)
        return failed(Problem::TooComplex);
    if (scan.result != Wmf::Scan::Result::Fine)
        return failed(Problem::Damaged);

    std::shared_ptr<MetafilePicture> picture(new MetafilePicture);
    Wmf::Drawing& d = picture->m_drawing;
    const bool played = Wmf::play(original, scan, MetafileText::TextMeasurer(), d);
    original = QByteArray();
    if (!played)
        return failed(Problem::Damaged);
    if (d.tooComplex)
        return failed(Problem::TooComplex);

    QRectF extent = d.drawnExtent ? qrect(d.topLeft, d.bottomRight) : QRectF();
    for (const Wmf::Step& step : d.steps) {
        if (step.op != Wmf::Op::Text)
            continue;
        const MetafileText::TextLayout layout(step);
        if (layout.valid)
            extent |= layout.transform.mapRect(layout.box);
    }
    double width = 0, height = 0;
    if (scan.placeable) {
        // The player maps the header's frame onto itself (see the player): device units are
        // the header's, from the frame's corner.
        picture->m_frame = QRectF(QPointF(0, 0), QSizeF(scan.frame.size()));
        // A file that draws nowhere near its frame is shown by what it draws.
        if (!extent.isEmpty() && !picture->m_frame.intersects(extent))
            picture->m_frame = extent;
        width = scan.frame.width() * 96.0 / scan.unitsPerInch;
        height = scan.frame.height() * 96.0 / scan.unitsPerInch;
    } else {
        // A plain file does not say its units: small drawings are taken to be in points and
        // large ones in twips, as other players take them; metric modes are in points.
        picture->m_frame = extent;
        const bool points = d.metric || extent.width() * extent.height() < 1024.0 * 1024.0;
        width = extent.width() * 96.0 / (points ? 72 : 1440);
        height = extent.height() * 96.0 / (points ? 72 : 1440);
    }
    if (!(picture->m_frame.width() > 0) || !(picture->m_frame.height() > 0) || !std::isfinite(width) || !std::isfinite(height))
        return failed(Problem::Damaged);
    if (width > MaxSide || height > MaxSide)
        return failed(Problem::TooLarge);
    if (inkCost(d, picture->m_frame) > MaxInk)
        return failed(Problem::TooComplex);
    // Part of a pixel counts as a pixel, as other players count it.
    picture->m_size = QSize(qMax(1, int(std::ceil(width - 1e-6))), qMax(1, int(std::ceil(height - 1e-6))));
    picture->m_bitmaps.reserve(d.bitmaps.size());
    for (Wmf::Bitmap& bitmap : d.bitmaps) {
        picture->m_bitmaps.push_back(decodeDib(bitmap));
        bitmap.file = std::vector<std::uint8_t>();
    }
    d.bitmaps.clear();
    d.bitmaps.shrink_to_fit();
    return picture;
}

Result<QImage> MetafilePicture::render(QIODevice&, const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return failed(PictureFile::outOfMemory(m_path));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    const double sx = size.width() / m_frame.width(), sy = size.height() / m_frame.height();
    painter.scale(sx, sy);
    painter.translate(-m_frame.topLeft());
    const double unitsPerPixel = 1.0 / qMax(sx, sy);

    MetafilePainter::paint(painter, m_drawing, m_bitmaps, m_frame, unitsPerPixel);
    painter.end();
    return image;
}

} // namespace Glimmerwick

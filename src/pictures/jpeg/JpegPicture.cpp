/*
 * Checks a JPEG's cost from its layout when it is loaded, and decodes it anew for each rendering.
 * The size is kept as stored in the file, and the orientation is applied on the way out: size()
 * swaps the sides, while render() asks the decoder for the unturned size and turns the result.
 * Both load() and render() read from the device's current position, so it must stand at the start
 * of the JPEG.
 */
#include "pictures/jpeg/JpegPicture.h"

#include "pictures/jpeg/JpegDecoder.h"
#include "pictures/PictureFile.h"

#include <QIODevice>
#include <QTransform>

namespace Glimmerwick {

namespace {

// No real photo packs more pixels than this into one byte of the file.
constexpr qint64 MaxPixelsPerByte = 1024;
// Room for a rendering beside what libjpeg holds.
constexpr qint64 WorkingBytes = qint64(32) << 20;

bool rotatesQuarter(QImageIOHandler::Transformations t)
{
    // Rotate270 is made of mirror, flip and Rotate90, so it passes this test too; Rotate180 is
    // mirror and flip alone and does not.
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

QImage oriented(QImage image, QImageIOHandler::Transformations t)
{
    if (t == QImageIOHandler::TransformationNone)
        return image;
    // Mirroring must come before the turn, as Qt defines its combined transformations; the other
    // order would confuse orientations 5 and 7.
    if (t.testFlag(QImageIOHandler::TransformationMirror) || t.testFlag(QImageIOHandler::TransformationFlip))
        image = std::move(image).mirrored(t.testFlag(QImageIOHandler::TransformationMirror), t.testFlag(QImageIOHandler::TransformationFlip));
    if (rotatesQuarter(t))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace

JpegPicture::JpegPicture(QString path, QSize stored, QImageIOHandler::Transformations transformation)
    : m_path(std::move(path)), m_stored(stored), m_transformation(transformation)
{
}

bool JpegPicture::recognises(const QByteArray& head)
{
    return head.startsWith("\xFF\xD8\xFF");
}

Result<PictureSource> JpegPicture::load(QIODevice& bytes, const QString& path)
{
    const std::optional<JpegLayout> layout = readJpegLayout(bytes);
    if (!layout)
        return failed(PictureFile::damaged(path));
    const QSize stored = layout->stored;
    const qint64 pixels = qint64(stored.width()) * stored.height();
    // 12000 x 9000 pixels in 100000 bytes make 1080 a byte, which is refused. The qMax keeps an
    // empty device from dividing by zero.
    if (pixels > Jpeg::MaxPixels || pixels / qMax<qint64>(bytes.size(), 1) > MaxPixelsPerByte)
        return failed(PictureFile::tooLarge(path, stored));
    // The message rounds up, so a file one byte over the limit is shown as 201 MB, not as the 200
    // that is allowed.
    if (layout->coefficientBytes > Jpeg::MaxCoefficientBytes)
        return failed(QStringLiteral("The picture %1 is too large to show (%2 x %3 pixels in several scans, %4 MB to decode).")
                          .arg(PictureFile::shownName(path), QString::number(stored.width()), QString::number(stored.height()),
                               QString::number((layout->coefficientBytes + (1 << 20) - 1) >> 20)));
    // Many small scans and a few large ones both cost time, so the scans and the blocks they read
    // are limited separately.
    if (layout->scans > Jpeg::MaxScans || layout->blockReads > Jpeg::MaxBlockReads)
        return failed(QStringLiteral("The picture %1 is too complex to show (it is stored in %2 scans).")
                          .arg(PictureFile::shownName(path), QString::number(layout->scans)));
    // The coefficients and the rows around them, as drawing will need them.
    if (!PictureFile::memoryAvailable(layout->coefficientBytes + WorkingBytes))
        return failed(PictureFile::outOfMemory(path));
    return PictureSource(new JpegPicture(path, stored, layout->transformation));
}

QSize JpegPicture::size() const
{
    return rotatesQuarter(m_transformation) ? m_stored.transposed() : m_stored;
}

Result<QImage> JpegPicture::render(QIODevice& bytes, const QSize& size) const
{
    // The decoder knows only the stored orientation: for a quarter turn, 600 x 800 on screen is
    // asked of it as 800 x 600.
    const QSize target = rotatesQuarter(m_transformation) ? size.transposed() : size;
    Result<QImage, JpegFailure> decoded = decodeJpeg(bytes, target);
    if (!decoded) {
        switch (decoded.error()) {
        case JpegFailure::TooComplex: return failed(PictureFile::tooComplex(m_path));
        case JpegFailure::TooMuchMemory: return failed(PictureFile::outOfMemory(m_path));
        case JpegFailure::None:
        case JpegFailure::Damaged: break;
        }
        return failed(PictureFile::damaged(m_path));
    }
    // The decoded image may be larger than asked for, so it is turned first and then brought to
    // exactly `size`, which is in upright terms.
    QImage image = stretched(oriented(std::move(decoded).value(), m_transformation), size);
    if (image.isNull())
        return failed(PictureFile::outOfMemory(m_path));
    return image;
}

} // namespace Glimmerwick

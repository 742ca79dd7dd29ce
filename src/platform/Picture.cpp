#include "platform/Picture.h"

#include "platform/FileNames.h"
#include "platform/MetafilePicture.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QtEndian>

#include <cerrno>
#include <limits>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Glimmerwick {

Picture::Picture() = default;

Picture::Picture(std::shared_ptr<const Source> source)
    : m_source(std::move(source))
{
}

QSize Picture::size() const
{
    return m_source ? m_source->size() : QSize();
}

QImage Picture::render(const QSize& size) const
{
    if (!m_source || size.isEmpty())
        return QImage();
    return m_source->render(size);
}

namespace {

// Photos are decoded straight at the size they are shown, so only their header is bounded.
constexpr qint64 MaxJpegPixels = 16384LL * 16384;
// No real photo packs more pixels than this into one byte of the file.
constexpr qint64 MaxJpegPixelsPerByte = 1024;
// BMP and GIF pictures are decoded whole before they are resampled.
constexpr qint64 MaxDecodedPixels = 30LL * 1024 * 1024;
constexpr qint64 MaxMetafileBytes = 64LL * 1024 * 1024;

enum class Format { Bmp, Gif, Jpeg, Wmf };

QString shownName(const QString& path)
{
    return QDir::toNativeSeparators(displayFileName(path));
}

[[noreturn]] void fail(const QString& text, const QString& path)
{
    throw RuntimeError(text.arg(shownName(path)));
}

// The path as the file system reads it: runs of separators count as one, so the doubled
// separator that a root folder's path gives ("//photo.jpg") names the same file.
QString fileSystemPath(const QString& path)
{
    static const QRegularExpression runs(QStringLiteral("/{2,}"));
    QString cleaned = path;
    cleaned.replace(runs, QStringLiteral("/"));
    return cleaned;
}

// Opens `path` for reading only when it is a regular file; a pipe, a device or a socket
// is refused before it is opened, so nothing can block waiting for data.
std::unique_ptr<QFile> openRegularFile(const QString& path)
{
    const QString& shown = path;
    const QByteArray name = encodeFileName(fileSystemPath(path));
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        if (errno == EACCES)
            fail(QStringLiteral("The file %1 cannot be read: permission denied."), shown);
        if (errno == ENAMETOOLONG)
            fail(QStringLiteral("The file name %1 is too long."), shown);
        fail(QStringLiteral("The file %1 was not found."), shown);
    }
    if (S_ISDIR(status.st_mode))
        fail(QStringLiteral("%1 is a folder, not a picture file."), shown);
    if (!S_ISREG(status.st_mode))
        fail(QStringLiteral("%1 is not an ordinary file (it is a device, pipe or socket), so it holds no picture."), shown);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            fail(QStringLiteral("The file %1 cannot be read: permission denied."), shown);
        fail(QStringLiteral("The file %1 cannot be read."), shown);
    }
    // The name may have been swapped for something else between the two looks.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        fail(QStringLiteral("%1 is not an ordinary file (it is a device, pipe or socket), so it holds no picture."), shown);
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(QStringLiteral("The file %1 cannot be read."), shown);
    }
    return file;
}

std::optional<Format> formatOf(const QByteArray& head)
{
    if (head.startsWith("BM"))
        return Format::Bmp;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return Format::Gif;
    if (head.startsWith("\xFF\xD8\xFF"))
        return Format::Jpeg;
    if (MetafilePicture::looksLikeMetafile(head))
        return Format::Wmf;
    return std::nullopt;
}

const char* qtFormat(Format format)
{
    switch (format) {
    case Format::Bmp: return "bmp";
    case Format::Gif: return "gif";
    case Format::Jpeg: return "jpeg";
    case Format::Wmf: break;
    }
    return "";
}

QString damaged(const QString& shown)
{
    return QStringLiteral("The picture %1 is damaged or incomplete.").arg(shown);
}

QString tooLarge(const QString& shown, const QSize& size)
{
    return QStringLiteral("The picture %1 is too large to show (%2 x %3 pixels).").arg(shown).arg(size.width()).arg(size.height());
}

// Walks a JPEG's markers to its end-of-image marker, skipping over the compressed data:
// cheap next to decoding, and it catches a file cut short. Reads the whole file, in large
// reads into one buffer.
bool jpegIsComplete(QIODevice& device)
{
    // Larger than any marker segment, so that a segment always fits.
    constexpr qsizetype Chunk = 256 * 1024;
    QByteArray storage(Chunk, Qt::Uninitialized);
    char* const buffer = storage.data();
    qsizetype pos = 0, end = 0;
    bool atEnd = false;
    // Makes at least `n` bytes available at `pos`; the unread bytes move to the front first.
    auto need = [&](qsizetype n) {
        while (end - pos < n && !atEnd) {
            std::memmove(buffer, buffer + pos, size_t(end - pos));
            end -= pos;
            pos = 0;
            const qint64 got = device.read(buffer + end, Chunk - end);
            if (got <= 0)
                atEnd = true;
            else
                end += got;
        }
        return end - pos >= n;
    };
    if (!need(2) || quint8(buffer[pos]) != 0xFF || quint8(buffer[pos + 1]) != 0xD8)
        return false;
    pos += 2;
    bool sawFrame = false, sawScan = false;
    for (;;) {
        if (!need(2))
            return false;
        if (quint8(buffer[pos]) != 0xFF)
            return false;
        const quint8 marker = quint8(buffer[pos + 1]);
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == 0xD9)
            return sawFrame && sawScan;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (!need(2))
            return false;
        const quint16 length = qFromBigEndian<quint16>(buffer + pos);
        if (length < 2)
            return false;
        if ((marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            sawFrame = true;
        if (!need(length))
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        if (!sawFrame)
            return false;
        sawScan = true;
        // Entropy-coded data: runs until a marker other than a stuffed zero or a restart.
        for (;;) {
            if (!need(2))
                return false;
            const void* ff = std::memchr(buffer + pos, 0xFF, size_t(end - pos - 1));
            if (!ff) {
                pos = end - 1;
                continue;
            }
            pos = static_cast<const char*>(ff) - buffer;
            const quint8 next = quint8(buffer[pos + 1]);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                pos += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
}

bool rotatesQuarter(QImageIOHandler::Transformations t)
{
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

QImage oriented(QImage image, QImageIOHandler::Transformations t)
{
    if (t == QImageIOHandler::TransformationNone)
        return image;
    if (t.testFlag(QImageIOHandler::TransformationMirror) || t.testFlag(QImageIOHandler::TransformationFlip))
        image = std::move(image).mirrored(t.testFlag(QImageIOHandler::TransformationMirror), t.testFlag(QImageIOHandler::TransformationFlip));
    if (rotatesQuarter(t))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

QImage stretched(QImage image, const QSize& size)
{
    if (image.isNull())
        return image;
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    else
        image.convertTo(QImage::Format_RGB32);
    if (image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A JPEG is read again at each rendering, decoded by libjpeg straight at the smallest of its
// scaled sizes that is not below the one shown, then resampled.
class JpegSource final : public Picture::Source {
public:
    JpegSource(QString path, QSize stored, QImageIOHandler::Transformations transformation)
        : m_path(std::move(path)), m_stored(stored), m_transformation(transformation)
    {
    }
    QSize size() const override { return rotatesQuarter(m_transformation) ? m_stored.transposed() : m_stored; }
    QImage render(const QSize& size) const override
    {
        try {
            auto file = openRegularFile(m_path);
            QImageReader reader(file.get(), "jpeg");
            reader.setAutoTransform(false);
            reader.setQuality(100);  // slow integer transform and a smooth final scale
            const QSize target = rotatesQuarter(m_transformation) ? size.transposed() : size;
            if (target.width() * 2 <= m_stored.width() && target.height() * 2 <= m_stored.height())
                reader.setScaledSize(target);
            QImage image = reader.read();
            return stretched(oriented(std::move(image), m_transformation), size);
        } catch (const RuntimeError&) {
            return QImage();
        }
    }

private:
    QString m_path;
    QSize m_stored;
    QImageIOHandler::Transformations m_transformation;
};

// BMP and GIF pictures are decoded whole at each rendering and resampled; nothing but the
// rendering is kept.
class DecodedSource final : public Picture::Source {
public:
    DecodedSource(QString path, Format format, QSize size)
        : m_path(std::move(path)), m_format(format), m_size(size)
    {
    }
    QSize size() const override { return m_size; }
    QImage render(const QSize& size) const override
    {
        try {
            auto file = openRegularFile(m_path);
            QImageReader reader(file.get(), qtFormat(m_format));
            return stretched(reader.read(), size);
        } catch (const RuntimeError&) {
            return QImage();
        }
    }

private:
    QString m_path;
    Format m_format;
    QSize m_size;
};

// The header's own size check for BMP: uncompressed pixels must all be in the file.
bool bmpHoldsItsPixels(const QByteArray& head, qint64 fileSize, const QSize& size)
{
    if (head.size() < 34)
        return false;
    const quint32 offset = qFromLittleEndian<quint32>(head.constData() + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(head.constData() + 14);
    quint32 bits = 0, compression = 0;
    if (headerSize == 12) {
        bits = qFromLittleEndian<quint16>(head.constData() + 24);
    } else {
        bits = qFromLittleEndian<quint16>(head.constData() + 28);
        compression = qFromLittleEndian<quint32>(head.constData() + 30);
    }
    if (compression == 1 || compression == 2)  // run-length coded: at least two bytes a row
        return fileSize - qint64(offset) >= qint64(size.height()) * 2 / 255;
    const qint64 stride = ((qint64(size.width()) * bits + 31) / 32) * 4;
    return qint64(offset) + stride * size.height() <= fileSize;
}

// The size that a BMP or GIF header claims, read from the bytes themselves; Qt's reader
// gives a top-down BMP a negative height. Empty when the header is short or claims no size.
QSize claimedSize(Format format, const QByteArray& head)
{
    if (format == Format::Gif)
        return head.size() >= 10 ? QSize(qFromLittleEndian<quint16>(head.constData() + 6), qFromLittleEndian<quint16>(head.constData() + 8)) : QSize();
    if (head.size() < 26)
        return QSize();
    if (qFromLittleEndian<quint32>(head.constData() + 14) == 12)
        return QSize(qFromLittleEndian<quint16>(head.constData() + 18), qFromLittleEndian<quint16>(head.constData() + 20));
    const qint32 width = qFromLittleEndian<qint32>(head.constData() + 18);
    const qint32 height = qFromLittleEndian<qint32>(head.constData() + 22);
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return QSize();
    return QSize(width, height < 0 ? -height : height);
}

// Walks a GIF's blocks to the end of its first picture's data, which Qt's reader would
// otherwise draw in part when the file is cut short.
bool gifFirstFrameIsComplete(QIODevice& device)
{
    const QByteArray header = device.read(13);
    if (header.size() < 13)
        return false;
    const quint8 flags = quint8(header[10]);
    if (flags & 0x80)
        device.skip(3 << ((flags & 7) + 1));
    auto skipSubBlocks = [&device] {
        for (;;) {
            char length = 0;
            if (!device.getChar(&length))
                return false;
            if (length == 0)
                return true;
            if (device.skip(quint8(length)) != quint8(length))
                return false;
        }
    };
    for (;;) {
        char introducer = 0;
        if (!device.getChar(&introducer))
            return false;
        if (introducer == 0x21) {
            if (device.skip(1) != 1 || !skipSubBlocks())
                return false;
        } else if (introducer == 0x2C) {
            const QByteArray descriptor = device.read(9);
            if (descriptor.size() < 9)
                return false;
            const quint8 local = quint8(descriptor[8]);
            if ((local & 0x80) && device.skip(3 << ((local & 7) + 1)) != (3 << ((local & 7) + 1)))
                return false;
            return device.skip(1) == 1 && skipSubBlocks();
        } else {
            return false;  // the trailer or a stray byte, before any picture
        }
    }
}

Picture loadRaster(std::unique_ptr<QFile> file, const QString& path, Format format, const QByteArray& head)
{
    const QString shown = shownName(path);
    const qint64 fileSize = file->size();
    if (format != Format::Jpeg) {
        const QSize claimed = claimedSize(format, head);
        if (claimed.isEmpty())
            throw RuntimeError(damaged(shown));
        if (qint64(claimed.width()) * claimed.height() > MaxDecodedPixels)
            throw RuntimeError(tooLarge(shown, claimed));
        if (format == Format::Bmp && !bmpHoldsItsPixels(head, fileSize, claimed))
            throw RuntimeError(damaged(shown));
        if (format == Format::Gif && (!gifFirstFrameIsComplete(*file) || !file->seek(0)))
            throw RuntimeError(damaged(shown));
        // Small enough to decode whole: a decode is the one sure check of the data.
        QImageReader reader(file.get(), qtFormat(format));
        const QImage image = reader.read();
        if (image.isNull())
            throw RuntimeError(damaged(shown));
        return Picture(std::make_shared<DecodedSource>(path, format, image.size()));
    }
    QImageReader reader(file.get(), "jpeg");
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        throw RuntimeError(damaged(shown));
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (pixels > MaxJpegPixels || pixels / qMax<qint64>(fileSize, 1) > MaxJpegPixelsPerByte)
        throw RuntimeError(tooLarge(shown, stored));
    const QImageIOHandler::Transformations transformation = reader.transformation();
    // The header has been read; walk the rest of the file to its end.
    if (!file->seek(0) || !jpegIsComplete(*file))
        throw RuntimeError(damaged(shown));
    return Picture(std::make_shared<JpegSource>(path, stored, transformation));
}

Picture loadMetafile(QFile& file, const QString& path)
{
    const QString shown = shownName(path);
    if (file.size() > MaxMetafileBytes)
        throw RuntimeError(QStringLiteral("The picture %1 is too large to show.").arg(shown));
    MetafilePicture::Problem problem = MetafilePicture::Problem::None;
    auto picture = MetafilePicture::fromBytes(file.readAll(), problem);
    if (!picture) {
        if (problem == MetafilePicture::Problem::TooLarge)
            throw RuntimeError(QStringLiteral("The picture %1 is too large to show.").arg(shown));
        if (problem == MetafilePicture::Problem::TooComplex)
            throw RuntimeError(QStringLiteral("The picture %1 is too complex to show.").arg(shown));
        throw RuntimeError(damaged(shown));
    }
    return Picture(std::move(picture));
}

} // namespace

Picture LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return Picture();
    std::unique_ptr<QFile> file = openRegularFile(path);
    const QByteArray head = file->peek(64);
    if (head.isEmpty() && file->size() == 0)
        fail(QStringLiteral("The file %1 is empty, so it holds no picture."), path);
    const std::optional<Format> format = formatOf(head);
    if (!format)
        fail(QStringLiteral("The file %1 is not a BMP, GIF, JPEG or WMF picture."), path);
    if (*format == Format::Wmf)
        return loadMetafile(*file, path);
    return loadRaster(std::move(file), path, *format, head);
}

} // namespace Glimmerwick

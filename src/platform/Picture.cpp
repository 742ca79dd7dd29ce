#include "platform/Picture.h"

#include "platform/BmpDecoder.h"
#include "platform/FileNames.h"
#include "platform/JpegDecoder.h"
#include "platform/MetafilePicture.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QtEndian>

#include <cerrno>
#include <cstdlib>
#include <new>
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

// No real photo packs more pixels than this into one byte of the file.
constexpr qint64 MaxJpegPixelsPerByte = 1024;
// BMP and GIF pictures are decoded whole before they are resampled.
constexpr qint64 MaxDecodedPixels = 30LL * 1024 * 1024;
// Room for a rendering beside what libjpeg holds.
constexpr qint64 JpegWorkingBytes = qint64(32) << 20;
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
        if (errno == ELOOP)
            fail(QStringLiteral("The file %1 cannot be read: its symbolic links form a loop."), shown);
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
    return QStringLiteral("The picture %1 is too large to show (%2 x %3 pixels).").arg(shown, QString::number(size.width()), QString::number(size.height()));
}

QString outOfMemory(const QString& shown)
{
    return QStringLiteral("There is not enough memory to show the picture %1.").arg(shown);
}

// Whether `bytes` can be had from the system now: a block that is never touched costs
// address space only, and is given back at once.
bool memoryAvailable(qint64 bytes)
{
    void* block = std::malloc(size_t(bytes));
    std::free(block);
    return block != nullptr;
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
// scaled sizes that is not below the one shown, then resampled. A file that has changed
// since it was loaded is held to the same limits by the decoder.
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
            const QSize target = rotatesQuarter(m_transformation) ? size.transposed() : size;
            QImage image = decodeJpeg(*file, target);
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

// GIF pictures are decoded whole at each rendering and resampled; nothing but the rendering
// is kept.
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

// The size that a GIF header claims, read from the bytes themselves. Empty when the header
// is short or claims no size.
QSize claimedSize(Format format, const QByteArray& head)
{
    if (format == Format::Gif)
        return head.size() >= 10 ? QSize(qFromLittleEndian<quint16>(head.constData() + 6), qFromLittleEndian<quint16>(head.constData() + 8)) : QSize();
    return QSize();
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
        if (format == Format::Gif && (!gifFirstFrameIsComplete(*file) || !file->seek(0)))
            throw RuntimeError(damaged(shown));
        // Small enough to decode whole: a decode is the one sure check of the data.
        QImageReader reader(file.get(), qtFormat(format));
        const QImage image = reader.read();
        if (image.isNull())
            throw RuntimeError(memoryAvailable(qint64(claimed.width()) * claimed.height() * 8) ? damaged(shown) : outOfMemory(shown));
        return Picture(std::make_shared<DecodedSource>(path, format, image.size()));
    }
    const std::optional<JpegLayout> layout = readJpegLayout(*file);
    if (!layout)
        throw RuntimeError(damaged(shown));
    const QSize stored = layout->stored;
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (pixels > Jpeg::MaxPixels || pixels / qMax<qint64>(fileSize, 1) > MaxJpegPixelsPerByte)
        throw RuntimeError(tooLarge(shown, stored));
    if (layout->coefficientBytes > Jpeg::MaxCoefficientBytes)
        throw RuntimeError(QStringLiteral("The picture %1 is too large to show (%2 x %3 pixels in several scans, %4 MB to decode).")
                               .arg(shown, QString::number(stored.width()), QString::number(stored.height()),
                                    QString::number((layout->coefficientBytes + (1 << 20) - 1) >> 20)));
    if (layout->scans > Jpeg::MaxScans || layout->blockReads > Jpeg::MaxBlockReads)
        throw RuntimeError(QStringLiteral("The picture %1 is too complex to show (it is stored in %2 scans).")
                               .arg(shown, QString::number(layout->scans)));
    // The coefficients and the rows around them, as drawing will need them.
    if (!memoryAvailable(layout->coefficientBytes + JpegWorkingBytes))
        throw RuntimeError(outOfMemory(shown));
    return Picture(std::make_shared<JpegSource>(path, stored, layout->transformation));
}

// A BMP is decoded again at each rendering by the program's own decoder, then resampled.
class BmpSource final : public Picture::Source {
public:
    BmpSource(QString path, QSize size)
        : m_path(std::move(path)), m_size(size)
    {
    }
    QSize size() const override { return m_size; }
    QImage render(const QSize& size) const override
    {
        try {
            auto file = openRegularFile(m_path);
            const BmpDecoder bmp(*file);
            if (bmp.size() != m_size)
                return QImage();
            return stretched(bmp.decode(), size);
        } catch (const RuntimeError&) {
            return QImage();
        }
    }

private:
    QString m_path;
    QSize m_size;
};

Picture loadBmp(QFile& file, const QString& path)
{
    const QString shown = shownName(path);
    const BmpDecoder bmp(file);
    if (!bmp.isValid())
        throw RuntimeError(damaged(shown));
    if (qint64(bmp.size().width()) * bmp.size().height() > MaxDecodedPixels)
        throw RuntimeError(tooLarge(shown, bmp.size()));
    if (!bmp.isComplete())
        throw RuntimeError(damaged(shown));
    return Picture(std::make_shared<BmpSource>(path, bmp.size()));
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

// The picture and the identity of the very file it was read from.
std::pair<Picture, FileIdentity> loadPicture(const QString& path)
{
    std::unique_ptr<QFile> file = openRegularFile(path);
    const FileIdentity identity = FileIdentity::ofDescriptor(file->handle());
    const QByteArray head = file->peek(64);
    if (head.isEmpty() && file->size() == 0)
        fail(QStringLiteral("The file %1 is empty, so it holds no picture."), path);
    const std::optional<Format> format = formatOf(head);
    if (!format)
        fail(QStringLiteral("The file %1 is not a BMP, GIF, JPEG or WMF picture."), path);
    Picture picture = *format == Format::Wmf   ? loadMetafile(*file, path)
                      : *format == Format::Bmp ? loadBmp(*file, path)
                                               : loadRaster(std::move(file), path, *format, head);
    return {std::move(picture), identity};
}

} // namespace

Picture LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return Picture();
    try {
        auto [picture, identity] = loadPicture(path);
        picture.m_file = identity;
        return picture;
    } catch (const std::bad_alloc&) {
        throw RuntimeError(outOfMemory(shownName(path)));
    }
}

} // namespace Glimmerwick

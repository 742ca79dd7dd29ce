#include "pictures/Picture.h"

#include "pictures/bmp/BmpPicture.h"
#include "pictures/gif/GifPicture.h"
#include "pictures/jpeg/JpegPicture.h"
#include "pictures/metafile/MetafilePicture.h"
#include "pictures/DigestingFile.h"
#include "pictures/LoadedFile.h"
#include "pictures/PictureFile.h"
#include "pictures/StoppableBuffer.h"

#include <QBuffer>
#include <QFile>
#include <new>
#include <fcntl.h>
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

Result<QImage> Picture::render(const QSize& size, std::stop_token stop) const
{
    if (!m_source || size.isEmpty())
        return QImage();
    try {
        QByteArray bytes;
        if (m_source->drawsFromBytes() && m_bytes) {
            Result<QByteArray> read = m_bytes->bytes(m_path);
            if (!read)
                return read.failure();
            bytes = std::move(read).value();
        }
        StoppableBuffer device(bytes, std::move(stop));
        return m_source->render(device, size);
    } catch (const std::bad_alloc&) {
        return failed(PictureFile::outOfMemory(m_path));
    }
}

const FileDigest& Picture::digest() const
{
    static const FileDigest none;
    return m_bytes ? m_bytes->digest() : none;
}

QImage Picture::Source::stretched(QImage image, const QSize& size)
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

Result<QImage> Picture::Source::drawn(QImage decoded, const QSize& stored, const QSize& size, const QString& path)
{
    if (decoded.isNull())
        return failed(PictureFile::memoryAvailable(qint64(stored.width()) * stored.height() * 4) ? PictureFile::damaged(path)
                                                                                                 : PictureFile::outOfMemory(path));
    QImage image = stretched(std::move(decoded), size);
    if (image.isNull())
        return failed(PictureFile::outOfMemory(path));
    return image;
}

namespace {

struct Format {
    bool (*recognises)(const QByteArray& head);
    Result<PictureSource> (*load)(QIODevice& bytes, const QString& path);
    // Played once at load from its bytes, which are read whole for it up to this many (a
    // larger file is refused by its size); the others' checks read the file as they go, and
    // drawing reads it whole again.
    qint64 keptFromLoadUpTo;
};

// Told apart by their first bytes, whatever the file is named.
const Format Formats[] = {
    {BmpPicture::recognises, BmpPicture::load, 0},
    {GifPicture::recognises, GifPicture::load, 0},
    {JpegPicture::recognises, JpegPicture::load, 0},
    {MetafilePicture::recognises, MetafilePicture::load, MetafilePicture::MaxBytes},
};

struct Loaded {
    PictureSource source;
    std::shared_ptr<const LoadedFile> bytes;
    FileIdentity file;  // the very file it was read from
};

const Format* formatOf(const QByteArray& head)
{
    for (const Format& format : Formats) {
        if (format.recognises(head))
            return &format;
    }
    return nullptr;
}

Result<Loaded> readPicture(const QString& path, bool keepBytes)
{
    Result<std::unique_ptr<QFile>> opened = PictureFile::open(path);
    if (!opened)
        return opened.failure();
    std::unique_ptr<QFile> file = std::move(opened).value();
    const FileIdentity identity = FileIdentity::ofDescriptor(file->handle());
    // Looked at without moving the file's position, from which the checks read.
    QByteArray head(64, Qt::Uninitialized);
    head.truncate(qMax<qsizetype>(0, ::pread(file->handle(), head.data(), size_t(head.size()), 0)));
    if (head.isEmpty() && file->size() == 0)
        return failed(QStringLiteral("The file %1 is empty, so it holds no picture.").arg(PictureFile::shownName(path)));
    const auto notAPicture = [&] {
        return failed(QStringLiteral("The file %1 is not a BMP, GIF, JPEG or WMF picture.").arg(PictureFile::shownName(path)));
    };
    const Format* format = formatOf(head);
    if (!format)
        return notAPicture();
    const auto cannotRead = [&] { return failed(QStringLiteral("The file %1 cannot be read.").arg(PictureFile::shownName(path))); };
    Result<PictureSource> source = PictureSource();
    FileDigest digest;
    const bool played = format->keptFromLoadUpTo > 0 && file->size() <= format->keptFromLoadUpTo;
    // Kept for a format drawn from its bytes, which the drawing would otherwise read again.
    const bool kept = keepBytes && format->keptFromLoadUpTo == 0 && PictureFile::memoryAvailable(file->size());
    std::optional<QByteArray> read;
    if (played || kept) {
        // What it plays, or draws, is what its digest says.
        if (played && !PictureFile::memoryAvailable(file->size()))
            return failed(PictureFile::outOfMemory(path));
        read = LoadedFile::readAll(file->handle());
        if (!read)
            return cannotRead();
        if (formatOf(read->left(64)) != format)
            return notAPicture();
        QBuffer device;
        device.setData(*read);
        device.open(QIODevice::ReadOnly);
        source = format->load(device, path);
        digest = FileDigest::of(*read);
    } else {
        // Checked as it is read, and digested as it goes: the bytes from the start that the
        // checks read, then any they left.
        DigestingFile device(file->handle());
        source = format->load(device, path);
        if (source)
            digest = device.finish();
    }
    if (!source)
        return source.failure();
    if (!digest.isValid())
        return cannotRead();
    // The descriptor outlives the file object and its buffer, for as long as the picture.
    const int descriptor = ::fcntl(file->handle(), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        return cannotRead();
    if (kept)
        return Loaded{std::move(source).value(), std::make_shared<const LoadedFile>(descriptor, digest, std::move(*read)), identity};
    return Loaded{std::move(source).value(), std::make_shared<const LoadedFile>(descriptor, digest), identity};
}

} // namespace

Result<Picture> loadPicture(const QString& path)
{
    return Picture::load(path, false);
}

Result<Picture> loadPictureToDraw(const QString& path)
{
    return Picture::load(path, true);
}

Result<Picture> Picture::load(const QString& path, bool keepBytes)
{
    if (path.isEmpty())
        return Picture();
    try {
        Result<Loaded> loaded = readPicture(path, keepBytes);
        if (!loaded)
            return loaded.failure();
        Loaded value = std::move(loaded).value();
        Picture picture(std::move(value.source));
        picture.m_bytes = std::move(value.bytes);
        picture.m_file = value.file;
        picture.m_path = path;
        return picture;
    } catch (const std::bad_alloc&) {
        return failed(PictureFile::outOfMemory(path));
    }
}

} // namespace Glimmerwick

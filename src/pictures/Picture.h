#pragma once

#include "pictures/FileDigest.h"
#include "pictures/FileIdentity.h"
#include "pictures/Result.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <stop_token>

class QIODevice;

namespace Glimmerwick {

class LoadedFile;

// A picture made by loadPicture: empty, or a BMP, GIF, JPEG or WMF picture that can be
// drawn at any size. Copies share the loaded data and the file, which stays open as long as
// one of them is kept: a drawing is made from the bytes the load read, through the
// descriptor it opened, whatever the file's name leads to by then.
class Picture {
public:
    class Source;

    Picture();
    explicit Picture(std::shared_ptr<const Source> source);

    bool isNull() const { return !m_source; }
    // The picture's own size in pixels; empty for an empty picture.
    QSize size() const;
    // The picture stretched to exactly `size`, without keeping its proportions, or why it
    // cannot be drawn now (its file's bytes are no longer those it was loaded from, say). An
    // empty picture, or an empty size, gives a null image. Once `stop` is asked for, the
    // drawing ends early with no useful result.
    Result<QImage> render(const QSize& size, std::stop_token stop = {}) const;
    // The file it was loaded from, as it was then; invalid for an empty picture.
    const FileIdentity& file() const { return m_file; }
    // The bytes it was loaded from; invalid for an empty picture.
    const FileDigest& digest() const;
    // The path text it was loaded from.
    const QString& path() const { return m_path; }

private:
    friend Result<Picture> loadPicture(const QString& path);
    friend Result<Picture> loadPictureToDraw(const QString& path);
    static Result<Picture> load(const QString& path, bool keepBytes);

    std::shared_ptr<const Source> m_source;
    std::shared_ptr<const LoadedFile> m_bytes;
    FileIdentity m_file;
    QString m_path;  // for what a rendering says
};

// What each format's picture is: its own size, and a drawing at any size.
class Picture::Source {
public:
    virtual ~Source() = default;
    virtual QSize size() const = 0;
    // Whether drawing reads the file's bytes again; a metafile is drawn from what its load
    // kept.
    virtual bool drawsFromBytes() const { return true; }
    // Draws the picture from `bytes`, the file's bytes as the load read them (none when
    // drawsFromBytes() is false). Never called with an empty size.
    virtual Result<QImage> render(QIODevice& bytes, const QSize& size) const = 0;

protected:
    // A decoded raster made ready to draw: converted to a 32-bit format and resampled to
    // exactly `size`. Null when there is not the memory for it.
    static QImage stretched(QImage image, const QSize& size);
    // A picture decoded whole (`decoded`, null when the decoding failed) drawn at `size`, or
    // why not: damaged where its `stored` size could be had, else short of memory.
    static Result<QImage> drawn(QImage decoded, const QSize& stored, const QSize& size, const QString& path);
};

// A format's loaded picture, shared by the copies of the Picture made from it.
using PictureSource = std::shared_ptr<const Picture::Source>;

// Path text in, picture out. An empty path gives an empty picture; a path that names no
// readable BMP, GIF, JPEG or WMF picture gives the reason, a sentence that names the file
// and says what went wrong.
Result<Picture> loadPicture(const QString& path);
// loadPicture for a picture loaded only to be drawn at once (a rendering made ahead): the
// file is read once, whole, and its checks, its digest and its drawing all take those bytes,
// so that drawing reads and digests nothing again. A file too large for the memory there is
// loaded as loadPicture loads it.
Result<Picture> loadPictureToDraw(const QString& path);

} // namespace Glimmerwick

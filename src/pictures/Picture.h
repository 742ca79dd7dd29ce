#pragma once

#include "pictures/FileIdentity.h"
#include "pictures/Result.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace Glimmerwick {

// A picture made by loadPicture: empty, or a BMP, GIF, JPEG or WMF picture that can be
// drawn at any size. Copies share the loaded data.
class Picture {
public:
    class Source;

    Picture();
    explicit Picture(std::shared_ptr<const Source> source);

    bool isNull() const { return !m_source; }
    // The picture's own size in pixels; empty for an empty picture.
    QSize size() const;
    // The picture stretched to exactly `size`, without keeping its proportions, or why it
    // cannot be drawn now (its file can no longer be read, say). An empty picture, or an
    // empty size, gives a null image.
    Result<QImage> render(const QSize& size) const;
    // The file it was loaded from, as it was then; invalid for an empty picture.
    const FileIdentity& file() const { return m_file; }

private:
    friend Result<Picture> loadPicture(const QString& path);

    std::shared_ptr<const Source> m_source;
    FileIdentity m_file;
    QString m_path;  // for what a rendering says
};

// What each format's picture is: its own size, and a drawing at any size.
class Picture::Source {
public:
    virtual ~Source() = default;
    virtual QSize size() const = 0;
    // Never called with an empty size.
    virtual Result<QImage> render(const QSize& size) const = 0;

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

} // namespace Glimmerwick

#pragma once

#include "platform/FileIdentity.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace Glimmerwick {

// A picture made by LoadPicture: empty, or a BMP, GIF, JPEG or WMF picture that can be
// drawn at any size. Copies share the loaded data.
class Picture {
public:
    class Source;

    Picture();
    explicit Picture(std::shared_ptr<const Source> source);

    bool isNull() const { return !m_source; }
    // The picture's own size in pixels; empty for an empty picture.
    QSize size() const;
    // The picture stretched to exactly `size`, without keeping its proportions; null when the
    // file can no longer be read.
    QImage render(const QSize& size) const;
    // The file it was loaded from, as it was then; invalid for an empty picture.
    const FileIdentity& file() const { return m_file; }

private:
    friend Picture LoadPicture(const QString& path);

    std::shared_ptr<const Source> m_source;
    FileIdentity m_file;
};

class Picture::Source {
public:
    virtual ~Source() = default;
    virtual QSize size() const = 0;
    virtual QImage render(const QSize& size) const = 0;
};

// Path text in, picture out. An empty path gives an empty picture; a path that names no
// readable BMP, GIF, JPEG or WMF picture raises a RuntimeError that names the file and
// says what went wrong.
Picture LoadPicture(const QString& path);

} // namespace Glimmerwick

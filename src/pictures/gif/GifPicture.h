#pragma once

#include "pictures/Picture.h"

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

namespace Glimmerwick {

// A GIF picture, its first frame: decoded whole by Qt's reader at each rendering from the
// bytes its load read, then resampled. Nothing but the rendering is kept.
class GifPicture final : public Picture::Source {
public:
    static bool recognises(const QByteArray& head);
    // Checks the size it claims, then walks its blocks and the codes of its first frame
    // without making a single pixel: what is refused is what Qt's reader cannot read.
    static Result<PictureSource> load(QIODevice& bytes, const QString& path);

    // Whether Qt's reader reads a first frame from `device`, taken from its start, and its
    // blocks run to the frame's end: a frame cut short is refused although the reader would
    // draw the part it has.
    static bool firstFrameReads(QIODevice& device);

    QSize size() const override { return m_size; }
    Result<QImage> render(QIODevice& bytes, const QSize& size) const override;

private:
    GifPicture(QString path, QSize size);

    QString m_path;
    QSize m_size;
};

} // namespace Glimmerwick

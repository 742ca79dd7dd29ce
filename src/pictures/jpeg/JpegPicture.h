#pragma once

#include "pictures/Picture.h"

#include <QByteArray>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

class QFile;

namespace Glimmerwick {

// A JPEG photo: read again at each rendering, decoded by libjpeg straight at the smallest
// of its scaled sizes that is not below the one shown, then turned upright and resampled. A
// file that has changed since it was loaded is held to the same limits by the decoder.
class JpegPicture final : public Picture::Source {
public:
    static bool recognises(const QByteArray& head);
    // Walks the file's markers, decoding nothing, and refuses what is damaged, cut short or
    // past the limits of size, scans and memory.
    static Result<PictureSource> load(QFile& file, const QString& path);

    QSize size() const override;
    Result<QImage> render(const QSize& size) const override;

private:
    JpegPicture(QString path, QSize stored, QImageIOHandler::Transformations transformation);

    QString m_path;
    QSize m_stored;
    QImageIOHandler::Transformations m_transformation;
};

} // namespace Glimmerwick

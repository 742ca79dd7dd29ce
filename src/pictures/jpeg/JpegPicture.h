#pragma once

#include "pictures/Picture.h"

#include <QByteArray>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

class QIODevice;

namespace Glimmerwick {

// A JPEG photo: decoded at each rendering from the bytes its load read, by libjpeg straight
// at the smallest of its scaled sizes that is not below the one shown, then turned upright
// and resampled.
class JpegPicture final : public Picture::Source {
public:
    static bool recognises(const QByteArray& head);
    // Walks the file's markers, decoding nothing, and refuses what is damaged, cut short or
    // past the limits of size, scans and memory.
    static Result<PictureSource> load(QIODevice& bytes, const QString& path);

    QSize size() const override;
    Result<QImage> render(QIODevice& bytes, const QSize& size) const override;

private:
    JpegPicture(QString path, QSize stored, QImageIOHandler::Transformations transformation);

    QString m_path;
    QSize m_stored;
    QImageIOHandler::Transformations m_transformation;
};

} // namespace Glimmerwick

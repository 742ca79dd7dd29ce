#pragma once

#include "pictures/Picture.h"

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

namespace Glimmerwick {

// A BMP picture: decoded at each rendering from the bytes its load read, by the program's
// own decoder, then resampled. Nothing but the rendering is kept.
class BmpPicture final : public Picture::Source {
public:
    static bool recognises(const QByteArray& head);
    // Checks the headers, the size and that the file holds all its pixel data, without
    // decoding it.
    static Result<PictureSource> load(QIODevice& bytes, const QString& path);

    QSize size() const override { return m_size; }
    Result<QImage> render(QIODevice& bytes, const QSize& size) const override;

private:
    BmpPicture(QString path, QSize size);

    QString m_path;
    QSize m_size;
};

} // namespace Glimmerwick

/*
 * Checks a BMP at load and decodes it afresh at each render, both times through a new BmpDecoder
 * on the device passed in; only the path and size are kept in between.
 */
#include "pictures/bmp/BmpPicture.h"

#include "pictures/bmp/BmpDecoder.h"
#include "pictures/PictureFile.h"

#include <QIODevice>

namespace Glimmerwick {

BmpPicture::BmpPicture(QString path, QSize size)
    : m_path(std::move(path)), m_size(size)
{
}

bool BmpPicture::recognises(const QByteArray& head)
{
    return head.startsWith("BM");
}

Result<PictureSource> BmpPicture::load(QIODevice& bytes, const QString& path)
{
    const BmpDecoder bmp(bytes);
    if (!bmp.isValid())
        return failed(PictureFile::damaged(path));
    // Widened before multiplying, as two int sides can overflow. It comes before isComplete(),
    // which may read run-length data whole.
    if (qint64(bmp.size().width()) * bmp.size().height() > PictureFile::MaxDecodedPixels)
        return failed(PictureFile::tooLarge(path, bmp.size()));
    if (!bmp.isComplete())
        return failed(PictureFile::damaged(path));
    return PictureSource(new BmpPicture(path, bmp.size()));
}

Result<QImage> BmpPicture::render(QIODevice& bytes, const QSize& size) const
{
    const BmpDecoder bmp(bytes);
    if (!bmp.isValid() || bmp.size() != m_size)
        return failed(PictureFile::changed(m_path));
    return drawn(bmp.decode(), m_size, size, m_path);
}

} // namespace Glimmerwick

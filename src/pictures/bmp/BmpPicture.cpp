#include "pictures/bmp/BmpPicture.h"

#include "pictures/bmp/BmpDecoder.h"
#include "pictures/PictureFile.h"

namespace Glimmerwick {

BmpPicture::BmpPicture(QString path, QSize size)
    : m_path(std::move(path)), m_size(size)
{
}

bool BmpPicture::recognises(const QByteArray& head)
{
    return head.startsWith("BM");
}

Result<PictureSource> BmpPicture::load(QFile& file, const QString& path)
{
    const BmpDecoder bmp(file);
    if (!bmp.isValid())
        return failed(PictureFile::damaged(path));
    if (qint64(bmp.size().width()) * bmp.size().height() > PictureFile::MaxDecodedPixels)
        return failed(PictureFile::tooLarge(path, bmp.size()));
    if (!bmp.isComplete())
        return failed(PictureFile::damaged(path));
    return PictureSource(new BmpPicture(path, bmp.size()));
}

Result<QImage> BmpPicture::render(const QSize& size) const
{
    Result<std::unique_ptr<QFile>> file = PictureFile::open(m_path);
    if (!file)
        return file.failure();
    const BmpDecoder bmp(*file.value());
    if (!bmp.isValid() || bmp.size() != m_size)
        return failed(PictureFile::changed(m_path));
    return drawn(bmp.decode(), m_size, size, m_path);
}

} // namespace Glimmerwick

#include "platform/Picture.h"

#include "platform/RuntimeError.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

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

QImage Picture::render(const QSize& size) const
{
    if (!m_source || size.isEmpty())
        return QImage();
    return m_source->render(size);
}

namespace {

class RasterSource final : public Picture::Source {
public:
    explicit RasterSource(QImage image)
        : m_image(std::move(image))
    {
    }
    QSize size() const override { return m_image.size(); }
    QImage render(const QSize& size) const override
    {
        return m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

private:
    QImage m_image;
};

} // namespace

Picture LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return Picture();
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw RuntimeError(QStringLiteral("File not found: %1").arg(shown));
    if (!info.isFile())
        throw RuntimeError(QStringLiteral("%1 is not a file.").arg(shown));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw RuntimeError(QStringLiteral("%1 is not a BMP, GIF, JPEG or WMF picture.").arg(shown));
    return Picture(std::make_shared<RasterSource>(std::move(image)));
}

} // namespace Glimmerwick

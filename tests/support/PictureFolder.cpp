/*
 * Generates test pictures and raw files in a temporary folder and hands back their full paths,
 * ready for loading. Names are resolved against that folder, and a write that fails ends the
 * program through qFatal, so callers need not check for it.
 */
#include "support/PictureFolder.h"

#include <QDir>
#include <QFile>
#include <QPainter>

namespace Glimmerwick::Testing {

PictureFolder::PictureFolder()
{
    Q_ASSERT(m_dir.isValid());
}

// The given folder must exist already, since only the last part is created; the X's are replaced
// to make a unique name.
PictureFolder::PictureFolder(const QString& inside)
    : m_dir(inside + QStringLiteral("/pictures-XXXXXX"))
{
    if (!m_dir.isValid())
        qFatal("cannot make a folder in %s", qPrintable(inside));
}

QString PictureFolder::filePath(const QString& name) const
{
    return m_dir.filePath(name);
}

QString PictureFolder::writePicture(const QString& name, const QSize& size, const QColor& colour, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = filePath(name);
    if (!image.save(path, format))
        qFatal("could not write %s", qPrintable(path));
    return path;
}

QImage PictureFolder::quarters(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // The right and lower parts take what the halving leaves, so odd sizes are filled to the edge:
    // 5x3 gives w 2 and h 1, with 3 columns on the right and 2 rows below.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::white);
    return image;
}

QString PictureFolder::writeQuarters(const QString& name, const QSize& size, const char* format)
{
    const QString path = filePath(name);
    if (!quarters(size).save(path, format))
        qFatal("could not write %s", qPrintable(path));
    return path;
}

QString PictureFolder::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
    return path;
}

QString PictureFolder::makeFolder(const QString& name)
{
    QDir(m_dir.path()).mkpath(name);
    return filePath(name);
}

} // namespace Glimmerwick::Testing

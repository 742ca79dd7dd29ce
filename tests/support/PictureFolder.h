#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace Glimmerwick::Testing {

// A temporary folder of generated pictures and other files, removed with the object.
class PictureFolder {
public:
    PictureFolder();
    // One inside the given folder.
    explicit PictureFolder(const QString& inside);

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const;

    // Writes a picture of one colour; the format follows the name's ending unless given.
    QString writePicture(const QString& name, const QSize& size, const QColor& colour, const char* format = nullptr);
    // Writes a picture whose four quarters are red, green, blue and white (top-left,
    // top-right, bottom-left, bottom-right), so a shifted or cropped drawing shows.
    QString writeQuarters(const QString& name, const QSize& size, const char* format = nullptr);
    QString writeFile(const QString& name, const QByteArray& bytes);
    QString makeFolder(const QString& name);

    static QImage quarters(const QSize& size);

private:
    QTemporaryDir m_dir;
};

} // namespace Glimmerwick::Testing

#pragma once

#include "pictures/Result.h"

#include <QFile>
#include <QSize>
#include <QString>
#include <memory>

namespace Glimmerwick {

// Opening a picture file, and what the loader says about one. Every message names the file
// as the user knows it.
namespace PictureFile {

// BMP and GIF pictures are decoded whole before they are resampled.
constexpr qint64 MaxDecodedPixels = 30LL * 1024 * 1024;

// Opens the path text for reading only when it names a regular file; a pipe, a device or a
// socket is refused before it is opened, so nothing can block waiting for data.
Result<std::unique_ptr<QFile>> open(const QString& path);

QString shownName(const QString& path);

QString damaged(const QString& path);
QString tooLarge(const QString& path);
QString tooLarge(const QString& path, const QSize& size);
QString tooComplex(const QString& path);
QString outOfMemory(const QString& path);
// For a rendering: the file is no longer the picture that was loaded.
QString changed(const QString& path);

// Whether `bytes` can be had from the system now: a block that is never touched costs
// address space only, and is given back at once.
bool memoryAvailable(qint64 bytes);

} // namespace PictureFile

} // namespace Glimmerwick

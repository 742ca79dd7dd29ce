#include "pictures/PictureFile.h"

#include "files/FileNames.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Glimmerwick::PictureFile {

namespace {

Failed<QString> fail(const QString& text, const QString& path)
{
    return failed(text.arg(shownName(path)));
}

// The path as the file system reads it: runs of separators count as one, so the doubled
// separator that a root folder's path gives ("//photo.jpg") names the same file.
QString fileSystemPath(const QString& path)
{
    static const QRegularExpression runs(QStringLiteral("/{2,}"));
    QString cleaned = path;
    cleaned.replace(runs, QStringLiteral("/"));
    return cleaned;
}

// A QFile over a descriptor that the program closes itself. Qt is not built for the race
// checker, so a descriptor closed inside QFile is closed out of its sight, and a number the
// system hands out again would look shared between the threads that opened it.
class DescriptorFile final : public QFile {
public:
    explicit DescriptorFile(int fd) : m_fd(fd) {}
    ~DescriptorFile() override
    {
        QFile::close();
        ::close(m_fd);
    }

private:
    int m_fd;
};

const QString NotOrdinary = QStringLiteral("%1 is not an ordinary file (it is a device, pipe or socket), so it holds no picture.");

} // namespace

Result<std::unique_ptr<QFile>> open(const QString& path)
{
    const QByteArray name = encodeFileName(fileSystemPath(path));
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        if (errno == EACCES)
            return fail(QStringLiteral("The file %1 cannot be read: permission denied."), path);
        if (errno == ENAMETOOLONG)
            return fail(QStringLiteral("The file name %1 is too long."), path);
        if (errno == ELOOP)
            return fail(QStringLiteral("The file %1 cannot be read: its symbolic links form a loop."), path);
        return fail(QStringLiteral("The file %1 was not found."), path);
    }
    if (S_ISDIR(status.st_mode))
        return fail(QStringLiteral("%1 is a folder, not a picture file."), path);
    if (!S_ISREG(status.st_mode))
        return fail(NotOrdinary, path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return fail(QStringLiteral("The file %1 cannot be read: permission denied."), path);
        return fail(QStringLiteral("The file %1 cannot be read."), path);
    }
    // The name may have been swapped for something else between the two looks.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(NotOrdinary, path);
    }
    std::unique_ptr<QFile> file = std::make_unique<DescriptorFile>(fd);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return fail(QStringLiteral("The file %1 cannot be read."), path);
    return file;
}

QString shownName(const QString& path)
{
    return QDir::toNativeSeparators(displayFileName(path));
}

QString damaged(const QString& path)
{
    return QStringLiteral("The picture %1 is damaged or incomplete.").arg(shownName(path));
}

QString tooLarge(const QString& path)
{
    return QStringLiteral("The picture %1 is too large to show.").arg(shownName(path));
}

QString tooLarge(const QString& path, const QSize& size)
{
    return QStringLiteral("The picture %1 is too large to show (%2 x %3 pixels).")
        .arg(shownName(path), QString::number(size.width()), QString::number(size.height()));
}

QString tooComplex(const QString& path)
{
    return QStringLiteral("The picture %1 is too complex to show.").arg(shownName(path));
}

QString outOfMemory(const QString& path)
{
    return QStringLiteral("There is not enough memory to show the picture %1.").arg(shownName(path));
}

QString changed(const QString& path)
{
    return QStringLiteral("The picture %1 has changed since it was loaded.").arg(shownName(path));
}

bool memoryAvailable(qint64 bytes)
{
    void* block = std::malloc(size_t(bytes));
    std::free(block);
    return block != nullptr;
}

} // namespace Glimmerwick::PictureFile

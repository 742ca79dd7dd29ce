/*
 * Changes a picture's file on disk in one chosen way and tells what its next load must show.
 * changeFile records the file's status first; when it puts in another picture, it carries the old
 * modification time over and then confirms that size and time are as before. A test can ask
 * changeApplies whether a change works for the current user, and expectedAfter for the result.
 */
#include "support/FileChanges.h"

#include "support/PictureFolder.h"

#include <QByteArray>
#include <QFileInfo>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Glimmerwick::Testing {

namespace {

struct stat statusOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        qFatal("cannot look at %s", qPrintable(path));
    return status;
}

void setModified(const QString& path, const timespec& when)
{
    // The first entry is the access time, the second the modification time; both get the same
    // value.
    const timespec times[2] = {when, when};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        qFatal("cannot set the times of %s", qPrintable(path));
}

} // namespace

void changeFile(PictureFolder& folder, const QString& name, FileChange change, const QSize& size, const QColor& colour)
{
    const QString path = folder.filePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    const struct stat before = statusOf(path);
    switch (change) {
    case FileChange::Unchanged:
        return;
    case FileChange::Rewritten:
        folder.writePicture(name, size, colour);
        // The same inode proves the bytes went into the existing file; a new inode would make this
        // the Replaced case.
        if (statusOf(path).st_ino != before.st_ino)
            qFatal("%s was not rewritten in place", qPrintable(path));
        setModified(path, before.st_mtim);
        break;
    case FileChange::Replaced: {
        const QString other = QStringLiteral(".new-") + name;
        folder.writePicture(other, size, colour, QFileInfo(name).suffix().toLatin1().constData());
        // Set before the rename, so the new file never appears under the old name with a newer
        // time.
        setModified(folder.filePath(other), before.st_mtim);
        if (::rename(QFile::encodeName(folder.filePath(other)).constData(), encoded.constData()) != 0)
            qFatal("cannot rename over %s", qPrintable(path));
        break;
    }
    case FileChange::Touched:
        // A null pointer for the times means now, for access and modification alike.
        if (::utimensat(AT_FDCWD, encoded.constData(), nullptr, 0) != 0)
            qFatal("cannot touch %s", qPrintable(path));
        return;
    case FileChange::Removed:
        QFile::remove(path);
        return;
    case FileChange::MadeFolder:
        QFile::remove(path);
        folder.makeFolder(name);
        return;
    case FileChange::MadeFifo:
        QFile::remove(path);
        if (::mkfifo(encoded.constData(), 0644) != 0)
            qFatal("cannot make a FIFO at %s", qPrintable(path));
        return;
    case FileChange::MadeUnreadable:
        ::chmod(encoded.constData(), 0);
        return;
    }
    // Only Rewritten and Replaced get here; the others return earlier. A compressed picture in
    // another colour may take a different number of bytes, and the run then stops here.
    const struct stat after = statusOf(path);
    if (after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec
        || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        qFatal("%s changed its size or modification time", qPrintable(path));
}

Expected expectedAfter(FileChange change)
{
    switch (change) {
    case FileChange::Rewritten:
    case FileChange::Replaced:
        return Expected::NewPicture;
    case FileChange::Unchanged:
    case FileChange::Touched:
        return Expected::SamePicture;
    case FileChange::Removed:
    case FileChange::MadeFolder:
    case FileChange::MadeFifo:
    case FileChange::MadeUnreadable:
        break;
    }
    return Expected::Black;
}

bool changeApplies(FileChange change)
{
    return change != FileChange::MadeUnreadable || ::geteuid() != 0;
}

} // namespace Glimmerwick::Testing

/*
 * Takes a regular file's identity from its stat record: device, inode, size, and the modification
 * and change times to the nanosecond. An empty path, a failed stat or anything but a regular file
 * gives a default-constructed identity. Symbolic links are followed, so a link's path gives the
 * identity of its target.
 */
#include "platform/FileIdentity.h"

#include "platform/FileNames.h"

#include <sys/stat.h>

namespace Glimmerwick {

FileIdentity FileIdentity::of(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return {};
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedSeconds = status.st_mtim.tv_sec;
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    identity.changedSeconds = status.st_ctim.tv_sec;
    identity.changedNanoseconds = status.st_ctim.tv_nsec;
    return identity;
}

FileIdentity FileIdentity::ofDescriptor(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? of(status) : FileIdentity();
}

FileIdentity FileIdentity::ofPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    struct stat status {};
    // The system reads runs of separators as one, as the picture loader does.
    return ::stat(encodeFileName(path).constData(), &status) == 0 ? of(status) : FileIdentity();
}

} // namespace Glimmerwick

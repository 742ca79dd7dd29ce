#include "pictures/FileIdentity.h"

#include "files/FileNames.h"

#include <sys/stat.h>
#include <time.h>

namespace Glimmerwick {

namespace {

// File times come from this clock; read before the look, so a change stamped in the same
// tick is not taken as settled.
timespec tick()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Times in whole seconds come from a file system that keeps no finer ones (ext4 with small
// inodes, FAT, many network file systems); FAT's are even coarser, two seconds.
constexpr long CoarseTick = 2;

FileIdentity identity(const struct stat& status, const timespec& lookedAt)
{
    FileIdentity file = FileIdentity::of(status);
    const bool wholeSeconds = status.st_ctim.tv_nsec == 0 && status.st_mtim.tv_nsec == 0;
    if (wholeSeconds)
        file.settled = file.isValid() && status.st_ctim.tv_sec + CoarseTick < lookedAt.tv_sec;
    else
        file.settled = file.isValid()
            && (status.st_ctim.tv_sec < lookedAt.tv_sec
                || (status.st_ctim.tv_sec == lookedAt.tv_sec && status.st_ctim.tv_nsec < lookedAt.tv_nsec));
    return file;
}

} // namespace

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
    const timespec now = tick();
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? identity(status, now) : FileIdentity();
}

FileIdentity FileIdentity::ofPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    const timespec now = tick();
    struct stat status {};
    // The system reads runs of separators as one, as the picture loader does.
    return ::stat(encodeFileName(path).constData(), &status) == 0 ? identity(status, now) : FileIdentity();
}

} // namespace Glimmerwick

#pragma once

#include <QString>
#include <sys/types.h>

struct stat;

namespace Glimmerwick {

// Which file a name led to, and as it was: equal identities mean the same file, unchanged.
// Any write, rename, link, chmod or touch moves the change time, which no one can set back.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    long changedSeconds = 0;
    long changedNanoseconds = 0;
    // Changed before the clock tick in which it was looked at, so that any later change
    // shows in its change time; a file changed within that tick may change again unseen. On
    // a file system that keeps whole seconds the tick is taken as two seconds.
    bool settled = false;

    // An invalid identity matches nothing, itself included.
    bool isValid() const { return size >= 0; }
    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.isValid() && b.isValid() && a.device == b.device && a.inode == b.inode && a.size == b.size
            && a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds
            && a.changedSeconds == b.changedSeconds && a.changedNanoseconds == b.changedNanoseconds;
    }

    static FileIdentity of(const struct stat& status);
    // The open file's identity; invalid when it cannot be looked at.
    static FileIdentity ofDescriptor(int fd);
    // The regular file that path text names now; invalid for anything else or nothing.
    static FileIdentity ofPath(const QString& path);
};

} // namespace Glimmerwick

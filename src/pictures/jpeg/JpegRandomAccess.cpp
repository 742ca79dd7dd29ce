/*
 * Reads a file or a memory buffer at given offsets without moving the device's position, so that
 * several readers need not share one.
 */
#include "pictures/jpeg/JpegRandomAccess.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace Glimmerwick::Jpeg {

qint64 RandomAccess::read(qint64 offset, char* into, qint64 count) const
{
    if (bytes) {
        // Reading past the end gives 0, as pread does for a file.
        if (offset < 0 || offset >= size)
            return 0;
        count = qMin(count, size - offset);
        std::memcpy(into, bytes + offset, size_t(count));
        return count;
    }
    for (;;) {
        const ssize_t got = ::pread(descriptor, into, size_t(count), off_t(offset));
        // Only an interrupted call is repeated; callers must handle -1 and short counts.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

RandomAccess randomAccessTo(QIODevice& device)
{
    RandomAccess access;
    if (device.isSequential())
        return access;
    if (const auto* file = qobject_cast<QFileDevice*>(&device)) {
        access.descriptor = file->handle();
    } else if (const auto* buffer = qobject_cast<QBuffer*>(&device)) {
        // Points into the buffer's own bytes, which must stay unchanged while this is used.
        access.bytes = buffer->data().constData();
        access.size = buffer->data().size();
    }
    return access;
}

} // namespace Glimmerwick::Jpeg

#pragma once

#include <QtGlobal>

class QIODevice;

namespace Glimmerwick::Jpeg {

// The file's bytes at any offset, for any thread: the descriptor of the open file, or the
// bytes of a buffer in memory. Neither when the device is something else.
struct RandomAccess {
    int descriptor = -1;
    const char* bytes = nullptr;
    qint64 size = 0;

    bool usable() const { return descriptor >= 0 || bytes; }
    // Up to `count` bytes from `offset` on; 0 at the end, -1 when the file cannot be read.
    qint64 read(qint64 offset, char* into, qint64 count) const;
};

RandomAccess randomAccessTo(QIODevice& device);

} // namespace Glimmerwick::Jpeg

#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace Glimmerwick {

// What a file's bytes were: their number and a 128-bit hash of them (XXH3). Equal digests
// mean the same bytes, whatever the file's name, times or file system.
struct FileDigest {
    qint64 size = -1;
    quint64 high = 0;
    quint64 low = 0;

    // An invalid digest matches nothing, itself included.
    bool isValid() const { return size >= 0; }
    friend bool operator==(const FileDigest& a, const FileDigest& b)
    {
        return a.isValid() && b.isValid() && a.size == b.size && a.high == b.high && a.low == b.low;
    }

    static FileDigest of(QByteArrayView bytes);
    // Of every byte of the open file, read from its start to its end through a small buffer;
    // invalid when it cannot be read.
    static FileDigest ofDescriptor(int descriptor);
};

} // namespace Glimmerwick

#pragma once

#include <QByteArray>

namespace Glimmerwick::Testing {

// Appends a value in the little-endian byte order of BMP and WMF files.
inline void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

inline void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

} // namespace Glimmerwick::Testing

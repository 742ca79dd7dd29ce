#pragma once

// A metafile record as the player reads it: its function number and its parameter words.

#include "pictures/metafile/MetafileDrawing.h"
#include "pictures/metafile/MetafileFunction.h"

#include <QByteArray>
#include <QtGlobal>

namespace Glimmerwick::Wmf {

constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
              MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
constexpr int TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24;
constexpr int ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004, ETO_GLYPH_INDEX = 0x0010, ETO_PDY = 0x2000;
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_PATTERN = 3, BS_DIBPATTERN = 5;
constexpr quint32 BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062, PATCOPY = 0x00F00021, DSTCOPY = 0x00AA0029;

// The parameter words of the record being played; a word past the record reads as 0.
class Record {
public:
    Record(const QByteArray& bytes, qsizetype params, qsizetype count) : m_bytes(bytes), m_params(params), m_count(count) {}

    qsizetype count() const { return m_count; }
    bool needs(qsizetype words) const { return m_count >= words; }

    quint16 word(qsizetype i) const
    {
        if (i >= m_count)
            return 0;
        const qsizetype at = m_params + 2 * i;
        return quint16(quint8(m_bytes.at(at)) | quint8(m_bytes.at(at + 1)) << 8);
    }
    int s16(qsizetype i) const { return qint16(word(i)); }
    quint32 dword(qsizetype i) const { return quint32(word(i)) | quint32(word(i + 1)) << 16; }
    Colour colour(qsizetype i) const { return Colour{quint8(word(i)), quint8(word(i) >> 8), quint8(word(i + 1))}; }
    QByteArray bytesAt(qsizetype word, qsizetype length) const { return m_bytes.mid(m_params + 2 * word, length); }
    // Where parameter word `word` starts in the file.
    const char* data(qsizetype word) const { return m_bytes.constData() + m_params + 2 * word; }

private:
    const QByteArray& m_bytes;
    qsizetype m_params = 0, m_count = 0;
};

} // namespace Glimmerwick::Wmf

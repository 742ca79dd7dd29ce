#pragma once

// A metafile record as the player reads it: its function number and its parameter words.

#include "pictures/metafile/MetafileDrawing.h"

#include <QByteArray>
#include <QtGlobal>

namespace Glimmerwick::Wmf {

enum Function : quint16 {
    End = 0x0000,
    SaveDC = 0x001E,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetPolyFillMode = 0x0106,
    RestoreDC = 0x0127,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextCharExtra = 0x0108,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    CreatePen = 0x02FA,
    CreateFont = 0x02FB,
    CreateBrush = 0x02FC,
    Polygon = 0x0324,
    PolyLine = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    FrameRegion = 0x0429,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    PaintRegion = 0x012B,
    PatBlt = 0x061D,
    RoundRect = 0x061C,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    StretchDib = 0x0F43,
};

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

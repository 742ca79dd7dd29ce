/*
 * Recognises a metafile by its first bytes and checks a whole file before it is played.
 * scanMetafile() finds the plain header, behind the placeable one if there is one, then walks the
 * records once, checking their sizes and adding up what they ask for against the budget. The
 * result becomes Fine only at the very end; a damaged file returns earlier with the result it
 * started with, so the other fields count only after Fine.
 */
#include "pictures/metafile/MetafileScanner.h"

#include "pictures/metafile/MetafileFunction.h"

#include <QtEndian>

#include <algorithm>
#include <set>

namespace Glimmerwick::Wmf {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr int PlaceableHeaderSize = 22;
constexpr int MetaHeaderSize = 18;

// Reads without a bounds check, so callers must have made sure that two bytes lie at the offset.
quint16 word(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 dword(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

bool plainHeaderAt(const QByteArray& b, qsizetype at)
{
    if (b.size() < at + MetaHeaderSize)
        return false;
    const quint16 type = word(b, at), headerWords = word(b, at + 2), version = word(b, at + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

} // namespace

bool looksLikeMetafile(const QByteArray& head)
{
    if (head.size() >= 4 && dword(head, 0) == PlaceableKey)
        return true;
    return plainHeaderAt(head, 0);
}

Scan scanMetafile(const QByteArray& bytes, const Budget& budget)
{
    Scan scan;
    const bool placeable = bytes.size() >= 4 && dword(bytes, 0) == PlaceableKey;
    const qsizetype headerAt = placeable ? PlaceableHeaderSize : 0;
    // Also covers the reads of the placeable header below, since 22 + 18 bytes must be there for
    // it to pass.
    if (!plainHeaderAt(bytes, headerAt))
        return scan;
    scan.placeable = placeable;
    if (placeable) {
        const int left = qint16(word(bytes, 6)), top = qint16(word(bytes, 8));
        const int right = qint16(word(bytes, 10)), bottom = qint16(word(bytes, 12));
        scan.unitsPerInch = word(bytes, 14);
        if (scan.unitsPerInch == 0 || left == right || top == bottom)
            return scan;
        // The corners may come in either order: left 1000 and right 200 give a frame from 200 with
        // a width of 800.
        scan.frame = QRect(QPoint(std::min(left, right), std::min(top, bottom)), QSize(std::abs(right - left), std::abs(bottom - top)));
    }

    // Each record must lie inside the file and the last must be the end record. What each
    // asks for is added up on the way, so that a file past its budget is refused before
    // anything is spent on playing it.
    auto tooComplex = [&scan] {
        scan.result = Scan::Result::TooComplex;
        return scan;
    };
    qsizetype at = headerAt + MetaHeaderSize;
    bool ended = false;
    std::int64_t records = 0, textCharacters = 0;
    int depth = 0;
    // The object table, by its free slots.
    const int objects = word(bytes, headerAt + 10);
    std::set<int> freeSlots;
    for (int i = 0; i < objects; ++i)
        freeSlots.insert(freeSlots.end(), i);
    std::int64_t objectSearch = 0, clipChanges = 0;
    while (at + 6 <= bytes.size()) {
        const quint32 words = dword(bytes, at);
        const quint16 function = word(bytes, at + 4);
        // A size below 3 could not hold its own size and function, and 0 would keep the loop in
        // place. The product is taken in 64 bits so that a huge size cannot wrap round and pass.
        if (words < 3 || quint64(words) * 2 > quint64(bytes.size() - at))
            return scan;
        const qsizetype params = at + 6;
        const qsizetype count = qsizetype(words) - 3;  // parameter words
        auto param = [&](qsizetype i) { return i < count ? word(bytes, params + 2 * i) : quint16(0); };
        if (++records > budget.records)
            return tooComplex();
        std::int64_t points = 0;
        switch (function) {
        case LineTo:
            points = 1;
            break;
        case Polygon:
        case PolyLine:
            points = param(0);
            if (count < 1 + 2 * points)
                return scan;
            break;
        case PolyPolygon: {
            const qsizetype polygons = param(0);
            if (count < 1 + polygons)
                return scan;
            for (qsizetype i = 0; i < polygons; ++i)
                points += param(1 + i);
            // Each point takes two words after the polygon counts: two polygons of 3 and 4 points
            // need 1 + 2 + 14 = 17.
            if (count < 1 + polygons + 2 * points)
                return scan;
            break;
        }
        case TextOut:
        case ExtTextOut: {
            const int length = function == TextOut ? param(0) : param(2);
            if (length > budget.textLength)
                return tooComplex();
            textCharacters += length;
            break;
        }
        case SaveDC:
            if (++depth > budget.saveDepth)
                return tooComplex();
            break;
        case RestoreDC:
            depth = std::max(0, depth - 1);
            break;
        case CreateFont:
        case CreatePen:
        case CreateBrush:
        case CreatePalette:
        case CreatePatternBrush:
        case DibCreatePatternBrush:
        case CreateRegion:
            // Adds the number of taken slots a search from 0 would pass to reach the lowest free
            // one: with 0 to 2 taken it adds 3, and a full table costs its whole length.
            objectSearch += freeSlots.empty() ? objects : *freeSlots.begin();
            if (objectSearch > budget.objectSearch)
                return tooComplex();
            if (!freeSlots.empty())
                freeSlots.erase(freeSlots.begin());
            break;
        case DeleteObject:
            // Deleting a slot that is already free changes nothing, as the set holds it once.
            if (param(0) < objects)
                freeSlots.insert(param(0));
            break;
        case ExcludeClipRect:
        case IntersectClipRect:
        case OffsetClipRgn:
        case SelectClipRegion:
            if (++clipChanges > budget.clipChanges)
                return tooComplex();
            break;
        default:
            break;
        }
        if (points > budget.pointsPerRecord)
            return tooComplex();
        scan.points += points;
        if (scan.points > budget.points || textCharacters > budget.textCharacters)
            return tooComplex();
        // 10 records with 100 points and 50 characters cost 10 + 400 + 100 = 510.
        if (records + 4 * scan.points + 2 * textCharacters > budget.drawCost)
            return tooComplex();
        at += qsizetype(words) * 2;
        // The position has already moved past the end record, so recordsEnd takes it in and leaves
        // out the bytes behind it.
        if (function == End) {
            ended = true;
            break;
        }
    }
    if (!ended)
        return scan;

    scan.objects = objects;
    scan.recordsAt = headerAt + MetaHeaderSize;
    scan.recordsEnd = at;
    scan.result = Scan::Result::Fine;
    return scan;
}

} // namespace Glimmerwick::Wmf

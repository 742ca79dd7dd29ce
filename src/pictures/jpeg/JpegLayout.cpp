/*
 * Walks a JPEG's markers through one sliding buffer and gathers what is needed to judge the cost
 * of decoding it. The frame header gives the size and the blocks of each component, and each scan
 * header after it adds the blocks of the components it names. APP1 data met before the first scan
 * is collected and searched for the orientation at the end. Anything malformed, or a file that
 * ends before its end-of-image marker, gives an empty result.
 */
#include "pictures/jpeg/JpegLayout.h"

#include "pictures/jpeg/JpegBlocks.h"

#include <QByteArray>
#include <QIODevice>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace Glimmerwick {

namespace {

using Jpeg::Sampling;
using Jpeg::blocksOf;
using Jpeg::coefficientBytes;

// Values 5 to 8 each include the Rotate90 flag, which marks a picture whose width and height swap.
// 1, 0 and unknown values change nothing.
QImageIOHandler::Transformations fromExif(int orientation)
{
    switch (orientation) {
    case 2: return QImageIOHandler::TransformationMirror;
    case 3: return QImageIOHandler::TransformationRotate180;
    case 4: return QImageIOHandler::TransformationFlip;
    case 5: return QImageIOHandler::TransformationFlipAndRotate90;
    case 6: return QImageIOHandler::TransformationRotate90;
    case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

// The orientation tag (1 to 8) of the EXIF data in the APP1 segments before the first scan,
// read as Qt's reader reads it; 0 when there is none or it cannot be read.
int exifOrientation(const QByteArray& exif)
{
    // 14 bytes are the 6 of the identifier and the 8 of the TIFF header, so the header reads below
    // stay inside the data.
    if (!exif.startsWith(QByteArray("Exif\0\0", 6)) || exif.size() < 14)
        return 0;
    const char* tiff = exif.constData() + 6;
    const qint64 size = exif.size() - 6;
    bool little = false;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M'))
        return 0;
    // Neither reader checks bounds; each use must first make sure that its bytes lie within
    // `size`.
    auto u16 = [&](qint64 at) { return little ? qFromLittleEndian<quint16>(tiff + at) : qFromBigEndian<quint16>(tiff + at); };
    auto u32 = [&](qint64 at) { return little ? qFromLittleEndian<quint32>(tiff + at) : qFromBigEndian<quint32>(tiff + at); };
    if (u16(2) != 0x2A)
        return 0;
    qint64 pos = 8;
    qint64 offset = u32(4);
    // Only forward, and at most ten directories.
    for (int ifd = 0; ifd < 10; ++ifd) {
        // An offset behind `pos` could lead round in a circle. The second test leaves room for the
        // entry count.
        if (offset < pos || offset + 2 > size)
            return 0;
        pos = offset;
        int entries = u16(pos);
        pos += 2;
        for (; entries > 0; --entries, pos += 12) {
            if (pos + 12 > size)
                return 0;
            if (u16(pos) != 0x0112)
                continue;
            // An entry is a tag, a type, a count and a value, at bytes 0, 2, 4 and 8. A single
            // 16-bit value (type 3) sits in the first two bytes of its field in either byte order.
            const quint16 value = u16(pos + 8);
            if (u32(pos + 4) != 1 || u16(pos + 2) != 3 || value < 1 || value > 8)
                return 0;
            return value;
        }
        if (pos + 4 > size)
            return 0;
        offset = u32(pos);
        pos += 4;
        if (offset == 0)
            return 0;
    }
    return 0;
}

// The markers libjpeg reads; any other stops it with an error.
bool libjpegReads(quint8 marker)
{
    switch (marker) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC9: case 0xCA:  // frames it decodes
    case 0xC4: case 0xCC: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xFE:
        return true;
    default:
        return marker >= 0xE0 && marker <= 0xEF;
    }
}

bool isFrame(quint8 marker)
{
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

} // namespace

std::optional<JpegLayout> readJpegLayout(QIODevice& device)
{
    // Larger than any marker segment, so that a segment always fits.
    constexpr qsizetype Chunk = 256 * 1024;
    QByteArray storage(Chunk, Qt::Uninitialized);
    char* const buffer = storage.data();
    qsizetype pos = 0, end = 0;
    bool atEnd = false;
    // Makes at least `n` bytes available at `pos`; the unread bytes move to the front first.
    auto need = [&](qsizetype n) {
        // A short read only means another round; nothing or an error ends the file for good.
        // Moving the bytes makes earlier pointers into the buffer stale, so `segment` holds only
        // until the next call.
        while (end - pos < n && !atEnd) {
            std::memmove(buffer, buffer + pos, size_t(end - pos));
            end -= pos;
            pos = 0;
            const qint64 got = device.read(buffer + end, Chunk - end);
            if (got <= 0)
                atEnd = true;
            else
                end += got;
        }
        return end - pos >= n;
    };
    if (!need(2) || quint8(buffer[pos]) != 0xFF || quint8(buffer[pos + 1]) != 0xD8)
        return std::nullopt;
    pos += 2;

    JpegLayout layout;
    QVector<Sampling> components;
    QVector<qint64> blocks;
    bool progressive = false;
    QByteArray exif;
    for (;;) {
        // Like libjpeg, pass over anything up to the next marker: stray bytes, fill bytes,
        // and 0xFF 0x00 pairs.
        if (!need(2))
            return std::nullopt;
        // Going one byte at a time finds the marker after fill bytes: in FF FF C4 the first FF is
        // passed over and FF C4 is read.
        if (quint8(buffer[pos]) != 0xFF || quint8(buffer[pos + 1]) == 0xFF || buffer[pos + 1] == 0) {
            ++pos;
            continue;
        }
        const quint8 marker = quint8(buffer[pos + 1]);
        pos += 2;
        if (marker == 0xD9)
            break;
        // These markers stand alone, with no length after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (!libjpegReads(marker))
            return std::nullopt;
        if (!need(2))
            return std::nullopt;
        // The length counts its own two bytes, so less than 2 is malformed.
        const quint16 length = qFromBigEndian<quint16>(buffer + pos);
        if (length < 2 || !need(length))
            return std::nullopt;
        const uchar* segment = reinterpret_cast<const uchar*>(buffer + pos + 2);
        const int bytes = length - 2;
        pos += length;
        if (isFrame(marker)) {
            // A second frame is refused, and the six fixed bytes must be there before they are
            // read.
            if (!components.isEmpty() || bytes < 6)
                return std::nullopt;
            const int height = qFromBigEndian<quint16>(segment + 1);
            const int width = qFromBigEndian<quint16>(segment + 3);
            const int count = segment[5];
            if (width == 0 || height == 0 || count == 0 || count > MAX_COMPONENTS || bytes != 6 + 3 * count)
                return std::nullopt;
            for (int i = 0; i < count; ++i) {
                const Sampling s{segment[6 + 3 * i], segment[7 + 3 * i] >> 4, segment[7 + 3 * i] & 15};
                // Factors share a byte, 0x21 being 2 across and 1 down. A zero would make blocksOf
                // divide by zero.
                if (s.h < 1 || s.h > 4 || s.v < 1 || s.v > 4)
                    return std::nullopt;
                components.append(s);
            }
            layout.stored = QSize(width, height);
            progressive = marker == 0xC2 || marker == 0xCA;
            blocks = blocksOf(width, height, components);
            continue;
        }
        // Several segments are joined, and exifOrientation looks for the identifier only at the
        // start of the whole.
        if (marker == 0xE1 && layout.scans == 0)
            exif.append(reinterpret_cast<const char*>(segment), bytes);
        if (marker != 0xDA)
            continue;
        if (components.isEmpty() || bytes < 1 || bytes < 1 + 2 * segment[0])
            return std::nullopt;
        ++layout.scans;
        for (int i = 0; i < segment[0]; ++i) {
            const auto c = std::find_if(components.cbegin(), components.cend(), [&](const Sampling& s) { return s.id == segment[1 + 2 * i]; });
            if (c == components.cend())
                return std::nullopt;
            // `blocks` has the order of `components`. A 16 x 16 picture at 4:2:0 has 4, 1 and 1
            // blocks: a scan of all three adds 6, and five more of luma alone bring the total to
            // 26.
            layout.blockReads += blocks[c - components.cbegin()];
        }
        // Entropy-coded data: runs until a marker other than a stuffed zero or a restart.
        for (;;) {
            if (!need(2))
                return std::nullopt;
            // The last byte is left out of the search so that the byte after a found 0xFF is
            // always in the buffer.
            const void* ff = std::memchr(buffer + pos, 0xFF, size_t(end - pos - 1));
            if (!ff) {
                // The last byte is kept, as it may be the 0xFF of a marker whose second byte is
                // not read yet.
                pos = end - 1;
                continue;
            }
            pos = static_cast<const char*>(ff) - buffer;
            const quint8 next = quint8(buffer[pos + 1]);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                // After FF FF only one byte is passed, since the second may begin a marker. At a
                // real marker `pos` stays on its 0xFF for the outer loop.
                pos += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
    if (layout.scans == 0)
        return std::nullopt;
    const int colours = components.size();
    if (colours != 1 && colours != 3 && colours != 4)
        return std::nullopt;
    // A progressive file needs the buffer even with a single scan. The 6 blocks of a 16 x 16
    // picture at 4:2:0 take 768 bytes.
    if (progressive || layout.scans > 1)
        layout.coefficientBytes = coefficientBytes(blocks);
    layout.transformation = fromExif(exifOrientation(exif));
    return layout;
}

} // namespace Glimmerwick

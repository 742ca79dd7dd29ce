/*
 * Turns a BMP file into a QImage in two stages. The constructor reads the headers, masks and
 * palette and settles the size, the coding and where the pixels start. isComplete() and decode()
 * work from those fields and seek the device themselves, so neither needs the other to have run.
 * Run-length data goes through one walker, runLength(), which only checks when given no image and
 * draws when given one. Other codings are read row by row in decodePlain(), after the same
 * plainRowsFit() test that isComplete() uses.
 */
#include "pictures/bmp/BmpDecoder.h"

#include <QIODevice>
#include <QtEndian>

#include <bit>
#include <limits>
#include <vector>

namespace Glimmerwick {

namespace {

constexpr qint64 FileHeader = 14;
// No header is longer; more is refused.
constexpr qint64 MaxHeader = 64 * 1024;
// Run-length data is read whole, up to this much: more than any picture the loader takes needs.
constexpr qint64 MaxCodeBytes = 256LL * 1024 * 1024;
// The alpha byte is full, so OR-ing this into a pixel makes it opaque.
constexpr QRgb Black = 0xFF000000;

// Compression values of the Windows headers; OS/2's own headers give 3 and 4 other meanings.
enum : quint32 { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitFields = 3, BiAlphaBitFields = 6 };
// Os2Huffman has the same value as BiBitFields, so readHeaders() must test for it, under os2,
// before it considers bit fields.
enum : quint32 { Os2Huffman = 3, Os2Rle24 = 4 };

} // namespace

// Fields of up to eight bits get a table, wider ones lose their low bits. Mask 0x7C00 gives shift
// 10 and top 31, and the value 16 widens to (16 * 255 + 15) / 31 = 132. Mask 0x3FF00000 is ten
// bits wide, so drop is 2 and 1023 becomes 255. A zero mask leaves the table at zero, and of()
// then gives 0.
void BmpDecoder::Channel::setMask(quint32 m)
{
    mask = m;
    shift = m ? std::countr_zero(m) : 0;
    const quint32 top = m >> shift;
    const int width = std::bit_width(top);
    drop = width > 8 ? width - 8 : 0;
    if (drop == 0 && top != 0)
        for (quint32 v = 0; v <= top; ++v)
            widened[v] = quint8((v * 255 + top / 2) / top);
}

BmpDecoder::BmpDecoder(QIODevice& file)
    : m_file(file), m_fileSize(file.size())
{
    // The headers, the masks after a short one, and the longest palette.
    const QByteArray start = read(0, FileHeader + 4);
    const qint64 headerSize = start.size() == FileHeader + 4 ? qFromLittleEndian<quint32>(start.constData() + FileHeader) : 0;
    // The length is tested first, so that a damaged one never sets the size of a read. A file too
    // short to hold the length gives 0 here and is refused by readHeaders().
    m_valid = headerSize <= MaxHeader && readHeaders(read(0, FileHeader + headerSize + 16 + 256 * 4));
}

// Gives fewer bytes than asked for at the end of the file, and none when the seek fails, so
// callers must check the size they get.
QByteArray BmpDecoder::read(qint64 from, qint64 length) const
{
    if (!m_file.seek(from))
        return QByteArray();
    return m_file.read(qMax<qint64>(0, qMin(length, m_fileSize - from)));
}

bool BmpDecoder::readHeaders(const QByteArray& head)
{
    const qint64 fileSize = m_fileSize;
    const qint64 headSize = head.size();
    const char* const bytes = head.constData();
    if (headSize < FileHeader + 12 || !head.startsWith("BM"))
        return false;
    auto u16 = [bytes](qint64 at) { return qFromLittleEndian<quint16>(bytes + at); };
    auto u32 = [bytes](qint64 at) { return qFromLittleEndian<quint32>(bytes + at); };
    const quint32 offset = u32(10);
    const quint32 headerSize = u32(14);
    // After this a 12-byte header means at least 26 bytes in head, and a longer one at least 30,
    // which covers the unchecked reads up to u16(28) below.
    if (headerSize < 12 || (headerSize > 12 && headerSize < 16) || FileHeader + qint64(headerSize) > headSize)
        return false;

    qint64 width = 0, height = 0;
    quint32 compression = BiRgb, coloursUsed = 0;
    // A header shorter than its full form reads as zero where it stops.
    auto field = [&](qint64 at) { return at + 4 <= qint64(headerSize) ? u32(FileHeader + at) : 0u; };
    if (headerSize == 12) {
        width = u16(18);
        height = u16(20);
        m_bits = u16(24);
    } else {
        width = qint32(u32(18));
        height = qint32(u32(22));
        m_bits = u16(28);
        // In a 16-byte header this field would end at 20, past the header, so the compression
        // reads as 0, which is BiRgb.
        compression = field(16);
        coloursUsed = field(32);
    }
    // The lowest qint32 has no positive counterpart that fits an int, so it cannot become a height
    // in m_size.
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return false;
    m_topDown = height < 0;
    m_size = QSize(int(width), int(qAbs(height)));

    // This decides only what compression 3 and 4 mean; 40, 52 and 56 are the Windows sizes in the
    // OS/2 range.
    const bool os2 = headerSize == 12 || (headerSize <= 64 && headerSize != 40 && headerSize != 52 && headerSize != 56);
    qint64 paletteStart = FileHeader + headerSize;
    if (os2 && compression == Os2Rle24)
        m_coding = Coding::Rle24;
    else if (os2 && compression == Os2Huffman)
        return false;
    else if (compression == BiRle8)
        m_coding = Coding::Rle8;
    else if (compression == BiRle4)
        m_coding = Coding::Rle4;
    else if (compression == BiBitFields || compression == BiAlphaBitFields) {
        m_coding = Coding::BitFields;
        // The masks follow a 40-byte header; longer headers hold them.
        qint64 masks = 40;
        if (headerSize < 52) {
            masks = headerSize;
            // Masks outside the header push the palette back: a 40-byte header with three masks
            // puts it at 14 + 40 + 12 = 66. The test that follows keeps the direct mask reads
            // inside head.
            paletteStart += compression == BiAlphaBitFields ? 16 : 12;
            if (paletteStart > headSize)
                return false;
        }
        auto mask = [&](int i) { return headerSize < 52 ? u32(FileHeader + masks + 4 * i) : field(masks + 4 * i); };
        m_red.setMask(mask(0));
        m_green.setMask(mask(1));
        m_blue.setMask(mask(2));
        // A mask left at zero means that there is no alpha, and the pixels are then made opaque.
        if (compression == BiAlphaBitFields || headerSize >= 56)
            m_alpha.setMask(mask(3));
    } else if (compression != BiRgb) {
        return false;  // JPEG or PNG inside, or unknown
    }

    // Refuses depths that the decoding has no branch for. From here on, m_bits <= 8 also means
    // that 1 << m_bits is at most 256, the size of m_palette.
    switch (m_coding) {
    case Coding::Plain:
        if (m_bits != 1 && m_bits != 2 && m_bits != 4 && m_bits != 8 && m_bits != 16 && m_bits != 24 && m_bits != 32)
            return false;
        break;
    case Coding::BitFields:
        if (m_bits != 16 && m_bits != 32)
            return false;
        break;
    case Coding::Rle4: if (m_bits != 4) return false; break;
    case Coding::Rle8: if (m_bits != 8) return false; break;
    case Coding::Rle24: if (m_bits != 24) return false; break;
    }
    // Plain 16-bit pixels bring no masks, so the usual five bits a channel are set and
    // decodePlain() treats them like bit fields.
    if (m_coding == Coding::Plain && m_bits == 16) {
        m_red.setMask(0x7C00);
        m_green.setMask(0x03E0);
        m_blue.setMask(0x001F);
    }

    // The palette: as many entries as the header says, at most as many as the bits can
    // index, and no more than fit before the pixels (OS/2 files may hold fewer).
    m_palette.fill(Black);
    qint64 paletteBytes = 0;
    if (m_bits <= 8) {
        // The 12-byte header goes with three-byte entries, the others with four; both begin with
        // blue, green, red.
        const int entry = headerSize == 12 ? 3 : 4;
        qint64 count = coloursUsed ? qMin<qint64>(coloursUsed, 1 << m_bits) : 1 << m_bits;
        if (offset >= paletteStart)
            count = qMin<qint64>(count, (offset - paletteStart) / entry);
        // Keeps the loop inside head. With a 40-byte header, the palette starts at 54, and an
        // offset of 118 has already limited it to (118 - 54) / 4 = 16 entries.
        count = qMin<qint64>(count, (headSize - paletteStart) / entry);
        for (qint64 i = 0; i < count; ++i) {
            const char* c = bytes + paletteStart + i * entry;
            m_palette[size_t(i)] = qRgb(quint8(c[2]), quint8(c[1]), quint8(c[0]));
        }
        paletteBytes = count * entry;
    }
    // An offset that points into the headers is taken to mean "right after the palette".
    m_dataOffset = offset >= paletteStart ? qint64(offset) : paletteStart + paletteBytes;
    // An offset right at the file's end passes; isComplete() then finds the pixels missing.
    return m_dataOffset <= fileSize;
}

uchar* BmpDecoder::rowOf(QImage& image, qint64 row) const
{
    return image.scanLine(int(m_topDown ? row : m_size.height() - 1 - row));
}

bool BmpDecoder::isRunLength() const
{
    return m_coding == Coding::Rle4 || m_coding == Coding::Rle8 || m_coding == Coding::Rle24;
}

bool BmpDecoder::plainRowsFit() const
{
    // Rows are padded to four bytes: three pixels of 24 bits are 72 bits, so the stride is 12
    // while the last row needs only 9.
    const qint64 stride = ((qint64(m_size.width()) * m_bits + 31) / 32) * 4;
    // The last row may go without its padding.
    const qint64 lastRow = (qint64(m_size.width()) * m_bits + 7) / 8;
    const qint64 room = m_fileSize - m_dataOffset;
    // Divided, because height times stride can overflow qint64 at the largest sizes. The second
    // test is needed as well: a small negative difference divides to 0, which would let a one-row
    // picture through.
    return m_size.height() - 1 <= (room - lastRow) / stride && lastRow <= room;
}

bool BmpDecoder::isComplete() const
{
    return m_valid && (isRunLength() ? runLength(nullptr) : plainRowsFit());
}

QImage BmpDecoder::decode() const
{
    if (!m_valid)
        return QImage();
    QImage image;
    if (isRunLength()) {
        image = QImage(m_size, QImage::Format_RGB32);
        if (image.isNull())
            return image;
        // A new QImage's pixels are uninitialised, and the codes may leave some out through a
        // delta, a short line or an early end.
        image.fill(Black);
        if (!runLength(&image))
            return QImage();
    } else {
        image = decodePlain();
    }
    if (image.isNull() || !m_alpha.mask)
        return image;
    // A file whose alpha is zero throughout gives no alpha at all, as other readers take it.
    bool anyAlpha = false, allOpaque = true;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            anyAlpha |= qAlpha(line[x]) != 0;
            allOpaque &= qAlpha(line[x]) == 255;
        }
    }
    // Format_RGB32 expects 0xFF in the top byte, so it is filled in before the format changes.
    if (!anyAlpha) {
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= Black;
        }
    }
    // Only the format label changes, which is right because every alpha byte is 255 by now.
    if (!anyAlpha || allOpaque)
        image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QImage BmpDecoder::decodePlain() const
{
    // Tested before anything is allocated, so headers that promise a huge picture with little data
    // behind them cost no memory.
    if (!plainRowsFit())
        return QImage();
    const int w = m_size.width(), h = m_size.height();
    const qint64 stride = ((qint64(w) * m_bits + 31) / 32) * 4;
    QImage image(m_size, m_alpha.mask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Sixteen bits a pixel: every value's colour worked out once.
    std::vector<QRgb> colours;
    if (m_bits == 16) {
        colours.resize(1 << 16);
        for (quint32 p = 0; p < colours.size(); ++p)
            colours[p] = qRgba(m_red.of(p), m_green.of(p), m_blue.of(p), m_alpha.mask ? m_alpha.of(p) : 255);
    }
    const bool bitFields = m_bits == 32 && m_coding == Coding::BitFields;
    // These masks match the layout of QRgb itself, so a pixel can be taken whole without going
    // through the channels.
    const bool byteFields = bitFields && m_red.mask == 0xFF0000 && m_green.mask == 0xFF00 && m_blue.mask == 0xFF
        && (m_alpha.mask == 0 || m_alpha.mask == 0xFF000000);
    // The rows follow one another from here, so one seek does for all the reads below.
    if (!m_file.seek(m_dataOffset))
        return QImage();
    QByteArray buffer(stride, '\0');
    for (qint64 row = 0; row < h; ++row) {
        // The last row may go without its padding.
        if (m_file.read(buffer.data(), stride) < (row == h - 1 ? (qint64(w) * m_bits + 7) / 8 : stride))
            return QImage();
        const uchar* in = reinterpret_cast<const uchar*>(buffer.constData());
        QRgb* out = reinterpret_cast<QRgb*>(rowOf(image, row));
        if (m_bits == 8) {
            for (int x = 0; x < w; ++x)
                out[x] = m_palette[in[x]];
        } else if (m_bits < 8) {
            const int mask = (1 << m_bits) - 1;
            for (int x = 0; x < w; ++x) {
                // The leftmost pixel is in the highest bits: at 4 bits, x = 3 gives bit 12, so
                // byte 1 shifted by 8 - 4 - 4 = 0, its low half.
                const qint64 bit = qint64(x) * m_bits;
                out[x] = m_palette[(in[bit >> 3] >> (8 - m_bits - (bit & 7))) & mask];
            }
        } else if (m_bits == 16) {
            for (int x = 0; x < w; ++x)
                out[x] = colours[qFromLittleEndian<quint16>(in + 2 * x)];
        } else if (byteFields) {
            const quint32 opaque = m_alpha.mask ? 0 : Black;
            for (int x = 0; x < w; ++x)
                out[x] = qFromLittleEndian<quint32>(in + 4 * x) | opaque;
        } else if (bitFields) {
            for (int x = 0; x < w; ++x) {
                const quint32 p = qFromLittleEndian<quint32>(in + 4 * x);
                out[x] = qRgba(m_red.of(p), m_green.of(p), m_blue.of(p), m_alpha.mask ? m_alpha.of(p) : 255);
            }
        } else {
            // 24 bits, or 32 with the fourth byte unused
            const int step = m_bits / 8;
            for (int x = 0; x < w; ++x, in += step)
                out[x] = qRgb(in[2], in[1], in[0]);
        }
    }
    return image;
}

// x and row say where the next pixel goes, held to w and h. Drawing is cut to w - x, but the codes
// are consumed in full, so a check without an image takes the same path and gives the same answer
// as a drawing.
bool BmpDecoder::runLength(QImage* image) const
{
    const int w = m_size.width(), h = m_size.height();
    const QByteArray codes = read(m_dataOffset, MaxCodeBytes);
    const uchar* const data = reinterpret_cast<const uchar*>(codes.constData());
    const qint64 end = codes.size();
    qint64 at = 0;
    int x = 0;
    qint64 row = 0;
    QRgb* line = nullptr;
    auto nextRow = [&](qint64 rows) {
        row = qMin<qint64>(row + rows, h);
        if (image && row < h)
            line = reinterpret_cast<QRgb*>(rowOf(*image, row));
    };
    // Sets line for the first row. Without an image it stays null, and every drawn count below is
    // then 0.
    nextRow(0);
    const int pixelBytes = m_coding == Coding::Rle24 ? 3 : 1;
    // RLE4 packs two pixels a byte, high half first, so pixel 3 is the low half of byte 1.
    auto colour = [&](const uchar* p, int i) {
        switch (m_coding) {
        case Coding::Rle4: return m_palette[i % 2 ? p[i / 2] & 0x0F : p[i / 2] >> 4];
        case Coding::Rle24: return qRgb(p[3 * i + 2], p[3 * i + 1], p[3 * i]);
        default: return m_palette[p[i]];
        }
    };
    while (row < h) {
        if (end - at < 2)
            return row == h - 1 && x >= w;  // the data may stop once the last row is full
        const int count = data[at];
        if (count > 0) {
            // A run of one colour, or for RLE4 of two alternating ones.
            if (end - at < 1 + pixelBytes)
                return false;
            const uchar* value = data + at + 1;
            at += 1 + pixelBytes;
            // A run past the edge is cut, not carried to the next row: with w = 10 and x = 8, a
            // count of 5 draws 2 and leaves x at 10.
            const int drawn = line ? qMin(count, w - x) : 0;
            if (m_coding == Coding::Rle4) {
                // A count of 5 with the byte 0x12 draws palette entries 1, 2, 1, 2, 1.
                const QRgb even = m_palette[value[0] >> 4], odd = m_palette[value[0] & 0x0F];
                for (int i = 0; i < drawn; ++i)
                    line[x + i] = i % 2 ? odd : even;
            } else {
                const QRgb c = colour(value, 0);
                for (int i = 0; i < drawn; ++i)
                    line[x + i] = c;
            }
            x = qMin(x + count, w);
            continue;
        }
        const int code = data[at + 1];
        at += 2;
        if (code == 0) {  // end of line
            x = 0;
            nextRow(1);
        } else if (code == 1) {  // end of bitmap
            // Accepted even with rows left over, which stay black.
            break;
        } else if (code == 2) {  // delta: the pixels passed over stay black
            if (end - at < 2)
                return false;
            // Unlike an end of line, a delta keeps x: from x = 3 in a row wide enough, the bytes 5
            // and 1 lead to x = 8 one row on.
            x = qMin(x + data[at], w);
            const int down = data[at + 1];
            at += 2;
            if (down)
                nextRow(down);
        } else {  // a literal run, padded to a whole word
            const qint64 bytes = m_coding == Coding::Rle4 ? (code + 1) / 2 : qint64(code) * pixelBytes;
            if (end - at < bytes)
                return false;
            const int drawn = line ? qMin(code, w - x) : 0;
            for (int i = 0; i < drawn; ++i)
                line[x + i] = colour(data + at, i);
            x = qMin(x + code, w);
            // Five RLE4 pixels take 3 bytes and one of padding. The limit lets the padding be
            // absent at the end of the data.
            at = qMin(end, at + bytes + bytes % 2);
        }
    }
    // Also reached when the rows run out with no end-of-bitmap code; whatever follows is ignored.
    return true;
}

} // namespace Glimmerwick

/*
 * Encodes small pictures as BMP, GIF or JPEG bytes. BMP and GIF are written by hand: the image is
 * brought to a 32-bit format, its colours are gathered into a palette where one is needed, and
 * pixels are then looked up in that palette by value. JPEG goes through Qt's writer, and the
 * variants Qt does not offer are made by patching the finished bytes. Headers come after the pixel
 * data in the BMP path because they hold its size. Input that cannot be encoded as asked mostly
 * ends the program through qFatal, since it means the test itself is wrong.
 */
#include "support/PictureBytes.h"

#include "support/LittleEndian.h"

#include <QBuffer>
#include <QImageWriter>
#include <QVector>
#include <QtEndian>

#include <bit>

namespace Glimmerwick::Testing {

namespace {

// The image's colours, in order of first appearance, padded to `count` entries.
QVector<QRgb> paletteOf(const QImage& image, int count)
{
    QVector<QRgb> palette;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque here and at the lookups, so that colours compare equal
            // whatever alpha the image has.
            const QRgb c = image.pixel(x, y) | 0xFF000000;
            if (!palette.contains(c)) {
                if (palette.size() == count)
                    qFatal("too many colours for the palette");
                palette.append(c);
            }
        }
    // Unused entries are filled with black because the format implies a fixed number of them.
    while (palette.size() < count)
        palette.append(0xFF000000);
    return palette;
}

QByteArray rleRow(const QVector<int>& indices, bool four)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < indices.size()) {
        qsizetype run = 1;
        // The limit keeps the count within its one byte: 300 equal pixels become runs of 254 and
        // 46.
        while (i + run < indices.size() && indices[i + run] == indices[i] && run < 254)
            ++run;
        out.append(char(run));
        // With 4 bits a run alternates between the two halves of the byte, so the index is written
        // in both: index 3 gives 0x33.
        out.append(char(four ? (indices[i] << 4 | indices[i]) : indices[i]));
        i += run;
    }
    out.append(char(0));
    out.append(char(0));  // end of line
    return out;
}

} // namespace

QByteArray bmpBytes(const QImage& source, const BmpOptions& o)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const int colours = o.bits <= 8 ? 1 << o.bits : 0;
    QVector<QRgb> palette = colours ? paletteOf(image, colours) : QVector<QRgb>();
    // Pixels are looked up in the shortened palette, so the entries that remain must cover the
    // image's colours.
    if (o.paletteEntries)
        palette.resize(o.paletteEntries);
    const bool bitFields = o.masks[0] || o.masks[1] || o.masks[2];
    // A channel of 0..255 spread over a mask, rounded.
    auto field = [](int value, quint32 mask) {
        // An absent channel must leave here, since the shift found for a zero mask would be 32, as
        // wide as the type.
        if (!mask)
            return quint32(0);
        const int shift = std::countr_zero(mask);
        const quint32 top = mask >> shift;
        // For the mask 0x7C00 the shift is 10 and the top value 31, so 128 becomes (128 * 31 +
        // 127) / 255 = 16, stored as 0x4000.
        return quint32((quint64(value) * top + 127) / 255) << shift;
    };
    QByteArray pixels;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const int stride = ((w * o.bits + 31) / 32) * 4;
    for (int row = 0; row < h && o.codes.isEmpty(); ++row) {
        // BMP rows run from the bottom up unless the height in the header is negative.
        const int y = o.topDown ? row : h - 1 - row;
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (o.runLength) {
            QVector<int> indices;
            for (int x = 0; x < w; ++x)
                indices.append(int(palette.indexOf(line[x] | 0xFF000000)));
            pixels += rleRow(indices, o.bits == 4);
            continue;
        }
        QByteArray bytes(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            if (bitFields) {
                const quint32 v = field(qRed(c), o.masks[0]) | field(qGreen(c), o.masks[1]) | field(qBlue(c), o.masks[2]) | field(qAlpha(c), o.masks[3]);
                if (o.bits == 16)
                    qToLittleEndian(quint16(v), bytes.data() + x * 2);
                else
                    qToLittleEndian(v, bytes.data() + x * 4);
                continue;
            }
            switch (o.bits) {
            case 1: case 4: case 8: {
                const int index = int(palette.indexOf(c | 0xFF000000));
                const int bit = x * o.bits;
                // The leftmost pixel takes the highest bits. At 4 bits, pixel 2 goes to byte 1
                // shifted by 4, and pixel 3 to the same byte unshifted.
                bytes[bit / 8] = char(quint8(bytes[bit / 8]) | index << (8 - o.bits - bit % 8));
                break;
            }
            case 16: {
                // Without masks, 16 bits mean five per channel with the top bit clear, so white is
                // 0x7FFF.
                const quint16 v = quint16((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3);
                qToLittleEndian(v, bytes.data() + x * 2);
                break;
            }
            default: {
                char* p = bytes.data() + x * (o.bits / 8);
                p[0] = char(qBlue(c));
                p[1] = char(qGreen(c));
                p[2] = char(qRed(c));
                if (o.bits == 32)
                    p[3] = char(0xFF);
            }
            }
        }
        pixels += bytes;
    }
    // Given codes are used untouched, so any end-of-line or end-of-bitmap marks have to be among
    // them.
    if (!o.codes.isEmpty())
        pixels = o.codes;
    else if (o.runLength)
        pixels += QByteArray("\x00\x01", 2);  // end of bitmap

    const bool os2 = o.headerSize == 12;
    // The values are 0 for plain pixels, 1 for RLE8, 2 for RLE4 and 3 for bit fields.
    const quint32 compression = o.runLength || !o.codes.isEmpty() ? (o.bits == 8 ? 1 : 2) : bitFields ? 3 : 0;
    QByteArray header;
    put32(header, quint32(o.headerSize));
    if (os2) {
        put16(header, quint16(w));
        put16(header, quint16(h));
        put16(header, 1);
        put16(header, quint16(o.bits));
    } else {
        put32(header, quint32(w));
        put32(header, quint32(o.topDown ? -h : h));
        put16(header, 1);
        put16(header, quint16(o.bits));
        put32(header, compression);
        put32(header, quint32(pixels.size()));
        put32(header, 2835);
        put32(header, 2835);
        put32(header, quint32(palette.size()));
        put32(header, 0);
        // The fields so far take 40 bytes, and the four masks bring them to 56, enough to cut
        // every shorter header from.
        for (int i = 0; i < 4; ++i)
            put32(header, o.masks[i]);
        // The masks follow a 40-byte header; longer ones hold them.
        const QByteArray masks = header.mid(40, o.headerSize == 40 && bitFields ? 12 : 0);
        // Size 16 keeps only the first fields and 52 keeps three of the masks; a size above 56 is
        // filled up with zeros.
        header.resize(qMin<qsizetype>(header.size(), o.headerSize));
        header.append(QByteArray(o.headerSize - header.size(), '\0'));
        header += masks;
    }
    for (QRgb c : palette) {
        header.append(char(qBlue(c)));
        header.append(char(qGreen(c)));
        header.append(char(qRed(c)));
        if (!os2)
            header.append(char(0));
    }
    // The file header is 14 bytes, so 24-bit pixels behind a 40-byte header start at 54.
    const quint32 offset = 14 + quint32(header.size());
    QByteArray out("BM");
    put32(out, offset + quint32(pixels.size()));
    put32(out, 0);
    put32(out, offset);
    return out + header + pixels;
}

namespace {

// LZW data that never grows its code size: a clear code comes before the table would.
QByteArray gifImageData(const QVector<int>& indices, int minCodeSize)
{
    // A minimum size of 3 gives clear code 8, end code 9 and codes 4 bits wide.
    const int clear = 1 << minCodeSize, end = clear + 1, width = minCodeSize + 1;
    // For size 3 that is 5 pixels between clears. A decoder adds at most four entries for them, 10
    // to 13, so it never reaches 16, where codes would need a fifth bit.
    const int perClear = (1 << minCodeSize) - 3;
    QByteArray packed;
    quint32 accumulator = 0;
    int bits = 0;
    auto putCode = [&](int code) {
        // Codes fill each byte from its lowest bit: clear code 8 followed by index 1 gives the
        // byte 0x18.
        accumulator |= quint32(code) << bits;
        bits += width;
        while (bits >= 8) {
            packed.append(char(accumulator & 0xFF));
            accumulator >>= 8;
            bits -= 8;
        }
    };
    for (qsizetype i = 0; i < indices.size(); ++i) {
        if (i % perClear == 0)
            putCode(clear);
        putCode(indices[i]);
    }
    putCode(end);
    if (bits > 0)
        packed.append(char(accumulator & 0xFF));
    QByteArray out;
    out.append(char(minCodeSize));
    // The data is cut into blocks of at most 255 bytes, each behind its length, and a zero length
    // ends them.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        out.append(char(block.size()));
        out += block;
    }
    out.append(char(0));
    return out;
}

void gifFrame(QByteArray& out, const QImage& image, const QVector<QRgb>& palette, bool interlaced, int transparent)
{
    // The graphic control extension must come before the image it applies to. A negative index
    // means no transparency, and the extension is left out.
    if (transparent >= 0) {
        out += QByteArray("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(char(transparent));
        out.append(char(0));
    }
    out.append(char(0x2C));
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(image.width()));
    put16(out, quint16(image.height()));
    out.append(char(interlaced ? 0x40 : 0));
    QVector<int> rows;
    if (interlaced) {
        // Interlaced rows are stored in four passes; a picture 8 rows high goes 0, 4, 2, 6, 1, 3,
        // 5, 7.
        for (int y = 0; y < image.height(); y += 8) rows.append(y);
        for (int y = 4; y < image.height(); y += 8) rows.append(y);
        for (int y = 2; y < image.height(); y += 4) rows.append(y);
        for (int y = 1; y < image.height(); y += 2) rows.append(y);
    } else {
        for (int y = 0; y < image.height(); ++y) rows.append(y);
    }
    QVector<int> indices;
    for (int y : rows)
        for (int x = 0; x < image.width(); ++x)
            indices.append(int(palette.indexOf(image.pixel(x, y) | 0xFF000000)));
    out += gifImageData(indices, 3);
}

} // namespace

QByteArray gifBytes(const QImage& source, const GifOptions& o)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    // The image may have up to 7 colours, as the eighth entry is kept for black.
    QVector<QRgb> palette = paletteOf(image, 7);
    palette.append(0xFF000000);  // black, for the second frame
    QByteArray out("GIF89a");
    put16(out, quint16(image.width()));
    put16(out, quint16(image.height()));
    out.append(char(0x80 | 0x70 | 2));  // global table of 8 colours
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // An image without white gives -1 here, which the frame writer takes as no transparency.
    const int transparent = o.transparentWhite ? int(palette.indexOf(0xFFFFFFFF)) : -1;
    gifFrame(out, image, palette, o.interlaced, transparent);
    if (o.secondFrame) {
        QImage black(image.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        gifFrame(out, black, palette, false, -1);
    }
    out.append(char(0x3B));
    return out;
}

QByteArray jpegBytes(const QImage& image, const JpegOptions& o)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(o.quality);
    writer.setProgressiveScanWrite(o.progressive);
    if (!writer.write(o.grey ? image.convertToFormat(QImage::Format_Grayscale8) : image))
        qFatal("could not encode a JPEG");
    if (o.orientation) {
        // A little-endian TIFF header whose directory, at offset 8, has the orientation as its one
        // entry. The length is passed because the string contains zeros.
        QByteArray exif("Exif\0\0II*\0", 10);
        put32(exif, 8);
        put16(exif, 1);
        put16(exif, 0x0112);
        put16(exif, 3);
        put32(exif, 1);
        put16(exif, quint16(o.orientation));
        put16(exif, 0);
        put32(exif, 0);
        QByteArray segment("\xFF\xE1", 2);
        // JPEG lengths are big-endian and count their own two bytes: the 32 bytes of EXIF data
        // give 34.
        segment.append(char((exif.size() + 2) >> 8));
        segment.append(char((exif.size() + 2) & 0xFF));
        // The segment goes straight after the two-byte start-of-image marker.
        out.insert(2, segment + exif);
    }
    return out;
}

QByteArray withJpegSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const quint8 m = quint8(jpeg[i + 1]);
        // 0xC0 starts a baseline frame header and 0xC2 a progressive one. After the marker come
        // the length and the precision, then the height before the width.
        if (quint8(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            // Both values are 16-bit and big-endian, so 300 is stored as 0x01 0x2C. Only the
            // claimed size changes; the coded picture data stays as it was.
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    qFatal("no frame header in the JPEG");
}

} // namespace Glimmerwick::Testing

#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>

#include <array>

class QIODevice;

namespace Glimmerwick {

// Reads a BMP file: Windows headers of 40, 52, 56, 108 and 124 bytes and OS/2 headers of 12
// and 16 to 64 bytes; 1, 2, 4, 8, 16, 24 and 32 bits a pixel, uncompressed, with bit fields
// of any width, or run-length coded (RLE4, RLE8, OS/2's RLE24). Pixels that the run-length
// codes skip are black, as is a palette index past the palette's end. Uncompressed rows are
// read one at a time, so that only the picture is held whole.
class BmpDecoder {
public:
    // Reads the headers only, from the device's start; `file` must outlive the decoder.
    explicit BmpDecoder(QIODevice& file);

    // Whether the headers describe a picture that can be decoded.
    bool isValid() const { return m_valid; }
    QSize size() const { return m_size; }

    // Whether the file holds every row, or run-length codes that reach their end: all that
    // decode() can find wrong. Cheaper than decoding.
    bool isComplete() const;

    // Every pixel, in RGB32 or, where the bit fields give an alpha channel, ARGB32; null when
    // the pixel data is cut short or damaged.
    QImage decode() const;

private:
    enum class Coding { Plain, BitFields, Rle4, Rle8, Rle24 };

    // One bit field: its value widened or narrowed to eight bits.
    struct Channel {
        quint32 mask = 0;
        int shift = 0;
        int drop = 0;  // for fields wider than eight bits
        std::array<quint8, 256> widened {};
        void setMask(quint32 mask);
        quint8 of(quint32 pixel) const
        {
            const quint32 v = (pixel & mask) >> shift;
            return drop ? quint8(v >> drop) : widened[v];
        }
    };

    bool readHeaders(const QByteArray& head);
    bool isRunLength() const;
    bool plainRowsFit() const;
    QImage decodePlain() const;
    // Walks the codes, drawing them into `image` unless it is null; false when they stop short.
    bool runLength(QImage* image) const;
    QByteArray read(qint64 from, qint64 length) const;
    uchar* rowOf(QImage& image, qint64 row) const;

    QIODevice& m_file;
    qint64 m_fileSize = 0;
    bool m_valid = false;
    QSize m_size;
    bool m_topDown = false;
    int m_bits = 0;
    Coding m_coding = Coding::Plain;
    qint64 m_dataOffset = 0;
    std::array<QRgb, 256> m_palette {};
    Channel m_red, m_green, m_blue, m_alpha;
};

} // namespace Glimmerwick

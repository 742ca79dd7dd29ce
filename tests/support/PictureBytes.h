#pragma once

#include <QByteArray>
#include <QImage>

#include <array>

namespace Glimmerwick::Testing {

// Encoders for test pictures in the exact variants the loader must read. Each takes an
// image of few colours (such as PictureFolder::quarters) and returns the file's bytes.

struct BmpOptions {
    int bits = 24;          // 1, 4, 8, 16, 24 or 32
    bool runLength = false; // RLE8 for 8 bits, RLE4 for 4 bits
    bool topDown = false;
    int headerSize = 40;    // 12 and 16 for OS/2's headers, 52 and 56 with the masks inside
    int paletteEntries = 0; // entries written, when fewer than the bits can index
    // Red, green, blue and alpha bit fields for 16 and 32 bits; none for the plain layout.
    std::array<quint32, 4> masks {};
    // Run-length codes written as they are in place of the image's pixels.
    QByteArray codes {};
};
QByteArray bmpBytes(const QImage& image, const BmpOptions& options);

struct GifOptions {
    bool interlaced = false;
    bool transparentWhite = false;  // white pixels become transparent
    bool secondFrame = false;       // a second, all-black frame follows
};
QByteArray gifBytes(const QImage& image, const GifOptions& options);

struct JpegOptions {
    bool progressive = false;
    bool grey = false;
    int quality = 90;
    int orientation = 0;  // EXIF orientation tag, 0 for none
};
QByteArray jpegBytes(const QImage& image, const JpegOptions& options);

// A JPEG's bytes with its frame header claiming another size.
QByteArray withJpegSize(QByteArray jpeg, int width, int height);

} // namespace Glimmerwick::Testing

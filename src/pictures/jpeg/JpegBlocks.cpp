/*
 * Works out from a picture's size and sampling factors how many 8 x 8 blocks libjpeg keeps, and
 * the memory their coefficients take. The counts come back in the order of `components`, so
 * callers can pair the two by index.
 */
#include "pictures/jpeg/JpegBlocks.h"

#include <cstdio>

#include <jpeglib.h>

namespace Glimmerwick::Jpeg {

QVector<qint64> blocksOf(qint64 width, qint64 height, const QVector<Sampling>& components)
{
    int hMax = 1, vMax = 1;
    for (const Sampling& s : components) {
        hMax = qMax(hMax, s.h);
        vMax = qMax(vMax, s.v);
    }
    auto divUp = [](qint64 a, qint64 b) { return (a + b - 1) / b; };
    QVector<qint64> blocks;
    for (const Sampling& s : components) {
        // At 4:2:0 and a width of 100, luma needs 13 blocks, made 14 to fill its sampling unit of
        // 2; chroma needs 7.
        const qint64 across = divUp(divUp(width * s.h, qint64(hMax) * DCTSIZE), s.h) * s.h;
        const qint64 down = divUp(divUp(height * s.v, qint64(vMax) * DCTSIZE), s.v) * s.v;
        blocks.append(across * down);
    }
    return blocks;
}

qint64 coefficientBytes(const QVector<qint64>& blocks)
{
    qint64 bytes = 0;
    for (qint64 b : blocks)
        bytes += b * qint64(sizeof(JBLOCK));
    return bytes;
}

} // namespace Glimmerwick::Jpeg

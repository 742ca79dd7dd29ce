#pragma once

#include <QVector>

namespace Glimmerwick::Jpeg {

// A component's id and its sampling factors, as its frame header gives them.
struct Sampling {
    int id = 0;
    int h = 1;
    int v = 1;
};

// Each component's blocks as libjpeg holds them, rounded up to whole sampling units.
QVector<qint64> blocksOf(qint64 width, qint64 height, const QVector<Sampling>& components);

// libjpeg's whole-picture coefficient buffer: 64 coefficients of two bytes a block.
qint64 coefficientBytes(const QVector<qint64>& blocks);

} // namespace Glimmerwick::Jpeg

#pragma once

#include <QImageIOHandler>
#include <QSize>

#include <optional>

class QIODevice;

namespace Glimmerwick {

// What a walk over a JPEG's markers learns, without decoding anything.
struct JpegLayout {
    QSize stored;  // as stored, before its orientation is applied
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    int scans = 0;
    // The blocks read over all scans: each scan reads every block of its components.
    qint64 blockReads = 0;
    // What libjpeg holds while it decodes a file of several scans (progressive, or one
    // component a scan): every block's coefficients, 128 bytes a block. 0 for one scan.
    qint64 coefficientBytes = 0;
};

// Walks a JPEG from its start-of-image to its end-of-image marker, skipping the compressed
// data, and reads its frame, scans and orientation. Stray bytes between segments are passed
// over as libjpeg passes over them. Empty when the file is not a JPEG libjpeg can decode or
// is cut short.
std::optional<JpegLayout> readJpegLayout(QIODevice& device);

} // namespace Glimmerwick

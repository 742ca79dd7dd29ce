#pragma once

#include "pictures/Result.h"
#include "pictures/jpeg/JpegLayout.h"

#include <QImage>
#include <QSize>

class QIODevice;

namespace Glimmerwick {

namespace Jpeg {
// Photos are decoded straight at the size they are shown, so this bounds only the header.
constexpr qint64 MaxPixels = 16384LL * 16384;
// Encoders write up to about 10 scans (18 for CMYK); each scan is one more pass over the
// whole picture.
constexpr int MaxScans = 100;
// A real file reads each block up to six times; at the memory limit below that is 10 million
// blocks, and this allows three times as many.
constexpr qint64 MaxBlockReads = qint64(32) << 20;
// A 6000 x 4000 progressive photo holds 72 MB (4:2:0) to 144 MB (4:4:4).
constexpr qint64 MaxCoefficientBytes = qint64(200) << 20;
} // namespace Jpeg

enum class JpegFailure { None, Damaged, TooComplex, TooMuchMemory };

// Decodes the JPEG on `device` at the smallest of libjpeg's scaled sizes that is not below
// `atLeast` (stored orientation; its own size when empty), without ever holding it at full
// size. It keeps to the scan and memory limits above whatever the file holds.
//
// A baseline file with restart markers, on a file or buffer device, is decoded in stripes
// side by side on up to `threads` threads (0: this one and every decode helper; 1: this one
// alone), the pixels exactly those of a decoding on one thread. `stripes`, when given, is
// set to how many stripes were decoded (1 when the file went in one piece).
Result<QImage, JpegFailure> decodeJpeg(QIODevice& device, const QSize& atLeast, int threads = 0, int* stripes = nullptr);

} // namespace Glimmerwick

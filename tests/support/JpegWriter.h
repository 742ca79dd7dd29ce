#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace Glimmerwick::Testing {

// JPEGs written through libjpeg itself, for the layouts Qt's writer does not offer: sampling
// factors, restart markers, CMYK.
struct JpegLayoutOptions {
    int components = 3;     // 1: grey; 3: YCbCr; 4: CMYK, inverted, with Adobe's marker
    int lumaH = 2;          // the first component's sampling factors; the others have 1
    int lumaV = 2;
    int restartRows = 0;    // a restart marker every so many rows of MCUs
    int restartMcus = 0;    // or every so many MCUs
    bool progressive = false;
    int quality = 90;
};
QByteArray jpegWithLayout(const QImage& image, const JpegLayoutOptions& options);

// Colour gradients under per-pixel noise: decodes like a photo, every row unlike the next.
QImage noisyGradients(const QSize& size);

} // namespace Glimmerwick::Testing

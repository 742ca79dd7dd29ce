/*
 * Encodes an image as a JPEG in memory with a chosen number of components, sampling, restart
 * spacing and scan order, and makes noisy pictures that are the same on every run. The encoder is
 * set up step by step, since later libjpeg calls overwrite earlier settings, and is then fed one
 * converted row at a time.
 */
#include "support/JpegWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace Glimmerwick::Testing {

QByteArray jpegWithLayout(const QImage& source, const JpegLayoutOptions& o)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &bytes, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = o.components;
    cinfo.in_color_space = o.components == 1 ? JCS_GRAYSCALE : o.components == 3 ? JCS_RGB : JCS_CMYK;
    // Picks defaults from in_color_space, so that must be set before and every setting of our own
    // after.
    jpeg_set_defaults(&cinfo);
    if (o.components == 4)
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, o.quality, TRUE);
    // Comes after jpeg_set_colorspace, which resets these factors. lumaH 2 and lumaV 1 store the
    // other components at half width.
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = i == 0 ? o.lumaH : 1;
        cinfo.comp_info[i].v_samp_factor = i == 0 ? o.lumaV : 1;
    }
    // A value above 0 here makes libjpeg work out restart_interval itself, overriding the next
    // line.
    cinfo.restart_in_rows = o.restartRows;
    cinfo.restart_interval = unsigned(o.restartMcus);
    if (o.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(image.width()) * size_t(o.components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* in = image.constScanLine(int(cinfo.next_scanline));
        for (int x = 0; x < image.width(); ++x, in += 3) {
            JSAMPLE* out = row.data() + size_t(x) * size_t(o.components);
            if (o.components == 1) {
                out[0] = JSAMPLE((in[0] * 3 + in[1] * 5 + in[2] * 2) / 10);
            } else if (o.components == 3) {
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
            } else {
                // Inverted CMYK, as Adobe writes it: 255 is no ink.
                const int k = std::max({in[0], in[1], in[2]});
                // The largest channel becomes K and the rest are scaled by it: 200, 100, 50 gives
                // 255, 127, 63 with K 200. Black has K 0 and skips the division.
                out[3] = JSAMPLE(k);
                for (int c = 0; c < 3; ++c)
                    out[c] = JSAMPLE(k == 0 ? 0 : in[c] * 255 / k);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copies the bytes, so the buffer libjpeg allocated can be freed.
    QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    return out;
}

QImage noisyGradients(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top six bits give 0 to 63, so the noise runs from -32 to 31; qBound keeps the
            // sums within 0 to 255.
            const int noise = int(seed >> 26) - 32;
            line[x] = qRgb(qBound(0, x * 255 / size.width() + noise, 255), qBound(0, y * 255 / size.height() + noise, 255),
                           qBound(0, (x + y) * 255 / (size.width() + size.height()) - noise, 255));
        }
    }
    return image;
}

} // namespace Glimmerwick::Testing

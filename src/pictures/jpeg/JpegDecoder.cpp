/*
 * Decodes a JPEG with libjpeg into a QImage at a reduced scale where that still covers the size
 * asked for. decodeInto reads the header, applies the limits, makes the image, and then either
 * decodes it row by row or only fills a plan. In the second case decodeJpeg passes the plan and
 * the still empty image to decodeInStripes, which reads the file by offset.
 */
#include "pictures/jpeg/JpegDecoder.h"

#include "pictures/DecodeHelpers.h"
#include "pictures/jpeg/JpegBlocks.h"
#include "pictures/jpeg/JpegRandomAccess.h"
#include "pictures/jpeg/JpegReader.h"
#include "pictures/jpeg/JpegStripePlan.h"
#include "pictures/jpeg/JpegStripes.h"

#include <QIODevice>
#include <QVector>

#include <cmath>
#include <csetjmp>
#include <memory>
#include <optional>

#include <jpeglib.h>

namespace Glimmerwick {

namespace Jpeg {
namespace {

// The decoding proper; everything with a destructor lives in the caller, so that a jump out
// of libjpeg leaves nothing behind. With `plan` given, a file that can be decoded in stripes
// is only measured: `plan` is filled and the image made, and nothing is decoded.
bool decodeInto(jpeg_decompress_struct& cinfo, Reader& reader, const QSize& atLeast, std::optional<StripePlan>* plan, QImage& image)
{
    cinfo.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = errorExit;
    reader.errors.output_message = quiet;
    // A jump to `reader.jump` comes back here with a nonzero value, so this must be set before the
    // first libjpeg call that can fail.
    if (setjmp(reader.jump))
        return false;
    const qint64 headerStart = reader.device->pos();
    setUp(cinfo, reader, fillInput);
    reader.progress.progress_monitor = countScans;
    cinfo.progress = &reader.progress;
    jpeg_read_header(&cinfo, TRUE);
    if (qint64(cinfo.image_width) * cinfo.image_height > Jpeg::MaxPixels) {
        reader.failure = JpegFailure::TooMuchMemory;
        return false;
    }
    // For these files libjpeg holds the coefficients of the whole picture, so their size is
    // checked before decompression starts. No libjpeg call is made while `components` lives, so no
    // jump can pass over its destructor.
    if (jpeg_has_multiple_scans(&cinfo)) {
        QVector<Sampling> components;
        for (int i = 0; i < cinfo.num_components; ++i)
            components.append({cinfo.comp_info[i].component_id, cinfo.comp_info[i].h_samp_factor, cinfo.comp_info[i].v_samp_factor});
        if (coefficientBytes(blocksOf(cinfo.image_width, cinfo.image_height, components)) > Jpeg::MaxCoefficientBytes) {
            reader.failure = JpegFailure::TooMuchMemory;
            return false;
        }
    }
    const qint64 width = cinfo.image_width, height = cinfo.image_height;
    if (!atLeast.isEmpty() && atLeast.width() * 2 <= width && atLeast.height() * 2 <= height) {
        // libjpeg scales by M/8; the smallest M that still covers the size asked for.
        const double factor = qMin(double(width) / atLeast.width(), double(height) / atLeast.height());
        // For 6000 x 4000 shown at 1600 x 1000 the factor is 3.75, and 8 / 3.75 rounds up to 3,
        // giving 2250 x 1500. Rounding down would give 1500 x 1000, too narrow.
        cinfo.scale_num = unsigned(qBound(1, int(std::ceil(8 / factor)), 8));
        cinfo.scale_denom = 8;
    }
    cinfo.dct_method = JDCT_ISLOW;
    QImage::Format format = QImage::Format_RGB32;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_EXT_BGRA;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        // libjpeg turns YCCK into CMYK but neither into RGB, so these rows need the extra row
        // buffer below; the image itself stays RGB32.
        cinfo.out_color_space = JCS_CMYK;
        break;
    default:
        return false;
    }
    // Needs the scale set above, and gives the output size before decompression starts.
    jpeg_calc_output_dimensions(&cinfo);
    image = QImage(int(cinfo.output_width), int(cinfo.output_height), format);
    if (image.isNull()) {
        reader.failure = JpegFailure::TooMuchMemory;
        return false;
    }
    // The device is ahead of libjpeg by what is still in the buffer: with 4096 bytes read and 3473
    // of them unused, the data starts 623 bytes in.
    const qint64 dataStart = reader.device->pos() - qint64(reader.source.bytes_in_buffer);
    if (plan && fitsStripes(cinfo) && int(cinfo.total_iMCU_rows) >= 2 * MinStripeRows && dataStart - headerStart <= MaxStripeHeaderBytes) {
        *plan = planOf(cinfo, headerStart, dataStart);
        return true;
    }
    JSAMPARRAY cmyk = nullptr;
    // Taken from libjpeg's own pool, so destroying `cinfo` frees it even after a jump.
    if (cinfo.out_color_space == JCS_CMYK)
        cmyk = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 4, 1);
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height)
        readRow(cinfo, image.scanLine(int(cinfo.output_scanline)), cmyk);
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace
} // namespace Jpeg

Result<QImage, JpegFailure> decodeJpeg(QIODevice& device, const QSize& atLeast, int threads, int* stripes)
{
    if (stripes)
        *stripes = 1;
    const Jpeg::RandomAccess access = threads == 1 ? Jpeg::RandomAccess() : Jpeg::randomAccessTo(device);
    if (access.usable()) {
        const int helpers = DecodeHelpers::instance().count();
        // With 3 helpers, 0 gives 4 threads, 2 stays 2 and 8 is cut to 4.
        threads = threads <= 0 ? helpers + 1 : qMin(threads, helpers + 1);
    }
    auto reader = std::make_unique<Jpeg::Reader>();
    reader->device = &device;
    jpeg_decompress_struct cinfo{};
    QImage image;
    std::optional<Jpeg::StripePlan> plan;
    const bool decoded = Jpeg::decodeInto(cinfo, *reader, atLeast, access.usable() && threads > 1 ? &plan : nullptr, image);
    // Needed on success and failure alike, and before `reader` goes, since `cinfo` points into it.
    // `cinfo` starts zeroed, so this also works if creating it failed.
    jpeg_destroy_decompress(&cinfo);
    // An error without a recorded reason, such as an unsupported colour space, counts as damage.
    if (!decoded)
        return failed(reader->failure == JpegFailure::None ? JpegFailure::Damaged : reader->failure);
    if (plan) {
        reader.reset();
        if (const JpegFailure failure = Jpeg::decodeInStripes(access, *plan, threads, image, stripes); failure != JpegFailure::None)
            return failed(failure);
    }
    return image;
}

} // namespace Glimmerwick

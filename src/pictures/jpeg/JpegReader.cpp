/*
 * Feeds libjpeg from a QIODevice and turns its fatal errors into a JpegFailure. Each handler that
 * needs the Reader finds it through cinfo->err, so that pointer must lead to a Reader's `errors`
 * before setUp runs, and the reader's `jump` must be set by then too. Compressed bytes pass from
 * the device through the reader's buffer into libjpeg, and readRow takes the decoded rows out.
 */
#include "pictures/jpeg/JpegReader.h"

#include <QIODevice>
#include <QRgb>

#include <cstddef>

#include <jerror.h>

namespace Glimmerwick::Jpeg {

namespace {

void stop(j_common_ptr cinfo, JpegFailure why)
{
    Reader& reader = readerOf(cinfo);
    reader.failure = why;
    // Does not return: the function that called setjmp on `jump` must still be running, and
    // destructors in the frames jumped over do not run.
    std::longjmp(reader.jump, 1);
}

void initSource(j_decompress_ptr) {}

void skipInput(j_decompress_ptr cinfo, long count)
{
    Reader& reader = readerOf(cinfo);
    // A skip may reach past the buffer: with 30 bytes left and a count of 100, those 30 are
    // dropped, the buffer is refilled and 70 remain to skip. At the end of the file each refill
    // yields the two marker bytes, so the loop still ends.
    while (count > 0) {
        if (size_t(count) <= reader.source.bytes_in_buffer) {
            reader.source.next_input_byte += count;
            reader.source.bytes_in_buffer -= size_t(count);
            return;
        }
        count -= long(reader.source.bytes_in_buffer);
        reader.source.bytes_in_buffer = 0;
        reader.source.fill_input_buffer(cinfo);
    }
}

void termSource(j_decompress_ptr) {}

} // namespace

Reader& readerOf(j_common_ptr cinfo)
{
    // Valid only while `err` points at the `errors` member inside a Reader; any other error
    // manager would give a wild address.
    return *reinterpret_cast<Reader*>(reinterpret_cast<char*>(cinfo->err) - offsetof(Reader, errors));
}

Reader& readerOf(j_decompress_ptr cinfo)
{
    return readerOf(reinterpret_cast<j_common_ptr>(cinfo));
}

void errorExit(j_common_ptr cinfo)
{
    stop(cinfo, cinfo->err->msg_code == JERR_OUT_OF_MEMORY ? JpegFailure::TooMuchMemory : JpegFailure::Damaged);
}

void quiet(j_common_ptr) {}

void countScans(j_common_ptr common)
{
    const auto cinfo = reinterpret_cast<j_decompress_ptr>(common);
    Reader& reader = readerOf(common);
    // Called many times within a scan, so only the first call for each scan number adds to the
    // totals.
    if (cinfo->input_scan_number == reader.scan)
        return;
    reader.scan = cinfo->input_scan_number;
    // A component 1920 by 1080 pixels at full resolution has 240 * 135 = 32400 blocks, added again
    // for each scan that carries it.
    for (int i = 0; i < cinfo->comps_in_scan; ++i)
        reader.blockReads += qint64(cinfo->cur_comp_info[i]->width_in_blocks) * cinfo->cur_comp_info[i]->height_in_blocks;
    if (reader.scan > Jpeg::MaxScans || reader.blockReads > Jpeg::MaxBlockReads)
        stop(common, JpegFailure::TooComplex);
}

void endOfFile(j_decompress_ptr cinfo, Reader& reader)
{
    reader.buffer[0] = 0xFF;
    reader.buffer[1] = JPEG_EOI;
    reader.source.next_input_byte = reader.buffer;
    reader.source.bytes_in_buffer = 2;
    // Only a warning: it does not pass through errorExit, so decoding goes on with the marker just
    // placed.
    WARNMS(cinfo, JWRN_JPEG_EOF);
}

boolean fillInput(j_decompress_ptr cinfo)
{
    Reader& reader = readerOf(cinfo);
    const qint64 got = reader.device->read(reinterpret_cast<char*>(reader.buffer), qint64(sizeof reader.buffer));
    // A read error (-1) is treated like the end of the file. TRUE is returned either way, as FALSE
    // would make libjpeg suspend.
    if (got <= 0) {
        endOfFile(cinfo, reader);
        return TRUE;
    }
    reader.source.next_input_byte = reader.buffer;
    reader.source.bytes_in_buffer = size_t(got);
    return TRUE;
}

void setUp(jpeg_decompress_struct& cinfo, Reader& reader, boolean (*fill)(j_decompress_ptr))
{
    // Has to come first: it clears the struct except for a few fields such as `err`, and creates
    // the memory manager whose limit is set next.
    jpeg_create_decompress(&cinfo);
    // Beyond the coefficients, libjpeg needs only a few rows of each component.
    cinfo.mem->max_memory_to_use = long(Jpeg::MaxCoefficientBytes + (qint64(32) << 20));
    reader.source.init_source = initSource;
    reader.source.fill_input_buffer = fill;
    reader.source.skip_input_data = skipInput;
    reader.source.resync_to_restart = jpeg_resync_to_restart;
    reader.source.term_source = termSource;
    cinfo.src = &reader.source;
}

void readRow(jpeg_decompress_struct& cinfo, uchar* line, JSAMPARRAY cmyk)
{
    if (!cmyk) {
        jpeg_read_scanlines(&cinfo, &line, 1);
        return;
    }
    jpeg_read_scanlines(&cinfo, cmyk, 1);
    // Stored inverted, as Adobe's encoders write it and every reader takes it.
    const uchar* in = cmyk[0];
    QRgb* out = reinterpret_cast<QRgb*>(line);
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x, in += 4) {
        const int k = in[3];
        // Ink samples and black multiply: 128 with a `k` of 128 gives 128 * 128 / 255 = 64, and
        // 255 with 255 stays 255, which is no ink at all.
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

} // namespace Glimmerwick::Jpeg

#include "pictures/jpeg/JpegDecoder.h"

#include "pictures/DecodeHelpers.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>

namespace Glimmerwick {

namespace {

struct Sampling {
    int id = 0;
    int h = 1;
    int v = 1;
};

// Each component's blocks as libjpeg holds them, rounded up to whole sampling units.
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
        const qint64 across = divUp(divUp(width * s.h, qint64(hMax) * DCTSIZE), s.h) * s.h;
        const qint64 down = divUp(divUp(height * s.v, qint64(vMax) * DCTSIZE), s.v) * s.v;
        blocks.append(across * down);
    }
    return blocks;
}

// libjpeg's whole-picture coefficient buffer: 64 coefficients of two bytes a block.
qint64 coefficientBytes(const QVector<qint64>& blocks)
{
    qint64 bytes = 0;
    for (qint64 b : blocks)
        bytes += b * qint64(sizeof(JBLOCK));
    return bytes;
}

QImageIOHandler::Transformations fromExif(int orientation)
{
    switch (orientation) {
    case 2: return QImageIOHandler::TransformationMirror;
    case 3: return QImageIOHandler::TransformationRotate180;
    case 4: return QImageIOHandler::TransformationFlip;
    case 5: return QImageIOHandler::TransformationFlipAndRotate90;
    case 6: return QImageIOHandler::TransformationRotate90;
    case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

// The orientation tag (1 to 8) of the EXIF data in the APP1 segments before the first scan,
// read as Qt's reader reads it; 0 when there is none or it cannot be read.
int exifOrientation(const QByteArray& exif)
{
    if (!exif.startsWith(QByteArray("Exif\0\0", 6)) || exif.size() < 14)
        return 0;
    const char* tiff = exif.constData() + 6;
    const qint64 size = exif.size() - 6;
    bool little = false;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M'))
        return 0;
    auto u16 = [&](qint64 at) { return little ? qFromLittleEndian<quint16>(tiff + at) : qFromBigEndian<quint16>(tiff + at); };
    auto u32 = [&](qint64 at) { return little ? qFromLittleEndian<quint32>(tiff + at) : qFromBigEndian<quint32>(tiff + at); };
    if (u16(2) != 0x2A)
        return 0;
    qint64 pos = 8;
    qint64 offset = u32(4);
    // Only forward, and at most ten directories.
    for (int ifd = 0; ifd < 10; ++ifd) {
        if (offset < pos || offset + 2 > size)
            return 0;
        pos = offset;
        int entries = u16(pos);
        pos += 2;
        for (; entries > 0; --entries, pos += 12) {
            if (pos + 12 > size)
                return 0;
            if (u16(pos) != 0x0112)
                continue;
            const quint16 value = u16(pos + 8);
            if (u32(pos + 4) != 1 || u16(pos + 2) != 3 || value < 1 || value > 8)
                return 0;
            return value;
        }
        if (pos + 4 > size)
            return 0;
        offset = u32(pos);
        pos += 4;
        if (offset == 0)
            return 0;
    }
    return 0;
}

// The markers libjpeg reads; any other stops it with an error.
bool libjpegReads(quint8 marker)
{
    switch (marker) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC9: case 0xCA:  // frames it decodes
    case 0xC4: case 0xCC: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xFE:
        return true;
    default:
        return marker >= 0xE0 && marker <= 0xEF;
    }
}

bool isFrame(quint8 marker)
{
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

} // namespace

std::optional<JpegLayout> readJpegLayout(QIODevice& device)
{
    // Larger than any marker segment, so that a segment always fits.
    constexpr qsizetype Chunk = 256 * 1024;
    QByteArray storage(Chunk, Qt::Uninitialized);
    char* const buffer = storage.data();
    qsizetype pos = 0, end = 0;
    bool atEnd = false;
    // Makes at least `n` bytes available at `pos`; the unread bytes move to the front first.
    auto need = [&](qsizetype n) {
        while (end - pos < n && !atEnd) {
            std::memmove(buffer, buffer + pos, size_t(end - pos));
            end -= pos;
            pos = 0;
            const qint64 got = device.read(buffer + end, Chunk - end);
            if (got <= 0)
                atEnd = true;
            else
                end += got;
        }
        return end - pos >= n;
    };
    if (!need(2) || quint8(buffer[pos]) != 0xFF || quint8(buffer[pos + 1]) != 0xD8)
        return std::nullopt;
    pos += 2;

    JpegLayout layout;
    QVector<Sampling> components;
    QVector<qint64> blocks;
    bool progressive = false;
    QByteArray exif;
    for (;;) {
        // Like libjpeg, pass over anything up to the next marker: stray bytes, fill bytes,
        // and 0xFF 0x00 pairs.
        if (!need(2))
            return std::nullopt;
        if (quint8(buffer[pos]) != 0xFF || quint8(buffer[pos + 1]) == 0xFF || buffer[pos + 1] == 0) {
            ++pos;
            continue;
        }
        const quint8 marker = quint8(buffer[pos + 1]);
        pos += 2;
        if (marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (!libjpegReads(marker))
            return std::nullopt;
        if (!need(2))
            return std::nullopt;
        const quint16 length = qFromBigEndian<quint16>(buffer + pos);
        if (length < 2 || !need(length))
            return std::nullopt;
        const uchar* segment = reinterpret_cast<const uchar*>(buffer + pos + 2);
        const int bytes = length - 2;
        pos += length;
        if (isFrame(marker)) {
            if (!components.isEmpty() || bytes < 6)
                return std::nullopt;
            const int height = qFromBigEndian<quint16>(segment + 1);
            const int width = qFromBigEndian<quint16>(segment + 3);
            const int count = segment[5];
            if (width == 0 || height == 0 || count == 0 || count > MAX_COMPONENTS || bytes != 6 + 3 * count)
                return std::nullopt;
            for (int i = 0; i < count; ++i) {
                const Sampling s{segment[6 + 3 * i], segment[7 + 3 * i] >> 4, segment[7 + 3 * i] & 15};
                if (s.h < 1 || s.h > 4 || s.v < 1 || s.v > 4)
                    return std::nullopt;
                components.append(s);
            }
            layout.stored = QSize(width, height);
            progressive = marker == 0xC2 || marker == 0xCA;
            blocks = blocksOf(width, height, components);
            continue;
        }
        if (marker == 0xE1 && layout.scans == 0)
            exif.append(reinterpret_cast<const char*>(segment), bytes);
        if (marker != 0xDA)
            continue;
        if (components.isEmpty() || bytes < 1 || bytes < 1 + 2 * segment[0])
            return std::nullopt;
        ++layout.scans;
        for (int i = 0; i < segment[0]; ++i) {
            const auto c = std::find_if(components.cbegin(), components.cend(), [&](const Sampling& s) { return s.id == segment[1 + 2 * i]; });
            if (c == components.cend())
                return std::nullopt;
            layout.blockReads += blocks[c - components.cbegin()];
        }
        // Entropy-coded data: runs until a marker other than a stuffed zero or a restart.
        for (;;) {
            if (!need(2))
                return std::nullopt;
            const void* ff = std::memchr(buffer + pos, 0xFF, size_t(end - pos - 1));
            if (!ff) {
                pos = end - 1;
                continue;
            }
            pos = static_cast<const char*>(ff) - buffer;
            const quint8 next = quint8(buffer[pos + 1]);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                pos += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
    if (layout.scans == 0)
        return std::nullopt;
    const int colours = components.size();
    if (colours != 1 && colours != 3 && colours != 4)
        return std::nullopt;
    if (progressive || layout.scans > 1)
        layout.coefficientBytes = coefficientBytes(blocks);
    layout.transformation = fromExif(exifOrientation(exif));
    return layout;
}

namespace {

// Rows of MCUs (iMCU rows) each stripe decodes at the least: each stripe but the first
// decodes one more above its own, and drops it.
constexpr int MinStripeRows = 2;
// Twice as many stripes as threads, so that a thread held up by other work leaves fewer
// rows behind: each further stripe costs one iMCU row more.
constexpr int StripesPerThread = 2;
// Larger headers (comments, thumbnails) are decoded on one thread.
constexpr qint64 MaxStripeHeaderBytes = 256 * 1024;

// The file's bytes at any offset, for any thread: the descriptor of the open file, or the
// bytes of a buffer in memory. Neither when the device is something else.
struct RandomAccess {
    int descriptor = -1;
    const char* bytes = nullptr;
    qint64 size = 0;

    bool usable() const { return descriptor >= 0 || bytes; }
    // Up to `count` bytes from `offset` on; 0 at the end, -1 when the file cannot be read.
    qint64 read(qint64 offset, char* into, qint64 count) const
    {
        if (bytes) {
            if (offset < 0 || offset >= size)
                return 0;
            count = qMin(count, size - offset);
            std::memcpy(into, bytes + offset, size_t(count));
            return count;
        }
        for (;;) {
            const ssize_t got = ::pread(descriptor, into, size_t(count), off_t(offset));
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }
};

RandomAccess randomAccessTo(QIODevice& device)
{
    RandomAccess access;
    if (device.isSequential())
        return access;
    if (const auto* file = qobject_cast<QFileDevice*>(&device)) {
        access.descriptor = file->handle();
    } else if (const auto* buffer = qobject_cast<QBuffer*>(&device)) {
        access.bytes = buffer->data().constData();
        access.size = buffer->data().size();
    }
    return access;
}

struct Reader {
    jpeg_source_mgr source{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    QIODevice* device = nullptr;
    JpegFailure failure = JpegFailure::None;
    int scan = 0;
    qint64 blockReads = 0;
    // A stripe's reader gives the file's headers (`header`), then its compressed data from
    // `next` on, each restart marker numbered as though the scan began at `next`.
    const QByteArray* header = nullptr;
    qsizetype headerGiven = 0;
    const RandomAccess* access = nullptr;
    qint64 next = 0;
    int renumber = 0;       // restart markers before `next`, modulo 8
    bool afterFF = false;   // the last byte given was 0xFF
    bool pastScan = false;  // a marker other than a restart ended the compressed data
    JOCTET buffer[64 * 1024];
};

Reader& readerOf(j_common_ptr cinfo)
{
    return *reinterpret_cast<Reader*>(reinterpret_cast<char*>(cinfo->err) - offsetof(Reader, errors));
}

Reader& readerOf(j_decompress_ptr cinfo)
{
    return readerOf(reinterpret_cast<j_common_ptr>(cinfo));
}

void stop(j_common_ptr cinfo, JpegFailure why)
{
    Reader& reader = readerOf(cinfo);
    reader.failure = why;
    std::longjmp(reader.jump, 1);
}

void errorExit(j_common_ptr cinfo)
{
    stop(cinfo, cinfo->err->msg_code == JERR_OUT_OF_MEMORY ? JpegFailure::TooMuchMemory : JpegFailure::Damaged);
}

void quiet(j_common_ptr) {}

// Called before each step of reading; holds the file to the scan limits as it is read.
void countScans(j_common_ptr common)
{
    const auto cinfo = reinterpret_cast<j_decompress_ptr>(common);
    Reader& reader = readerOf(common);
    if (cinfo->input_scan_number == reader.scan)
        return;
    reader.scan = cinfo->input_scan_number;
    for (int i = 0; i < cinfo->comps_in_scan; ++i)
        reader.blockReads += qint64(cinfo->cur_comp_info[i]->width_in_blocks) * cinfo->cur_comp_info[i]->height_in_blocks;
    if (reader.scan > Jpeg::MaxScans || reader.blockReads > Jpeg::MaxBlockReads)
        stop(common, JpegFailure::TooComplex);
}

void initSource(j_decompress_ptr) {}

// As libjpeg's own sources do at the end of the file: an end-of-image marker, so that a
// short file ends in grey.
void endOfFile(j_decompress_ptr cinfo, Reader& reader)
{
    reader.buffer[0] = 0xFF;
    reader.buffer[1] = JPEG_EOI;
    reader.source.next_input_byte = reader.buffer;
    reader.source.bytes_in_buffer = 2;
    WARNMS(cinfo, JWRN_JPEG_EOF);
}

boolean fillInput(j_decompress_ptr cinfo)
{
    Reader& reader = readerOf(cinfo);
    const qint64 got = reader.device->read(reinterpret_cast<char*>(reader.buffer), qint64(sizeof reader.buffer));
    if (got <= 0) {
        endOfFile(cinfo, reader);
        return TRUE;
    }
    reader.source.next_input_byte = reader.buffer;
    reader.source.bytes_in_buffer = size_t(got);
    return TRUE;
}

// Numbers the restart markers among the first `count` bytes of the buffer from 0 on, as a
// scan that began at the stripe numbers them, up to the marker that ends the scan. Markers
// below 0xC0 do not end it: libjpeg passes over them looking for the next restart.
void renumberRestarts(Reader& reader, qint64 count)
{
    uchar* at = reader.buffer;
    uchar* const end = at + count;
    while (at < end && !reader.pastScan) {
        if (!reader.afterFF) {
            at = static_cast<uchar*>(std::memchr(at, 0xFF, size_t(end - at)));
            if (!at)
                return;
            ++at;
            reader.afterFF = true;
            continue;
        }
        const uchar c = *at++;
        if (c == 0xFF)
            continue;  // a fill byte
        reader.afterFF = false;
        if (c >= JPEG_RST0 && c <= JPEG_RST0 + 7)
            at[-1] = uchar(JPEG_RST0 + ((c - JPEG_RST0 - reader.renumber) & 7));
        else if (c >= 0xC0)
            reader.pastScan = true;
    }
}

boolean fillStripe(j_decompress_ptr cinfo)
{
    Reader& reader = readerOf(cinfo);
    qint64 got = 0;
    if (reader.headerGiven < reader.header->size()) {
        got = qMin<qint64>(reader.header->size() - reader.headerGiven, qint64(sizeof reader.buffer));
        std::memcpy(reader.buffer, reader.header->constData() + reader.headerGiven, size_t(got));
        reader.headerGiven += got;
    } else {
        got = reader.access->read(reader.next, reinterpret_cast<char*>(reader.buffer), qint64(sizeof reader.buffer));
        if (got <= 0) {
            endOfFile(cinfo, reader);
            return TRUE;
        }
        reader.next += got;
        if (reader.renumber != 0)
            renumberRestarts(reader, got);
    }
    reader.source.next_input_byte = reader.buffer;
    reader.source.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count)
{
    Reader& reader = readerOf(cinfo);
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

void setUp(jpeg_decompress_struct& cinfo, Reader& reader, boolean (*fill)(j_decompress_ptr))
{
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

// Decodes the next row into `line`; a CMYK row goes through `cmyk` on its way.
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
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

// What a decoding in stripes needs to know of the file, from its first decoder.
struct StripePlan {
    qint64 headerStart = 0;   // where the start-of-image marker is
    qint64 dataStart = 0;     // where the compressed data begins
    int imageHeight = 0;
    int rowHeight = 0;        // of an iMCU row, in the file's pixels
    int rows = 0;             // iMCU rows in all
    qint64 rowUnits = 0;      // MCUs in an iMCU row
    int restartInterval = 0;  // MCUs
    unsigned scaleNum = 1, scaleDenom = 1;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    int outWidth = 0;
    int outHeight = 0;
    int components = 0;       // of each decoded pixel
    int outRowHeight = 0;     // of an iMCU row, decoded
};

// A single scan with every component, coded as a baseline file codes it, with restart markers.
bool fitsStripes(const jpeg_decompress_struct& cinfo)
{
    return !cinfo.progressive_mode && !cinfo.arith_code && cinfo.restart_interval > 0 && cinfo.data_precision == 8
        && !jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo));
}

StripePlan planOf(const jpeg_decompress_struct& cinfo, qint64 headerStart, qint64 dataStart)
{
    StripePlan plan;
    plan.headerStart = headerStart;
    plan.dataStart = dataStart;
    plan.imageHeight = int(cinfo.image_height);
    plan.rowHeight = cinfo.max_v_samp_factor * DCTSIZE;
    plan.rows = int(cinfo.total_iMCU_rows);
    // As libjpeg lays out a scan: one component's blocks one by one, or several components'
    // MCUs, one row of them to an iMCU row.
    if (cinfo.comps_in_scan == 1)
        plan.rowUnits = qint64(cinfo.cur_comp_info[0]->width_in_blocks) * cinfo.cur_comp_info[0]->v_samp_factor;
    else
        plan.rowUnits = (qint64(cinfo.image_width) + cinfo.max_h_samp_factor * DCTSIZE - 1) / (cinfo.max_h_samp_factor * DCTSIZE);
    plan.restartInterval = int(cinfo.restart_interval);
    plan.scaleNum = cinfo.scale_num;
    plan.scaleDenom = cinfo.scale_denom;
    plan.space = cinfo.out_color_space;
    plan.outWidth = int(cinfo.output_width);
    plan.outHeight = int(cinfo.output_height);
    plan.components = cinfo.output_components;
    plan.outRowHeight = cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size;
    return plan;
}

// The decoding proper; everything with a destructor lives in the caller, so that a jump out
// of libjpeg leaves nothing behind. With `plan` given, a file that can be decoded in stripes
// is only measured: `plan` is filled and the image made, and nothing is decoded.
bool decodeInto(jpeg_decompress_struct& cinfo, Reader& reader, const QSize& atLeast, std::optional<StripePlan>* plan, QImage& image)
{
    cinfo.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = errorExit;
    reader.errors.output_message = quiet;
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
        cinfo.out_color_space = JCS_CMYK;
        break;
    default:
        return false;
    }
    jpeg_calc_output_dimensions(&cinfo);
    image = QImage(int(cinfo.output_width), int(cinfo.output_height), format);
    if (image.isNull()) {
        reader.failure = JpegFailure::TooMuchMemory;
        return false;
    }
    const qint64 dataStart = reader.device->pos() - qint64(reader.source.bytes_in_buffer);
    if (plan && fitsStripes(cinfo) && int(cinfo.total_iMCU_rows) >= 2 * MinStripeRows && dataStart - headerStart <= MaxStripeHeaderBytes) {
        *plan = planOf(cinfo, headerStart, dataStart);
        return true;
    }
    JSAMPARRAY cmyk = nullptr;
    if (cinfo.out_color_space == JCS_CMYK)
        cmyk = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 4, 1);
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height)
        readRow(cinfo, image.scanLine(int(cinfo.output_scanline)), cmyk);
    jpeg_finish_decompress(&cinfo);
    return true;
}

// Where the frame header gives the picture's height, in the headers from the start-of-image
// marker to the end of the start-of-scan segment, walked as libjpeg walks them; -1 unless
// the frame is a baseline or extended one coded with Huffman codes and the headers end
// with its scan.
qsizetype frameHeightAt(const QByteArray& header)
{
    const auto byte = [&](qsizetype i) { return quint8(header[i]); };
    qsizetype at = 2;
    qsizetype heightAt = -1;
    for (;;) {
        // Anything up to the next marker is passed over, as are fill bytes and FF 00 pairs.
        while (at + 1 < header.size() && (byte(at) != 0xFF || byte(at + 1) == 0xFF || byte(at + 1) == 0))
            ++at;
        if (at + 4 > header.size())
            return -1;
        const quint8 marker = byte(at + 1);
        if (marker == 0x01 || (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7)) {
            at += 2;
            continue;
        }
        const qsizetype end = at + 2 + qFromBigEndian<quint16>(header.constData() + at + 2);
        if (end > header.size())
            return -1;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (heightAt >= 0 || (marker != 0xC0 && marker != 0xC1) || end - at < 9)
                return -1;
            heightAt = at + 5;
        }
        if (marker == 0xDA)
            return end == header.size() ? heightAt : -1;
        at = end;
    }
}

struct Stripe {
    qint64 dataStart = 0;  // where its first restart interval's data begins
    int restarts = 0;      // restart markers before it
    int firstRow = 0;      // its first iMCU row
    int storeFrom = 0;     // the decoded rows it stores: the rows from its second iMCU row
    int storeTo = 0;       // on (from the top for the first) to the next stripe's
    bool last = false;
};

// A picture being decoded in stripes. The stripes are handed out in order as their starts are
// found; the thread that asked and any free helper take the next one left.
struct StripeJob {
    RandomAccess access;
    StripePlan plan;
    QByteArray header;
    qsizetype heightAt = -1;
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Stripe> stripes;
    size_t taken = 0;
    size_t finished = 0;
    bool allFound = false;
    JpegFailure failure = JpegFailure::None;
};

bool decodeStripeInto(jpeg_decompress_struct& cinfo, Reader& reader, const StripeJob& job, const Stripe& stripe)
{
    cinfo.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = errorExit;
    reader.errors.output_message = quiet;
    if (setjmp(reader.jump))
        return false;
    setUp(cinfo, reader, fillStripe);
    jpeg_read_header(&cinfo, TRUE);
    const StripePlan& plan = job.plan;
    cinfo.scale_num = plan.scaleNum;
    cinfo.scale_denom = plan.scaleDenom;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.out_color_space = plan.space;
    jpeg_calc_output_dimensions(&cinfo);
    const int skipped = stripe.firstRow * plan.outRowHeight;
    // The file may have changed since the first decoder read it.
    if (!fitsStripes(cinfo) || int(cinfo.restart_interval) != plan.restartInterval || int(cinfo.output_width) != plan.outWidth
        || int(cinfo.output_height) != plan.outHeight - skipped || cinfo.output_components != plan.components
        || cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size != plan.outRowHeight) {
        reader.failure = JpegFailure::Damaged;
        return false;
    }
    const JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                      cinfo.output_width * JDIMENSION(cinfo.output_components), 1);
    const JSAMPARRAY cmyk = cinfo.out_color_space == JCS_CMYK ? row : nullptr;
    jpeg_start_decompress(&cinfo);
    while (int(cinfo.output_scanline) + skipped < stripe.storeFrom)
        jpeg_read_scanlines(&cinfo, row, 1);
    while (int(cinfo.output_scanline) + skipped < stripe.storeTo)
        readRow(cinfo, job.bits + (qsizetype(cinfo.output_scanline) + skipped) * job.bytesPerLine, cmyk);
    if (stripe.last)
        jpeg_finish_decompress(&cinfo);
    return true;
}

JpegFailure decodeStripe(const StripeJob& job, const Stripe& stripe) noexcept
try {
    // Its own headers: the picture seen from the stripe's first row down.
    QByteArray header = job.header;
    if (stripe.firstRow > 0)
        qToBigEndian<quint16>(quint16(job.plan.imageHeight - stripe.firstRow * job.plan.rowHeight), header.data() + job.heightAt);
    auto reader = std::make_unique<Reader>();
    reader->header = &header;
    reader->access = &job.access;
    reader->next = stripe.dataStart;
    reader->renumber = stripe.restarts & 7;
    jpeg_decompress_struct cinfo{};
    const bool decoded = decodeStripeInto(cinfo, *reader, job, stripe);
    jpeg_destroy_decompress(&cinfo);
    if (!decoded)
        return reader->failure == JpegFailure::None ? JpegFailure::Damaged : reader->failure;
    return JpegFailure::None;
} catch (const std::bad_alloc&) {
    return JpegFailure::TooMuchMemory;
}

// Takes and decodes stripes until none is left; with every stripe found, returns.
void decodeStripes(StripeJob& job)
{
    std::unique_lock lock(job.mutex);
    for (;;) {
        job.changed.wait(lock, [&] { return job.taken < job.stripes.size() || job.allFound; });
        if (job.taken == job.stripes.size())
            return;
        const Stripe stripe = job.stripes[job.taken++];
        // After a failure the rest are only counted.
        if (job.failure == JpegFailure::None) {
            lock.unlock();
            const JpegFailure failure = decodeStripe(job, stripe);
            lock.lock();
            if (job.failure == JpegFailure::None)
                job.failure = failure;
        }
        ++job.finished;
        job.changed.notify_all();
    }
}

// Never throws: the stripes have their room already.
void publish(StripeJob& job, const Stripe& stripe)
{
    {
        std::lock_guard lock(job.mutex);
        job.stripes.push_back(stripe);
    }
    job.changed.notify_all();
}

// The iMCU rows at which stripes start after the first, as near to equal parts as the
// restart interval allows.
std::vector<int> stripeStarts(const StripePlan& plan, int parts)
{
    // A restart interval begins an iMCU row every `step` rows.
    const qint64 step = plan.restartInterval / std::gcd<qint64>(plan.restartInterval, plan.rowUnits);
    std::vector<int> starts;
    int previous = 0;
    for (int i = 1; i < parts; ++i) {
        const qint64 wanted = qint64(plan.rows) * i / parts;
        qint64 start = (wanted + step / 2) / step * step;
        if (start < previous + MinStripeRows)
            start = (previous + MinStripeRows + step - 1) / step * step;
        if (start > plan.rows - MinStripeRows)
            break;
        starts.push_back(int(start));
        previous = int(start);
    }
    return starts;
}

// Walks the compressed data from its start, counting the restart markers, and hands out each
// stripe as soon as the start of the next one is found. A marker out of its turn, or the end
// of the scan, ends the walk: the stripe found last then runs to the bottom of the picture.
void findStripes(StripeJob& job, const std::vector<int>& starts, std::vector<char>& buffer)
{
    const StripePlan& plan = job.plan;
    Stripe current;
    current.dataStart = plan.dataStart;
    auto found = [&](int firstRow, qint64 dataStart, int restarts) {
        current.storeTo = qMin(plan.outHeight, (firstRow + 1) * plan.outRowHeight);
        publish(job, current);
        current = Stripe{dataStart, restarts, firstRow, (firstRow + 1) * plan.outRowHeight, 0, false};
    };
    size_t nextStart = 0;
    qint64 offset = plan.dataStart;
    qint64 restarts = 0;
    bool afterFF = false;
    bool ended = false;
    while (!ended && nextStart < starts.size()) {
        const qint64 got = job.access.read(offset, buffer.data(), qint64(buffer.size()));
        if (got <= 0)
            break;
        const char* const begin = buffer.data();
        const char* at = begin;
        const char* const end = begin + got;
        while (at < end && !ended && nextStart < starts.size()) {
            if (!afterFF) {
                at = static_cast<const char*>(std::memchr(at, 0xFF, size_t(end - at)));
                if (!at)
                    break;
                ++at;
                afterFF = true;
                continue;
            }
            const quint8 c = quint8(*at++);
            if (c == 0xFF)
                continue;
            afterFF = false;
            if (c == 0)
                continue;
            if (c < JPEG_RST0 || c > JPEG_RST0 + 7 || c - JPEG_RST0 != (restarts & 7)) {
                ended = true;
                break;
            }
            ++restarts;
            const int row = starts[nextStart];
            if (restarts * plan.restartInterval == row * plan.rowUnits) {
                found(row, offset + (at - begin), int(restarts));
                ++nextStart;
            }
        }
        offset += got;
    }
    current.storeTo = plan.outHeight;
    current.last = true;
    publish(job, current);
    {
        std::lock_guard lock(job.mutex);
        job.allFound = true;
    }
    job.changed.notify_all();
}

JpegFailure decodeInStripes(const RandomAccess& access, const StripePlan& plan, int threads, QImage& image, int* stripes)
{
    auto job = std::make_shared<StripeJob>();
    job->access = access;
    job->plan = plan;
    job->bits = image.bits();
    job->bytesPerLine = image.bytesPerLine();
    job->header = QByteArray(int(plan.dataStart - plan.headerStart), Qt::Uninitialized);
    if (access.read(plan.headerStart, job->header.data(), job->header.size()) != job->header.size())
        return JpegFailure::Damaged;
    job->heightAt = frameHeightAt(job->header);
    std::vector<int> starts;
    if (job->heightAt >= 0 && qFromBigEndian<quint16>(job->header.constData() + job->heightAt) == plan.imageHeight)
        starts = stripeStarts(plan, threads * StripesPerThread);
    // Nothing from here on throws, so that no stripe is left being decoded into an image
    // that has gone.
    job->stripes.reserve(starts.size() + 1);
    std::vector<char> buffer(64 * 1024);
    DecodeHelpers::instance().run([job] { decodeStripes(*job); }, qMin(int(starts.size()), threads - 1));
    findStripes(*job, starts, buffer);
    decodeStripes(*job);
    std::unique_lock lock(job->mutex);
    job->changed.wait(lock, [&] { return job->finished == job->stripes.size(); });
    if (stripes)
        *stripes = int(job->stripes.size());
    return job->failure;
}

} // namespace

Result<QImage, JpegFailure> decodeJpeg(QIODevice& device, const QSize& atLeast, int threads, int* stripes)
{
    if (stripes)
        *stripes = 1;
    const RandomAccess access = threads == 1 ? RandomAccess() : randomAccessTo(device);
    if (access.usable()) {
        const int helpers = DecodeHelpers::instance().count();
        threads = threads <= 0 ? helpers + 1 : qMin(threads, helpers + 1);
    }
    auto reader = std::make_unique<Reader>();
    reader->device = &device;
    jpeg_decompress_struct cinfo{};
    QImage image;
    std::optional<StripePlan> plan;
    const bool decoded = decodeInto(cinfo, *reader, atLeast, access.usable() && threads > 1 ? &plan : nullptr, image);
    jpeg_destroy_decompress(&cinfo);
    if (!decoded)
        return failed(reader->failure == JpegFailure::None ? JpegFailure::Damaged : reader->failure);
    if (plan) {
        reader.reset();
        if (const JpegFailure failure = decodeInStripes(access, *plan, threads, image, stripes); failure != JpegFailure::None)
            return failed(failure);
    }
    return image;
}

} // namespace Glimmerwick

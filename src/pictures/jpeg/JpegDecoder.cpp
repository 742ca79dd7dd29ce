#include "pictures/jpeg/JpegDecoder.h"

#include <QByteArray>
#include <QIODevice>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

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

struct Reader {
    jpeg_source_mgr source{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    QIODevice* device = nullptr;
    JpegFailure failure = JpegFailure::None;
    int scan = 0;
    qint64 blockReads = 0;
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

boolean fillInput(j_decompress_ptr cinfo)
{
    Reader& reader = readerOf(cinfo);
    qint64 got = reader.device->read(reinterpret_cast<char*>(reader.buffer), qint64(sizeof reader.buffer));
    if (got <= 0) {
        // As libjpeg's own sources do: an end-of-image marker, so a short file ends in grey.
        reader.buffer[0] = 0xFF;
        reader.buffer[1] = JPEG_EOI;
        got = 2;
        WARNMS(cinfo, JWRN_JPEG_EOF);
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
        fillInput(cinfo);
    }
}

void termSource(j_decompress_ptr) {}

// The decoding proper; everything with a destructor lives in the caller, so that a jump out
// of libjpeg leaves nothing behind.
bool decodeInto(jpeg_decompress_struct& cinfo, Reader& reader, const QSize& atLeast, QImage& image)
{
    cinfo.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = errorExit;
    reader.errors.output_message = quiet;
    if (setjmp(reader.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    // Beyond the coefficients, libjpeg needs only a few rows of each component.
    cinfo.mem->max_memory_to_use = long(Jpeg::MaxCoefficientBytes + (qint64(32) << 20));
    reader.source.init_source = initSource;
    reader.source.fill_input_buffer = fillInput;
    reader.source.skip_input_data = skipInput;
    reader.source.resync_to_restart = jpeg_resync_to_restart;
    reader.source.term_source = termSource;
    cinfo.src = &reader.source;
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
    JSAMPARRAY cmyk = nullptr;
    if (cinfo.out_color_space == JCS_CMYK)
        cmyk = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 4, 1);
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        uchar* line = image.scanLine(int(cinfo.output_scanline));
        if (!cmyk) {
            jpeg_read_scanlines(&cinfo, &line, 1);
            continue;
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
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

Result<QImage, JpegFailure> decodeJpeg(QIODevice& device, const QSize& atLeast)
{
    auto reader = std::make_unique<Reader>();
    reader->device = &device;
    jpeg_decompress_struct cinfo{};
    QImage image;
    const bool decoded = decodeInto(cinfo, *reader, atLeast, image);
    jpeg_destroy_decompress(&cinfo);
    if (!decoded)
        return failed(reader->failure == JpegFailure::None ? JpegFailure::Damaged : reader->failure);
    return image;
}

} // namespace Glimmerwick

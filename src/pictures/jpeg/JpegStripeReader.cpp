#include "pictures/jpeg/JpegStripeReader.h"

#include "pictures/jpeg/JpegRandomAccess.h"
#include "pictures/jpeg/JpegReader.h"

#include <cstring>

namespace Glimmerwick::Jpeg {

namespace {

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

} // namespace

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

} // namespace Glimmerwick::Jpeg

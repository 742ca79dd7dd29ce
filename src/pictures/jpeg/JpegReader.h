#pragma once

#include "pictures/jpeg/JpegDecoder.h"

#include <QByteArray>
#include <QtGlobal>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

class QIODevice;

namespace Glimmerwick::Jpeg {

struct RandomAccess;

// A decoder's source, error and progress managers in one; readerOf finds it from the error
// manager that libjpeg passes to every handler.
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

Reader& readerOf(j_common_ptr cinfo);
Reader& readerOf(j_decompress_ptr cinfo);

// An error ends the decoding at the reader's `jump`; messages are not shown.
void errorExit(j_common_ptr cinfo);
void quiet(j_common_ptr);
// Called before each step of reading; holds the file to the scan limits as it is read.
void countScans(j_common_ptr common);

// As libjpeg's own sources do at the end of the file: an end-of-image marker, so that a
// short file ends in grey.
void endOfFile(j_decompress_ptr cinfo, Reader& reader);
// Reads on from the reader's device.
boolean fillInput(j_decompress_ptr cinfo);

// Makes `reader` the source of `cinfo`, filled by `fill`.
void setUp(jpeg_decompress_struct& cinfo, Reader& reader, boolean (*fill)(j_decompress_ptr));

// Decodes the next row into `line`; a CMYK row goes through `cmyk` on its way.
void readRow(jpeg_decompress_struct& cinfo, uchar* line, JSAMPARRAY cmyk);

} // namespace Glimmerwick::Jpeg

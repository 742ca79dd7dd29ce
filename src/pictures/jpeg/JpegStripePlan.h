#pragma once

#include <QtGlobal>

#include <cstdio>

#include <jpeglib.h>

namespace Glimmerwick::Jpeg {

// Rows of MCUs (iMCU rows) each stripe decodes at the least: each stripe but the first
// decodes one more above its own, and drops it.
constexpr int MinStripeRows = 2;
// Larger headers (comments, thumbnails) are decoded on one thread.
constexpr qint64 MaxStripeHeaderBytes = 256 * 1024;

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
bool fitsStripes(const jpeg_decompress_struct& cinfo);

// Read from the decoder that has read the file's headers.
StripePlan planOf(const jpeg_decompress_struct& cinfo, qint64 headerStart, qint64 dataStart);

} // namespace Glimmerwick::Jpeg

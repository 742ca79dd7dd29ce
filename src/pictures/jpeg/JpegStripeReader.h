#pragma once

#include <cstdio>

#include <jpeglib.h>

namespace Glimmerwick::Jpeg {

// Fills a stripe's reader: the file's headers first, then the compressed data from the
// stripe's start on, its restart markers renumbered.
boolean fillStripe(j_decompress_ptr cinfo);

} // namespace Glimmerwick::Jpeg

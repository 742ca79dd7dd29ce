#pragma once

#include "pictures/jpeg/JpegDecoder.h"

class QImage;

namespace Glimmerwick::Jpeg {

struct RandomAccess;
struct StripePlan;

// Decodes the picture `plan` describes into `image`, made at its decoded size, in stripes on
// this thread and up to `threads` - 1 decode helpers; `stripes` (when given) is set to how
// many stripes were decoded.
JpegFailure decodeInStripes(const RandomAccess& access, const StripePlan& plan, int threads, QImage& image, int* stripes);

} // namespace Glimmerwick::Jpeg

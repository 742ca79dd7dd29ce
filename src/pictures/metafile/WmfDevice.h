// libwmf's headers define U8, U16, U32, S16 and S32 as macros: no Qt header may follow them,
// so this header, and every file that includes it, includes none.
#pragma once

#include "pictures/metafile/WmfPlayer.h"

#include <cstddef>
#include <vector>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

namespace Glimmerwick::Wmf {

// What the device keeps while libwmf plays a metafile: its device data.
struct Recorder {
    Drawing* drawing = nullptr;
    bool full = false;
    const std::vector<bool>* characterHeight = nullptr;
    const MeasureText* measure = nullptr;
    std::size_t fonts = 0;  // fonts created so far in this pass
    long long bitmapPixels = 0;
    std::size_t points = 0;
};

// Gives libwmf the device that records each drawing call as a step, and the fonts' measures.
void installDevice(wmfAPI* api);

} // namespace Glimmerwick::Wmf

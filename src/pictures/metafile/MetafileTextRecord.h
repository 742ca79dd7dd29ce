#pragma once

#include "pictures/metafile/MetafileCanvas.h"
#include "pictures/metafile/MetafileRecord.h"
#include "pictures/metafile/MetafileText.h"

namespace Glimmerwick::Wmf {

// TextOut, or ExtTextOut when `extended`: the text in the selected font, with the record's
// own advances or the device's spacing, its rectangle by the ETO flags, and the current
// position moved along under TA_UPDATECP.
bool textRecord(const Record& r, Canvas& canvas, MetafileText::TextMeasurer& measure, bool extended);

} // namespace Glimmerwick::Wmf

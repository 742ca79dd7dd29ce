#pragma once

#include "pictures/metafile/MetafileDrawing.h"
#include "pictures/metafile/MetafileScanner.h"
#include "pictures/metafile/MetafileText.h"

#include <QByteArray>

namespace Glimmerwick::Wmf {

// Plays the records of a scanned metafile as the Windows graphics device plays them, into
// drawing steps in device units: for a placeable file the header's units from the frame's
// corner, for a plain one its own units (points under a metric map mode). The device keeps
// its state (mapping, objects, colours, modes, current position, clipping) and saves and
// restores it with SaveDC and RestoreDC. Records the device would ignore are ignored; false
// when a record the drawing needs is broken.
bool play(const QByteArray& bytes, const Scan& scan, const MetafileText::TextMeasurer& measure, Drawing& drawing);

} // namespace Glimmerwick::Wmf

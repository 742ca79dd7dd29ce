#pragma once

#include <QIcon>
#include <QImage>

namespace Glimmerwick {

// The program's icon: a candle whose flame glimmers, drawn in the 16 classic colours.
// `size` is the edge in pixels; 32 is the design size, larger sizes redraw the same picture.
QImage drawAppIcon(int size = 32);
QIcon appIcon();

} // namespace Glimmerwick

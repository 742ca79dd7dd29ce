#pragma once

#include "forms/Form.h"

#include <cstddef>

namespace Glimmerwick {

// A show form: caption "Form1", black, borderless, covering the whole screen, not in the
// taskbar, with the given design inside size in twips.
FormDesign showDesign(int width, int height);

// The size in pixels at which a show draws the control of that name in its layout: where a
// picker has its pictures made ahead, before the show is loaded.
QSize drawnSize(FormLayout layout, const char* control);

// The stack the program reserves (`reserveStack`) for nested shows: every restart of the
// moving show runs nested inside the pause of the show before it.
constexpr std::size_t NestedShowsStack = std::size_t(96) << 20;

} // namespace Glimmerwick

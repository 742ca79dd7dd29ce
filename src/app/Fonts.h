#pragma once

namespace Glimmerwick {

// Maps the faces the forms name (Tahoma, MS Sans Serif, Arial) to the closest installed
// ones and makes MS Sans Serif 8 point the default font of every form.
void installFonts();

} // namespace Glimmerwick

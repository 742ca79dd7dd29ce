#pragma once

#include <string>

namespace Glimmerwick {

// Why the program cannot open the X display it is about to use, as one line for the user, or
// an empty string when it can. Qt aborts when its platform cannot start; this lets main()
// say so and exit cleanly first. Only the X11 platform is checked: with another one asked
// for (`-platform`, QT_QPA_PLATFORM), or a Wayland session and no DISPLAY, it gives "".
std::string displayProblem(int argc, char* argv[]);

} // namespace Glimmerwick

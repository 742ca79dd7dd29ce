#pragma once

#include <string>

namespace Glimmerwick {

// Why the program cannot open the X display it is about to use, as one line for the user, or
// an empty string when it can. Qt aborts when its platform cannot start; this lets main()
// say so and exit cleanly first. Only the X11 platform is checked: with another one asked
// for (`-platform`, QT_QPA_PLATFORM) it gives "". A Wayland display alone is no display for
// it: the program runs on X11, and under Wayland through XWayland.
std::string displayProblem(int argc, char* argv[]);

// Has Qt start on X11 when no platform is asked for, also in a Wayland session where Qt
// would otherwise choose its Wayland platform.
void preferX11(int argc, char* argv[]);

} // namespace Glimmerwick

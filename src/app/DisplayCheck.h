#pragma once

#include <string>

namespace Glimmerwick {

// Why the program cannot open the X display it is about to use, as one line for the user, or
// an empty string when it can. Qt aborts when its platform cannot start; this lets main()
// say so and exit cleanly first. Only the X11 platform is checked: with another one asked
// for (`-platform`, QT_QPA_PLATFORM) it gives "". A Wayland display alone is no display for
// it: the program runs on X11, and under Wayland through XWayland, also where the session
// asks every program for Wayland (QT_QPA_PLATFORM=wayland).
std::string displayProblem(int argc, char* argv[]);

// Has Qt start on X11 unless another platform than Wayland is asked for: also in a Wayland
// session, where Qt would otherwise choose its Wayland platform. A `-platform` on the
// command line is left to Qt.
void preferX11(int argc, char* argv[]);

} // namespace Glimmerwick

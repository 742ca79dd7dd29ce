#include "app/DisplayCheck.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace Glimmerwick {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The value of a Qt command-line option given as "-name value" or "--name value".
std::string option(int argc, char* argv[], std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name)
            return argv[i + 1];
    }
    return "";
}

// Connects to the display and disconnects again; gives the server's reason for a refusal,
// which libxcb writes straight to standard error, so that it can go in our one line instead.
bool canConnect(const std::string& display, std::string& reason)
{
    int pipeEnds[2];
    const int savedError = dup(STDERR_FILENO);
    const bool capture = savedError >= 0 && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0;
    if (capture)
        dup2(pipeEnds[1], STDERR_FILENO);

    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);

    if (capture) {
        dup2(savedError, STDERR_FILENO);
        close(pipeEnds[1]);
        char text[512];
        const ssize_t length = read(pipeEnds[0], text, sizeof text);
        close(pipeEnds[0]);
        for (ssize_t i = 0; i < length; ++i)
            if (text[i] != '\n' && text[i] != '\r' && text[i] != '\0')
                reason += text[i];
    }
    if (savedError >= 0)
        close(savedError);
    while (!reason.empty() && reason.back() == ' ')
        reason.pop_back();
    return connected;
}

// The first platform of "xcb:option=value" or of a fallback list "xcb;wayland".
std::string firstPlatform(const std::string& platforms)
{
    return platforms.substr(0, platforms.find_first_of(":;"));
}

// The platform the program starts on: the command line's, else the environment's, where none
// and Wayland (a session's setting for every program) both stand for X11.
std::string startPlatform(int argc, char* argv[])
{
    if (const std::string asked = option(argc, argv, "platform"); !asked.empty())
        return firstPlatform(asked);
    const std::string set = firstPlatform(environment("QT_QPA_PLATFORM"));
    return set.empty() || set.starts_with("wayland") ? "xcb" : set;
}

} // namespace

void preferX11(int argc, char* argv[])
{
    if (option(argc, argv, "platform").empty() && startPlatform(argc, argv) == "xcb")
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}

std::string displayProblem(int argc, char* argv[])
{
    if (startPlatform(argc, argv) != "xcb")
        return "";

    std::string display = option(argc, argv, "display");
    if (display.empty())
        display = environment("DISPLAY");
    if (display.empty()) {
        // The forms are placed where the program puts them, which Wayland leaves to the
        // compositor: under Wayland the program runs through XWayland.
        if (!environment("WAYLAND_DISPLAY").empty())
            return "glimmerwick: no X display is set (DISPLAY is empty, WAYLAND_DISPLAY is not); it needs an X11 "
                   "graphical desktop, or XWayland under Wayland";
        return "glimmerwick: no display is set (DISPLAY is empty); it needs a graphical desktop";
    }

    std::string reason;
    if (canConnect(display, reason))
        return "";
    return "glimmerwick: cannot open the display '" + display + "'" + (reason.empty() ? "" : " (" + reason + ")") +
        "; it needs a graphical desktop";
}

} // namespace Glimmerwick

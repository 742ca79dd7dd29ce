/*
 * Writes the Motif hints property on a form's native X window: which functions the form allows,
 * and that no decorations are wanted. The functions are gathered from the design as a bit mask,
 * then the whole property is replaced.
 */
#include "forms/WindowHints.h"

#include "forms/Form.h"

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace Glimmerwick {

namespace {

// The Motif window manager hints, as window managers read them.
constexpr std::uint32_t HintsFunctions = 1u << 0;
constexpr std::uint32_t HintsDecorations = 1u << 1;

constexpr std::uint32_t FunctionMove = 1u << 2;
constexpr std::uint32_t FunctionMinimize = 1u << 3;
constexpr std::uint32_t FunctionClose = 1u << 5;


xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 has the server create the atom if it does not exist yet. A failed request leaves the
    // reply null, which gives XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

} // namespace

void askWindowManager(QWidget* window, const FormDesign& design)
{
    if (design.border == BorderStyle::None)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 && QGuiApplication::platformName() == u"xcb" ? x11->connection() : nullptr;
    // internalWinId() is zero until the native window exists and, unlike winId(), does not create
    // it.
    if (!connection || !window->internalWinId())
        return;
    // Asked of the server once, as each lookup waits for a reply; a failed lookup is kept too.
    static const xcb_atom_t hintsAtom = atom(connection, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;

    // A movable form with both boxes gets 4 | 32 | 8 = 44.
    std::uint32_t functions = design.movable ? FunctionMove : 0;
    if (design.controlBox) {
        functions |= FunctionClose;
        if (design.minButton)
            functions |= FunctionMinimize;
    }
    // The form draws its title bar and border itself.
    const std::uint32_t decorations = 0;
    // flags, functions, decorations, input mode, status
    const std::array<std::uint32_t, 5> hints{HintsFunctions | HintsDecorations, functions, decorations, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->internalWinId()), hintsAtom, hintsAtom,
                        32, std::uint32_t(hints.size()), hints.data());
    // xcb buffers its requests; the flush sends this one now.
    xcb_flush(connection);
}

} // namespace Glimmerwick

#pragma once

class QWidget;

namespace Glimmerwick {

struct FormDesign;

// The decorations and functions a form's window asks of the X window manager (the Motif
// hints; the manager answers in _NET_WM_ALLOWED_ACTIONS). A bordered form has a title bar;
// the control box brings the control menu and the close box, the minimise button its box;
// no form has a maximise box or can be resized; one that may not be moved offers no Move.
// A form that draws its own title bar asks for no decorations. Qt writes these hints from
// the window flags but cannot say "no Move" without buttons, so they are written again here,
// each time before the window is mapped. Borderless forms keep Qt's, which ask for no
// decorations. Does nothing off X11.
void askWindowManager(QWidget* window, const FormDesign& design);

} // namespace Glimmerwick

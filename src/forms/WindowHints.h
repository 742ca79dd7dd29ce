#pragma once

class QWidget;

namespace Glimmerwick {

struct FormDesign;

// The functions a form's window allows the X window manager (the Motif hints; the manager
// answers in _NET_WM_ALLOWED_ACTIONS): Close and Minimise only with the control box and the
// minimise box, Move only for a form that may be moved, never Maximise or Resize. A bordered
// form draws its own title bar and border (TitleBar) and asks for no decorations. Qt writes
// these hints from the window flags but cannot say all of this, so they are written again
// here, each time before the window is mapped. Borderless forms keep Qt's, which ask for no
// decorations. Does nothing off X11.
void askWindowManager(QWidget* window, const FormDesign& design);

} // namespace Glimmerwick

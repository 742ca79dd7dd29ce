/*
 * Sets up a black, borderless window that opens maximised and stays off the taskbar; the
 * constructor hands that design to Form and adds nothing.
 */
#include "shows/frmOpt2Final.h"

#include "platform/FormRegistry.h"

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Form1");
    d.width = 12000;
    d.height = 9000;
    d.border = BorderStyle::None;
    d.maximized = true;
    d.showInTaskbar = false;
    d.backColor = Qt::black;
    return d;
}

} // namespace

frmOpt2Final::frmOpt2Final(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
}

} // namespace Glimmerwick

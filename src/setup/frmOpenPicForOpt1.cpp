#include "setup/frmOpenPicForOpt1.h"

#include "platform/FormRegistry.h"

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Open Picture:");
    d.width = 4815;
    d.height = 4140;
    d.movable = true;
    return d;
}

} // namespace

frmOpenPicForOpt1::frmOpenPicForOpt1(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
}

} // namespace Glimmerwick

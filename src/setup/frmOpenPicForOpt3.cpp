#include "setup/frmOpenPicForOpt3.h"

#include "platform/FormRegistry.h"

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Open Picture:");
    d.width = 3720;
    d.height = 3195;
    d.movable = true;
    return d;
}

} // namespace

frmOpenPicForOpt3::frmOpenPicForOpt3(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
}

} // namespace Glimmerwick

#include "setup/frmOpenPicsForOpt2.h"

#include "platform/FormRegistry.h"

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Open Pictures:");
    d.width = 7410;
    d.height = 6825;
    d.movable = true;
    return d;
}

} // namespace

frmOpenPicsForOpt2::frmOpenPicsForOpt2(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
}

} // namespace Glimmerwick

#include "setup/frmDir.h"

#include "platform/FormRegistry.h"

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Choose Direction:");
    d.width = 4695;
    d.height = 3270;
    d.movable = false;
    return d;
}

} // namespace

frmDir::frmDir(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
}

} // namespace Glimmerwick

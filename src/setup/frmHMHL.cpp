#include "setup/frmHMHL.h"

#include "platform/FormRegistry.h"

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Choose:");
    d.width = 4680;
    d.height = 2850;
    d.movable = false;
    return d;
}

} // namespace

frmHMHL::frmHMHL(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
}

} // namespace Glimmerwick

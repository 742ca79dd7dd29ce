#include "text/frmST.h"

#include "platform/FormRegistry.h"

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Stationary Text");
    d.width = 5535;
    d.height = 4965;
    d.movable = false;
    return d;
}

} // namespace

frmST::frmST(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
}

} // namespace Glimmerwick

#include "setup/frmSelectPicBasedScrSaver.h"

#include "platform/FormRegistry.h"

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Choose Type...");
    d.width = 3540;
    d.height = 3000;
    d.movable = false;
    return d;
}

} // namespace

frmSelectPicBasedScrSaver::frmSelectPicBasedScrSaver(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
}

} // namespace Glimmerwick

/*
 * Adds the program's forms to the registry and checks, while compiling, that the names in
 * WayBack.h are those of the real forms.
 */
#include "shell/Program.h"

#include "forms/FormRegistry.h"
#include "moving/frmDir.h"
#include "moving/frmOpenPicForOpt3.h"
#include "moving/frmopt3final.h"
#include "saverkit/WayBack.h"
#include "shell/frmMain.h"
#include "shell/frmSBI.h"
#include "shell/frmSelectPicBasedScrSaver.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpenPicsForOpt2.h"
#include "slides/frmOpt2Final.h"
#include "still/frmOpenPicForOpt1.h"
#include "still/frmOpt1Final.h"
#include "text/frmOpt4Final.h"
#include "text/frmST.h"

#include <string_view>

namespace Glimmerwick {

// string_view compares characters, where == on two plain pointers would compare addresses. A
// renamed form stops the build here.
static_assert(std::string_view(TypeChooser::Name) == frmSelectPicBasedScrSaver::Name);
static_assert(std::string_view(MainWindow::Name) == frmMain::Name);

void registerForms(FormRegistry& forms)
{
    // A new form needs a line here and a place in frmMain::unloadSequence.
    forms.add<frmMain>();
    forms.add<frmSBI>();
    forms.add<frmSelectPicBasedScrSaver>();
    forms.add<frmOpenPicForOpt1>();
    forms.add<frmDir>();
    forms.add<frmOpenPicForOpt3>();
    forms.add<frmHMHL>();
    forms.add<frmOpenPicsForOpt2>();
    forms.add<frmOpt1Final>();
    forms.add<frmopt3final>();
    forms.add<frmOpt2Final>();
    forms.add<frmOpt4Final>();
    forms.add<frmST>();
}

} // namespace Glimmerwick

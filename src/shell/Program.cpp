#include "shell/Program.h"

#include "platform/FormRegistry.h"
#include "shell/frmMain.h"
#include "shell/frmSBI.h"
#include "setup/frmSelectPicBasedScrSaver.h"
#include "setup/frmOpenPicForOpt1.h"
#include "setup/frmDir.h"
#include "setup/frmOpenPicForOpt3.h"
#include "setup/frmHMHL.h"
#include "setup/frmOpenPicsForOpt2.h"
#include "shows/frmOpt1Final.h"
#include "shows/frmopt3final.h"
#include "shows/frmOpt2Final.h"
#include "shows/frmOpt4Final.h"
#include "text/frmST.h"

namespace Glimmerwick {

void registerForms(FormRegistry& forms)
{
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

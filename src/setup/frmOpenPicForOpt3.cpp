/*
 * Lets the user pick the file for the moving picture and starts the show. OK and a double-click in
 * the file list both run Command1_Click, which passes neither path nor picture to the show. Cancel
 * goes back to the direction chooser.
 */
#include "setup/frmOpenPicForOpt3.h"

#include "platform/Controls.h"
#include "platform/FormRegistry.h"
#include "setup/frmDir.h"
#include "shows/frmopt3final.h"

#include <QPushButton>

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

const BrowserLayout frmOpenPicForOpt3::Browser1Layout = {
    {120, 120, 1695, 315},
    {120, 480, 1695, 2565},
    {1920, 120, 1695, 2430},
};

// Browser1 must be declared ahead of the three list members, which are initialised from it.
frmOpenPicForOpt3::frmOpenPicForOpt3(FormRegistry& forms)
    : Form(forms, Name, makeDesign()),
      Browser1(*this, inside(), Browser1Layout, MsgBoxStyle::Exclamation, [this] { Command1_Click(); }),
      Drive1(Browser1.Drive1),
      Dir1(Browser1.Dir1),
      File1(Browser1.File1)
{
    Command2 = makeButton(inside(), "Command2", QStringLiteral("Cancel"), {1920, 2640, 855, 495});
    Command1 = makeButton(inside(), "Command1", QStringLiteral("&OK"), {2880, 2640, 735, 495});
    tabOrder({Drive1, Dir1, File1, Command1, Command2});

    on(Command1, &QPushButton::clicked, &frmOpenPicForOpt3::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmOpenPicForOpt3::Command2_Click);
}

void frmOpenPicForOpt3::Command1_Click()
{
    ShowCursor(false);
    // An earlier show is dropped first, so that the one below starts from a new load.
    forms().unload<frmopt3final>();
    // The show's whole step loop runs inside this Show; should the program end meanwhile,
    // this handler ends there too.
    forms().show<frmopt3final>();
    // Reached once the show has returned, so the picker is not hidden while the step loop runs.
    forms().hide<frmOpenPicForOpt3>();
}

void frmOpenPicForOpt3::Command2_Click()
{
    forms().hide<frmOpenPicForOpt3>();
    forms().show<frmDir>();
}

} // namespace Glimmerwick

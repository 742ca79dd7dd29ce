/*
 * Lets the user pick a picture and starts the show with it. The browser supplies the drive, folder
 * and file lists, and m_ahead follows its selection. The show is handed nothing: its Form_Load
 * fetches the path and the prepared rendering back from this form.
 */
#include "moving/frmOpenPicForOpt3.h"

#include "forms/FormRegistry.h"
#include "moving/frmDir.h"
#include "moving/frmopt3final.h"
#include "saverkit/DecodeAhead.h"
#include "saverkit/ShowDesign.h"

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

using K = ControlKind;

constexpr ControlRow Rows[] = {
    {"Drive1", K::DriveList, "", {120, 120, 1695, 315}, 0},
    {"Dir1", K::DirList, "", {120, 480, 1695, 2565}, 1},
    {"File1", K::FileList, PictureBrowser::Pattern, {1920, 120, 1695, 2430}, 2},
    {"Command2", K::Button, "Cancel", {1920, 2640, 855, 495}, 4},
    {"Command1", K::Button, "&OK", {2880, 2640, 735, 495}, 3},
};

} // namespace

const FormLayout frmOpenPicForOpt3::Layout = Rows;

// The order of the members matters: the three list pointers are read from Browser1, and m_ahead
// needs File1. The size comes from the show's own layout, so the rendering fits Image1: 7095 by
// 5415 twips, or 473 by 361 pixels.
frmOpenPicForOpt3::frmOpenPicForOpt3(FormRegistry& forms)
    : Form(forms, Name, makeDesign(), Layout),
      Browser1(*this, MsgBoxStyle::Exclamation, [this] { Command1_Click(); }),
      Drive1(Browser1.Drive1),
      Dir1(Browser1.Dir1),
      File1(Browser1.File1),
      Command2(control<QPushButton>("Command2")),
      Command1(control<QPushButton>("Command1")),
      m_ahead(new DecodeAhead(File1, drawnSize(frmopt3final::Layout, "Image1")))
{
    m_ahead->followSelection(Browser1);

    on(Command1, &QPushButton::clicked, &frmOpenPicForOpt3::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmOpenPicForOpt3::Command2_Click);
}

void frmOpenPicForOpt3::Command1_Click()
{
    // Balanced by ShowCursor(true) in the show's dismiss.
    ShowCursor(false);
    // An earlier show may still be loaded, hidden and moving. Unloading it makes the next show
    // load afresh, with the present picture and direction.
    forms().unload<frmopt3final>();
    // The show's whole step loop runs inside this Show; should the program end meanwhile,
    // this handler ends there too.
    forms().show<frmopt3final>();
    forms().hide<frmOpenPicForOpt3>();
}

void frmOpenPicForOpt3::Command2_Click()
{
    forms().hide<frmOpenPicForOpt3>();
    forms().show<frmDir>();
}

} // namespace Glimmerwick

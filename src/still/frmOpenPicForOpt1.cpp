/*
 * Lets the user pick one picture file and starts the still show with it. Command1_Click composes
 * the path, loads the picture and puts it straight into the Image1 of frmOpt1Final. The look-ahead
 * follows the browser's selection and supplies a rendering sized for that Image1. Cancel returns
 * to the type chooser and loads the picker anew.
 */
#include "still/frmOpenPicForOpt1.h"

#include "forms/FormRegistry.h"
#include "forms/StretchImage.h"
#include "forms/LoadPicture.h"
#include "saverkit/DecodeAhead.h"
#include "saverkit/ShowDesign.h"
#include "saverkit/WayBack.h"
#include "still/frmOpt1Final.h"

#include <QPushButton>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Open Picture:");
    d.width = 4815;
    d.height = 4140;
    d.movable = true;
    return d;
}

using K = ControlKind;

constexpr ControlRow Rows[] = {
    {"Drive1", K::DriveList, "", {120, 120, 2175, 315}, 0},
    {"Dir1", K::DirList, "", {120, 480, 2175, 3465}, 1},
    {"File1", K::FileList, PictureBrowser::Pattern, {2400, 120, 2295, 2820}, 2},
    {"Command1", K::Button, "&Add Picture", {2400, 3120, 2295, 375}, 3},
    {"Command2", K::Button, "Cancel", {2400, 3600, 2295, 375}, 4},
};

} // namespace

const FormLayout frmOpenPicForOpt1::Layout = Rows;

const QString frmOpenPicForOpt1::LoadNote = QStringLiteral(
    "If the file you tried to load was in a drive and not a folder, then you must move that file to a "
    "folder and try again.  I'm sorry about this small problem!");

frmOpenPicForOpt1::frmOpenPicForOpt1(FormRegistry& forms)
    : Form(forms, Name, makeDesign(), Layout),
      Browser1(*this, MsgBoxStyle::Critical, [this] { Command1_Click(); }),
      Drive1(Browser1.Drive1),
      Dir1(Browser1.Dir1),
      File1(Browser1.File1),
      Command1(control<QPushButton>("Command1")),
      Command2(control<QPushButton>("Command2")),
      m_ahead(new DecodeAhead(File1, drawnSize(frmOpt1Final::Layout, "Image1")))
{
    m_ahead->followSelection(Browser1);

    on(Command1, &QPushButton::clicked, &frmOpenPicForOpt1::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmOpenPicForOpt1::Command2_Click);
}

void frmOpenPicForOpt1::Command1_Click()
{
    // The pointer goes before the show comes up, so a RuntimeError from here on has to give it
    // back, which the catch does.
    ShowCursor(false);
    try {
        const QString path = Browser1.composedPath();
        const Picture picture = LoadPicture(path);
        // Set before the show is put up, so that it appears with its picture. A failed load throws
        // ahead of this line, which leaves the show's picture as it was and the picker on screen.
        forms().get<frmOpt1Final>().Image1->setPicture(picture, m_ahead->rendering(picture));
        forms().show<frmOpt1Final>();
        forms().hide<frmOpenPicForOpt1>();
    } catch (const RuntimeError& error) {
        // Undo the hide above, so that the boxes and the picker keep their pointer.
        ShowCursor(true);
        MsgBox(error.description(), MsgBoxStyle::Critical, QStringLiteral("Error:"));
        MsgBox(LoadNote, MsgBoxStyle::Exclamation, QStringLiteral("Note:"));
    }
}

void frmOpenPicForOpt1::Command2_Click()
{
    // The chooser goes up first; the unload and load then leave a picker that is loaded but not
    // shown.
    forms().show<TypeChooser>();
    forms().unload<frmOpenPicForOpt1>();
    forms().load<frmOpenPicForOpt1>();
}

} // namespace Glimmerwick

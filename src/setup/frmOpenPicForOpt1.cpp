/*
 * Lets the user pick one file and shows it as a still picture. The button and a double-click in
 * the file list both reach Command1_Click, which loads the file, hands the picture to frmOpt1Final
 * and then swaps the two forms. A file that cannot be loaded leaves the picker up, with two
 * messages.
 */
#include "setup/frmOpenPicForOpt1.h"

#include "platform/Controls.h"
#include "platform/FormRegistry.h"
#include "platform/Picture.h"
#include "platform/StretchImage.h"
#include "setup/frmSelectPicBasedScrSaver.h"
#include "shows/frmOpt1Final.h"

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

// The first two boxes share the left column; the third ends at 120 + 2820 = 2940, above the
// buttons that start at 3120.
const BrowserLayout Lists{
    {120, 120, 2175, 315},
    {120, 480, 2175, 3465},
    {2400, 120, 2295, 2820},
};

} // namespace

const QString frmOpenPicForOpt1::LoadNote = QStringLiteral(
    "If the file you tried to load was in a drive and not a folder, then you must move that file to a "
    "folder and try again.  I'm sorry about this small problem!");

// Members are initialised in the order of their declaration, so m_browser must be declared ahead
// of the three that are taken from it.
frmOpenPicForOpt1::frmOpenPicForOpt1(FormRegistry& forms)
    : Form(forms, Name, makeDesign()),
      m_browser(*this, inside(), Lists, MsgBoxStyle::Critical, [this] { Command1_Click(); }),
      Drive1(m_browser.Drive1),
      Dir1(m_browser.Dir1),
      File1(m_browser.File1)
{
    Command1 = makeButton(inside(), "Command1", QStringLiteral("&Add Picture"), {2400, 3120, 2295, 375});
    Command2 = makeButton(inside(), "Command2", QStringLiteral("Cancel"), {2400, 3600, 2295, 375});
    tabOrder({Drive1, Dir1, File1, Command1, Command2});

    on(Command1, &QPushButton::clicked, &frmOpenPicForOpt1::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmOpenPicForOpt1::Command2_Click);
}

void frmOpenPicForOpt1::Command1_Click()
{
    ShowCursor(false);
    try {
        const QString path = m_browser.composedPath();
        // Loaded into a local first, so a failure here leaves the show form untouched.
        const Picture picture = LoadPicture(path);
        // Set before the show appears, so it comes up with this picture in place.
        forms().get<frmOpt1Final>().Image1->setPicture(picture);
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
    forms().show<frmSelectPicBasedScrSaver>();
    forms().unload<frmOpenPicForOpt1>();
    forms().load<frmOpenPicForOpt1>();
}

} // namespace Glimmerwick

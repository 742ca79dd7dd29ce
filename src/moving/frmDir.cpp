/*
 * Builds the dialog of eight direction options and links it to its neighbours: OK leads to the
 * picture picker, Back to the type chooser. Neither handler reads the options. The show looks them
 * up on this form when it starts, through chosenDirection, so the form is hidden here and not
 * unloaded.
 */
#include "moving/frmDir.h"

#include "forms/FormRegistry.h"
#include "forms/OptionButton.h"
#include "moving/frmOpenPicForOpt3.h"
#include "saverkit/WayBack.h"

#include <QPushButton>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Choose Direction:");
    // Twips: 4695 by 3270 is 313 by 218 pixels.
    d.width = 4695;
    d.height = 3270;
    d.movable = false;
    return d;
}

using K = ControlKind;

// The last number is the tab position, which differs from the row order: opt3 has 3 and opt2 has
// 6. The constructor finds the controls by the names in the first column, so a name changed here
// must change there too.
constexpr ControlRow Rows[] = {
    {"Command1", K::Button, "&OK", {2400, 2640, 1455, 495}, 0},
    {"Command2", K::Button, "Back", {840, 2640, 1455, 495}, 1},
    {"opt1", K::Option, "Right To Left", {1200, 360, 1335, 315}, 2},
    {"opt2", K::Option, "Left To Right", {1200, 600, 1335, 255}, 6},
    {"opt3", K::Option, "Down", {1200, 840, 1215, 255}, 3},
    {"opt4", K::Option, "Up", {1200, 1080, 1215, 255}, 5},
    {"opt5", K::Option, "Diagonal (Top Right To Bottom Left)", {1200, 1320, 3015, 255}, 4},
    {"opt6", K::Option, "Diagonal (Top Left To Bottom Right)", {1200, 1560, 3015, 255}, 7},
    {"opt7", K::Option, "Diagonal (Bottom Left To Top Right)", {1200, 1800, 3015, 255}, 8},
    {"opt8", K::Option, "Diagonal (Bottom Right To Top Left)", {1200, 2040, 3015, 255}, 9},
};

} // namespace

const FormLayout frmDir::Layout = Rows;

frmDir::frmDir(FormRegistry& forms)
    : Form(forms, Name, makeDesign(), Layout),
      opt1(control<OptionButton>("opt1")),
      opt2(control<OptionButton>("opt2")),
      opt3(control<OptionButton>("opt3")),
      opt4(control<OptionButton>("opt4")),
      opt5(control<OptionButton>("opt5")),
      opt6(control<OptionButton>("opt6")),
      opt7(control<OptionButton>("opt7")),
      opt8(control<OptionButton>("opt8")),
      Command2(control<QPushButton>("Command2")),
      Command1(control<QPushButton>("Command1"))
{
    on(Command1, &QPushButton::clicked, &frmDir::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmDir::Command2_Click);
}

void frmDir::Command1_Click()
{
    forms().show<frmOpenPicForOpt3>();
    forms().hide<frmDir>();
}

void frmDir::Command2_Click()
{
    // There may be a moment with no form on screen; main has turned off quitting on the last
    // closed window, so the program goes on.
    forms().hide<frmDir>();
    forms().show<TypeChooser>();
}

} // namespace Glimmerwick

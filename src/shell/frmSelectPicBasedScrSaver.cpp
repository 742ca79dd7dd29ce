/*
 * Asks which of three kinds of picture saver to set up and opens the form that starts it. OK turns
 * the checked option into a pointer to a FormRegistry member function and calls it; Cancel goes
 * back to the main window. Both ways unload the chooser, but only Cancel loads it again at once.
 */
#include "shell/frmSelectPicBasedScrSaver.h"

#include "forms/FormRegistry.h"
#include "forms/OptionButton.h"
#include "moving/frmDir.h"
#include "shell/frmMain.h"
#include "slides/frmHMHL.h"
#include "still/frmOpenPicForOpt1.h"

#include <QLabel>
#include <QPushButton>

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

using K = ControlKind;

// The last number is the tab position, so OK (3) comes before Cancel (4) although its row stands
// later.
constexpr ControlRow Rows[] = {
    {"Label1", K::Label, "Please select what type of picture-based screen saver you would like:",
     {360, 360, 3135, 495}},
    {"Option1", K::Option, "Single, Non-Moving Picture", {600, 1080, 2295, 255}, 0},
    {"Option2", K::Option, "Single Moving Picture", {600, 1440, 2055, 255}, 1},
    {"Option3", K::Option, "Several Alternating Pictures", {600, 1800, 2415, 255}, 2},
    {"Command2", K::Button, "Cancel", {240, 2520, 1455, 375}, 4},
    {"Command1", K::Button, "&OK", {1800, 2520, 1455, 375}, 3},
};

} // namespace

const FormLayout frmSelectPicBasedScrSaver::Layout = Rows;

frmSelectPicBasedScrSaver::frmSelectPicBasedScrSaver(FormRegistry& forms)
    : Form(forms, Name, makeDesign(), Layout),
      Label1(control<QLabel>("Label1")),
      Option1(control<OptionButton>("Option1")),
      Option2(control<OptionButton>("Option2")),
      Option3(control<OptionButton>("Option3")),
      Command2(control<QPushButton>("Command2")),
      Command1(control<QPushButton>("Command1"))
{
    on(Command1, &QPushButton::clicked, &frmSelectPicBasedScrSaver::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmSelectPicBasedScrSaver::Command2_Click);
}

void frmSelectPicBasedScrSaver::Command1_Click()
{
    // Read before anything is hidden or unloaded, because the answer lives in the option buttons
    // of this form.
    const ShowForm showNext = nextForm();
    if (!showNext)
        return; // nothing chosen: the chooser stays up
    forms().hide<frmSelectPicBasedScrSaver>();
    (forms().*showNext)();
    forms().unload<frmSelectPicBasedScrSaver>();
}

void frmSelectPicBasedScrSaver::Command2_Click()
{
    forms().unload<frmSelectPicBasedScrSaver>();
    forms().show<frmMain>();
    forms().load<frmSelectPicBasedScrSaver>();
}

frmSelectPicBasedScrSaver::ShowForm frmSelectPicBasedScrSaver::nextForm() const
{
    // Each branch gives the address of one show<> instantiation, which Command1_Click calls
    // through forms(). A new kind needs a branch here as well as a row in the table.
    if (Option1->isChecked())
        return &FormRegistry::show<frmOpenPicForOpt1>;
    if (Option3->isChecked())
        return &FormRegistry::show<frmHMHL>;
    if (Option2->isChecked())
        return &FormRegistry::show<frmDir>;
    return nullptr;
}

} // namespace Glimmerwick

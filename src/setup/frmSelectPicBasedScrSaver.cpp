/*
 * Offers three kinds of picture saver and opens the first setup form of the chosen one. nextForm
 * turns the checked option into a pointer to the matching show function of the registry, and
 * Command1_Click calls through it. Cancel goes back to frmMain and loads this form again.
 */
#include "setup/frmSelectPicBasedScrSaver.h"

#include "platform/Controls.h"
#include "platform/FormRegistry.h"
#include "platform/OptionButton.h"
#include "setup/frmDir.h"
#include "setup/frmHMHL.h"
#include "setup/frmOpenPicForOpt1.h"
#include "shell/frmMain.h"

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

} // namespace

frmSelectPicBasedScrSaver::frmSelectPicBasedScrSaver(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
    QWidget* form = inside();
    Label1 = makeLabel(form, "Label1",
                       QStringLiteral("Please select what type of picture-based screen saver you would like:"),
                       {360, 360, 3135, 495});
    Option1 = makeOption(form, "Option1", QStringLiteral("Single, Non-Moving Picture"), {600, 1080, 2295, 255});
    Option2 = makeOption(form, "Option2", QStringLiteral("Single Moving Picture"), {600, 1440, 2055, 255});
    Option3 = makeOption(form, "Option3", QStringLiteral("Several Alternating Pictures"), {600, 1800, 2415, 255});
    Command2 = makeButton(form, "Command2", QStringLiteral("Cancel"), {240, 2520, 1455, 375});
    Command1 = makeButton(form, "Command1", QStringLiteral("&OK"), {1800, 2520, 1455, 375});
    // OK comes before Cancel in the tab order, although Cancel is made first and stands to its
    // left.
    tabOrder({Option1, Option2, Option3, Command1, Command2});

    on(Command1, &QPushButton::clicked, &frmSelectPicBasedScrSaver::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmSelectPicBasedScrSaver::Command2_Click);
}

void frmSelectPicBasedScrSaver::Command1_Click()
{
    // The options are read while the form is still loaded and visible; the steps below need only
    // the pointer.
    const ShowForm showNext = nextForm();
    if (!showNext)
        return; // nothing chosen: the chooser stays up
    forms().hide<frmSelectPicBasedScrSaver>();
    (forms().*showNext)();
    // The unload comes last, after the next form has been shown.
    forms().unload<frmSelectPicBasedScrSaver>();
}

void frmSelectPicBasedScrSaver::Command2_Click()
{
    forms().unload<frmSelectPicBasedScrSaver>();
    forms().show<frmMain>();
    forms().load<frmSelectPicBasedScrSaver>();
}

// The result is a member function pointer, not a form, so nothing is shown until the caller
// applies it to the registry. A further option needs one more test here and no change in the
// handler.
frmSelectPicBasedScrSaver::ShowForm frmSelectPicBasedScrSaver::nextForm() const
{
    if (Option1->isChecked())
        return &FormRegistry::show<frmOpenPicForOpt1>;
    if (Option3->isChecked())
        return &FormRegistry::show<frmHMHL>;
    if (Option2->isChecked())
        return &FormRegistry::show<frmDir>;
    // No option is checked; the caller takes null as a sign to do nothing.
    return nullptr;
}

} // namespace Glimmerwick

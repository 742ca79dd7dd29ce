/*
 * Builds a dialog with eight direction options and leads on to the picture picker or back to the
 * type chooser. Both buttons hide this form and do not unload it. Neither handler reads the
 * options.
 */
#include "setup/frmDir.h"

#include "platform/Controls.h"
#include "platform/FormRegistry.h"
#include "platform/OptionButton.h"
#include "setup/frmOpenPicForOpt3.h"
#include "setup/frmSelectPicBasedScrSaver.h"

#include <QPushButton>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Choose Direction:");
    d.width = 4695;
    d.height = 3270;
    d.movable = false;
    return d;
}

} // namespace

frmDir::frmDir(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
    QWidget* form = inside();
    Command1 = makeButton(form, "Command1", QStringLiteral("&OK"), {2400, 2640, 1455, 495});
    Command2 = makeButton(form, "Command2", QStringLiteral("Back"), {840, 2640, 1455, 495});
    // The rows start 240 apart, from 360 to 360 + 7 * 240 = 2040, so the last one ends at 2295,
    // above the buttons at 2640.
    opt1 = makeOption(form, "opt1", QStringLiteral("Right To Left"), {1200, 360, 1335, 315});
    opt2 = makeOption(form, "opt2", QStringLiteral("Left To Right"), {1200, 600, 1335, 255});
    opt3 = makeOption(form, "opt3", QStringLiteral("Down"), {1200, 840, 1215, 255});
    opt4 = makeOption(form, "opt4", QStringLiteral("Up"), {1200, 1080, 1215, 255});
    opt5 = makeOption(form, "opt5", QStringLiteral("Diagonal (Top Right To Bottom Left)"), {1200, 1320, 3015, 255});
    opt6 = makeOption(form, "opt6", QStringLiteral("Diagonal (Top Left To Bottom Right)"), {1200, 1560, 3015, 255});
    opt7 = makeOption(form, "opt7", QStringLiteral("Diagonal (Bottom Left To Top Right)"), {1200, 1800, 3015, 255});
    opt8 = makeOption(form, "opt8", QStringLiteral("Diagonal (Bottom Right To Top Left)"), {1200, 2040, 3015, 255});
    // The Tab key does not follow the screen here: after opt1 come opt3, opt5 and opt4, and only
    // then opt2.
    tabOrder({Command1, Command2, opt1, opt3, opt5, opt4, opt2, opt6, opt7, opt8});

    on(Command1, &QPushButton::clicked, &frmDir::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmDir::Command2_Click);
}

void frmDir::Command1_Click()
{
    // The picker is shown before this form is hidden, so one of the two is up throughout.
    forms().show<frmOpenPicForOpt3>();
    forms().hide<frmDir>();
}

void frmDir::Command2_Click()
{
    forms().hide<frmDir>();
    forms().show<frmSelectPicBasedScrSaver>();
}

} // namespace Glimmerwick

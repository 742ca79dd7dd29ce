/*
 * Asks for a picture count from 2 to 10 and a delay from 1 to 6 seconds, then opens the picture
 * list. OK refuses an empty box and otherwise reloads frmOpenPicsForOpt2, whose Form_Load reads
 * the count straight from Combo1. This form must therefore be loaded, with its choice in place,
 * whenever that list is loaded.
 */
#include "setup/frmHMHL.h"

#include "platform/Controls.h"
#include "platform/FormRegistry.h"
#include "setup/frmOpenPicsForOpt2.h"
#include "setup/frmSelectPicBasedScrSaver.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Choose:");
    d.width = 4680;
    d.height = 2850;
    d.movable = false;
    return d;
}

} // namespace

frmHMHL::frmHMHL(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
    // Made in tab order: Qt cannot always move a control ahead of those made before it.
    Command1 = makeButton(inside(), "Command1", QStringLiteral("&OK"), {3000, 2400, 1575, 375});
    Command2 = makeButton(inside(), "Command2", QStringLiteral("Cancel"), {1320, 2400, 1575, 375});
    // The picture list has ten path boxes, so a count above 10 would need more of them there.
    Combo1 = makePickList(inside(), "Combo1", {"2", "3", "4", "5", "6", "7", "8", "9", "10"}, {3480, 1440, 855, 315});
    Combo2 = makePickList(inside(), "Combo2", {"1", "2", "3", "4", "5", "6"}, {3480, 1800, 855, 315});
    Label3 = makeLabel(inside(), "Label3",
                       QStringLiteral("Choose how many pictures you want to add and also choose how long (in "
                                      "seconds) the delay time will be:"),
                       {360, 360, 4215, 855});
    QFont font(QStringLiteral("MS Sans Serif"));
    // The size is not a whole number, so it needs setPointSizeF; at 96 dpi it comes to 13 pixels.
    font.setPointSizeF(9.75);
    Label3->setFont(font);
    Label1 = makeLabel(inside(), "Label1", QStringLiteral("Number Of Pictures:"), {120, 1560, 1935, 255});
    Label2 = makeLabel(inside(), "Label2", QStringLiteral("Delay Interval (in seconds):"), {120, 1920, 1935, 255});
    keepOnOneLine(Label1);
    keepOnOneLine(Label2);
    tabOrder({Command1, Command2, Combo1, Combo2});

    on(Command1, &QPushButton::clicked, &frmHMHL::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmHMHL::Command2_Click);
}

void frmHMHL::Command1_Click()
{
    // The check comes before the picture list is touched, so a refused click leaves the list as it
    // was.
    if (Combo1->currentText().isEmpty() || Combo2->currentText().isEmpty()) {
        MsgBox(QStringLiteral("Please Select a number from each box!"), MsgBoxStyle::Exclamation,
               QStringLiteral("Error:"));
        return;
    }
    // Back to back: a slide show running hidden must never find the list unloaded.
    forms().unload<frmOpenPicsForOpt2>();
    forms().load<frmOpenPicsForOpt2>();
    forms().show<frmOpenPicsForOpt2>();
    // Hidden and not unloaded, because the list takes its count from Combo1.
    forms().hide<frmHMHL>();
}

void frmHMHL::Command2_Click()
{
    forms().unload<frmHMHL>();
    forms().show<frmSelectPicBasedScrSaver>();
    forms().load<frmHMHL>();
}

} // namespace Glimmerwick

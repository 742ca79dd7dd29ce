/*
 * Asks for the number of slides and the seconds each one stays, then opens the picture list. The
 * two picks are not passed as arguments: the list's Form_Load reads Combo1 and the slide show's
 * Form_Load reads Combo2 through the registry. This form is therefore only hidden on OK, not
 * unloaded, so that the picks can still be read.
 */
#include "slides/frmHMHL.h"

#include "forms/Controls.h"
#include "forms/FormRegistry.h"
#include "saverkit/WayBack.h"
#include "slides/frmOpenPicsForOpt2.h"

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

using K = ControlKind;

constexpr ControlRow Rows[] = {
    {"Label3", K::Label,
     "Choose how many pictures you want to add and also choose how long (in seconds) the delay time will be:",
     {360, 360, 4215, 855}},
    {"Label1", K::Label, "Number Of Pictures:", {120, 1560, 1935, 255}},
    {"Label2", K::Label, "Delay Interval (in seconds):", {120, 1920, 1935, 255}},
    {"Combo1", K::PickList, "", {3480, 1440, 855, 315}, 2},
    {"Combo2", K::PickList, "", {3480, 1800, 855, 315}, 3},
    {"Command1", K::Button, "&OK", {3000, 2400, 1575, 375}, 0},
    {"Command2", K::Button, "Cancel", {1320, 2400, 1575, 375}, 1},
};

} // namespace

const FormLayout frmHMHL::Layout = Rows;

frmHMHL::frmHMHL(FormRegistry& forms)
    : Form(forms, Name, makeDesign(), Layout),
      Label3(control<QLabel>("Label3")),
      Label1(control<QLabel>("Label1")),
      Label2(control<QLabel>("Label2")),
      Combo1(control<QComboBox>("Combo1")),
      Combo2(control<QComboBox>("Combo2")),
      Command1(control<QPushButton>("Command1")),
      Command2(control<QPushButton>("Command2"))
{
    // The counts match the entries of ListHeights in frmOpenPicsForOpt2, which are looked up by
    // this very text; a count added here needs an entry there.
    Combo1->addItems({"2", "3", "4", "5", "6", "7", "8", "9", "10"});
    // Qt selects the first item when an empty combo box is filled; -1 clears that, so the
    // empty-text test in Command1_Click can tell that nothing was picked.
    Combo1->setCurrentIndex(-1);
    Combo2->addItems({"1", "2", "3", "4", "5", "6"});
    Combo2->setCurrentIndex(-1);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    Label3->setFont(font);
    keepOnOneLine(Label1);
    keepOnOneLine(Label2);

    on(Command1, &QPushButton::clicked, &frmHMHL::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmHMHL::Command2_Click);
}

void frmHMHL::Command1_Click()
{
    if (Combo1->currentText().isEmpty() || Combo2->currentText().isEmpty()) {
        MsgBox(QStringLiteral("Please Select a number from each box!"), MsgBoxStyle::Exclamation,
               QStringLiteral("Error:"));
        return;
    }
    // Back to back: a slide show running hidden must never find the list unloaded.
    forms().unload<frmOpenPicsForOpt2>();
    // This load runs the list's Form_Load, which turns the picked count into its height: "4" gives
    // 5055.
    forms().load<frmOpenPicsForOpt2>();
    forms().show<frmOpenPicsForOpt2>();
    forms().hide<frmHMHL>();
}

void frmHMHL::Command2_Click()
{
    forms().unload<frmHMHL>();
    forms().show<TypeChooser>();
    forms().load<frmHMHL>();
}

} // namespace Glimmerwick

/*
 * Shows the credits on a maximised blue window whose one button unloads it and returns to the main
 * window.
 */
#include "shell/frmSBI.h"

#include "forms/FormRegistry.h"
#include "shell/frmMain.h"

#include <QLabel>
#include <QPushButton>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Select A Preconstructed Screen Saver...");
    d.width = 11685;
    d.height = 9000;
    d.border = BorderStyle::None;
    d.maximized = true;
    d.showInTaskbar = false;
    d.backColor = QColor(0, 0, 255);
    return d;
}

// Kept as a plain literal because the constexpr table below needs a constant; Credits is made from
// the same text, so label and string cannot differ.
constexpr const char* CreditsText =
    "Glimmerwick was written, and its interface designed, by me, Marlo.\n\n"
    "If you have any comments or questions, please mail me at marlo@example.com.\n\n"
    "This project took me a few days to make.  I hope you enjoy it!";

using K = ControlKind;

constexpr ControlRow Rows[] = {
    {"Label1", K::Label, CreditsText, {3360, 3000, 5295, 3615}},
    {"Command1", K::Button, "Exit", {5400, 6960, 1215, 495}},
};

} // namespace

const FormLayout frmSBI::Layout = Rows;

const QString frmSBI::Credits = QString::fromUtf8(CreditsText);

frmSBI::frmSBI(FormRegistry& forms)
    : Form(forms, Name, makeDesign(), Layout),
      Label1(control<QLabel>("Label1")),
      Command1(control<QPushButton>("Command1"))
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    font.setBold(true);
    Label1->setFont(font);

    on(Command1, &QPushButton::clicked, &frmSBI::Command1_Click);
}

void frmSBI::Command1_Click()
{
    // The handler still calls forms() on this object after the unload, so it relies on the form
    // outliving its own unload until the handler returns.
    forms().unload<frmSBI>();
    forms().show<frmMain>();
}

} // namespace Glimmerwick

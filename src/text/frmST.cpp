/*
 * Collects the text, two colours and a font size, and starts the text show with them. The options
 * and OK stay disabled while the text box is empty. OK loads the show, which reads its values
 * straight from these controls and dialogs; a bad font size comes back as an exception and is
 * shown in a message box with the form still up. Back hides the form, so the entries remain for
 * the next visit.
 */
#include "text/frmST.h"

#include "forms/FormRegistry.h"
#include "saverkit/WayBack.h"
#include "text/frmOpt4Final.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Stationary Text");
    d.width = 5535;
    d.height = 4965;
    d.movable = false;
    return d;
}

// Works on a copy of the control's palette and sets it back; the Window colour shows only where
// the control fills its own background, which makeSwatch turns on.
void setBackColor(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, colour);
    control->setPalette(palette);
}

// A colour swatch: no caption, a single-line border, filled with its colour.
QLabel* makeSwatch(QLabel* swatch)
{
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatch->setLineWidth(1);
    swatch->setAutoFillBackground(true);
    setBackColor(swatch, Qt::black);
    return swatch;
}

using K = ControlKind;

// Positions in rows that name Frame1 count from the frame: Text2 at 2040 sits at 960 + 2040 = 3000
// on the form.
constexpr ControlRow Rows[] = {
    {"Text1", K::TextBox, "", {1920, 360, 3015, 255}, 0},
    {"Label1", K::Label, "What to say:", {720, 360, 975, 255}},
    {"Frame1", K::Frame, "Options:", {240, 960, 5055, 3255}},
    {"Label2", K::Label, "Font Color:", {1200, 720, 855, 255}, ControlRow::NoTab, "Frame1"},
    {"lblFC", K::Label, "", {2160, 600, 495, 495}, ControlRow::NoTab, "Frame1"},
    {"Command1", K::Button, "Change", {2880, 720, 975, 255}, 1, "Frame1"},
    {"Label4", K::Label, "Background Color:", {600, 1440, 1455, 255}, ControlRow::NoTab, "Frame1"},
    {"lblBC", K::Label, "", {2160, 1320, 495, 495}, ControlRow::NoTab, "Frame1"},
    {"Command2", K::Button, "Change", {2880, 1440, 975, 255}, 2, "Frame1"},
    {"Command3", K::Button, "&OK", {3840, 4440, 1455, 375}, 3},
    {"Command4", K::Button, "Back", {2280, 4440, 1455, 375}, 4},
    {"Label5", K::Label, "Font Size:", {1200, 2040, 855, 255}, ControlRow::NoTab, "Frame1"},
    {"Text2", K::TextBox, "", {2160, 2040, 495, 285}, 5, "Frame1"},
};

} // namespace

const FormLayout frmST::Layout = Rows;

frmST::frmST(FormRegistry& forms)
    : Form(forms, Name, makeDesign(), Layout),
      Text1(control<QLineEdit>("Text1")),
      Label1(control<QLabel>("Label1")),
      Frame1(control<QGroupBox>("Frame1")),
      Label2(control<QLabel>("Label2")),
      lblFC(makeSwatch(control<QLabel>("lblFC"))),
      Command1(control<QPushButton>("Command1")),
      Label4(control<QLabel>("Label4")),
      lblBC(makeSwatch(control<QLabel>("lblBC"))),
      Command2(control<QPushButton>("Command2")),
      Command3(control<QPushButton>("Command3")),
      Command4(control<QPushButton>("Command4")),
      Label5(control<QLabel>("Label5")),
      Text2(control<QLineEdit>("Text2")),
      CommonDialog1(forms),
      CommonDialog2(forms)
{
    Text1->setMaxLength(30);
    Text2->setText(QStringLiteral("36"));
    // Text1 starts empty, so the options are disabled by hand; no change signal is connected yet
    // to do it.
    for (QWidget* control : options())
        control->setEnabled(false);

    on(Text1, &QLineEdit::textChanged, &frmST::Text1_Change);
    on(Command1, &QPushButton::clicked, &frmST::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmST::Command2_Click);
    on(Command3, &QPushButton::clicked, &frmST::Command3_Click);
    on(Command4, &QPushButton::clicked, &frmST::Command4_Click);
}

std::array<QWidget*, 10> frmST::options() const
{
    // The frame's children are listed too, because a child disabled in its own right stays
    // disabled when its parent is enabled. The array size is fixed in the header, and a missing
    // entry would be a null pointer in the loops.
    return {Frame1, Label2, Label4, Label5, lblFC, lblBC, Command1, Command2, Command3, Text2};
}

void frmST::Text1_Change()
{
    // Blanks count as text: a single space enables everything.
    const bool hasText = !Text1->text().isEmpty();
    for (QWidget* control : options())
        control->setEnabled(hasText);
}

void frmST::Command1_Click()
{
    CommonDialog1.ShowColor();
    // The swatch only mirrors the choice; the show takes the colour from the dialog.
    setBackColor(lblFC, CommonDialog1.Color());
}

void frmST::Command2_Click()
{
    CommonDialog2.ShowColor();
    setBackColor(lblBC, CommonDialog2.Color());
}

void frmST::Command3_Click()
{
    try {
        forms().show<frmOpt4Final>();
    } catch (const RuntimeError& error) {
        // The show refused the entries before it came up (and is not loaded); this form stays
        // as it is.
        MsgBox(error.description(), MsgBoxStyle::Exclamation, QStringLiteral("Error:"));
        return;
    }
    // Reached only when the show has come up, so a refusal never leaves both forms out of sight.
    forms().hide<frmST>();
}

void frmST::Command4_Click()
{
    forms().hide<frmST>();
    forms().show<MainWindow>();
}

} // namespace Glimmerwick

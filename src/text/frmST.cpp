#include "text/frmST.h"

#include "platform/Controls.h"
#include "platform/FormRegistry.h"
#include "shell/frmMain.h"
#include "shows/frmOpt4Final.h"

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

void setBackColor(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, colour);
    control->setPalette(palette);
}

// A colour swatch: no caption, a single-line border, filled with its colour.
QLabel* makeSwatch(QWidget* parent, const char* name, const TwipsRect& rect)
{
    QLabel* swatch = makeLabel(parent, name, QString(), rect);
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatch->setLineWidth(1);
    swatch->setAutoFillBackground(true);
    setBackColor(swatch, Qt::black);
    return swatch;
}

} // namespace

frmST::frmST(FormRegistry& forms)
    : Form(forms, Name, makeDesign()),
      CommonDialog1(forms),
      CommonDialog2(forms)
{
    Text1 = makeTextBox(inside(), "Text1", {1920, 360, 3015, 255});
    Text1->setMaxLength(30);
    Label1 = makeLabel(inside(), "Label1", QStringLiteral("What to say:"), {720, 360, 975, 255});
    Frame1 = makeFrame(inside(), "Frame1", QStringLiteral("Options:"), {240, 960, 5055, 3255});
    Label2 = makeLabel(Frame1, "Label2", QStringLiteral("Font Color:"), {1200, 720, 855, 255});
    lblFC = makeSwatch(Frame1, "lblFC", {2160, 600, 495, 495});
    Command1 = makeButton(Frame1, "Command1", QStringLiteral("Change"), {2880, 720, 975, 255});
    Label4 = makeLabel(Frame1, "Label4", QStringLiteral("Background Color:"), {600, 1440, 1455, 255});
    lblBC = makeSwatch(Frame1, "lblBC", {2160, 1320, 495, 495});
    Command2 = makeButton(Frame1, "Command2", QStringLiteral("Change"), {2880, 1440, 975, 255});
    Command3 = makeButton(inside(), "Command3", QStringLiteral("&OK"), {3840, 4440, 1455, 375});
    Command4 = makeButton(inside(), "Command4", QStringLiteral("Back"), {2280, 4440, 1455, 375});
    Label5 = makeLabel(Frame1, "Label5", QStringLiteral("Font Size:"), {1200, 2040, 855, 255});
    Text2 = makeTextBox(Frame1, "Text2", {2160, 2040, 495, 285});
    Text2->setText(QStringLiteral("36"));
    tabOrder({Text1, Command1, Command2, Command3, Command4, Text2});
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
    return {Frame1, Label2, Label4, Label5, lblFC, lblBC, Command1, Command2, Command3, Text2};
}

void frmST::Text1_Change()
{
    const bool hasText = !Text1->text().isEmpty();
    for (QWidget* control : options())
        control->setEnabled(hasText);
}

void frmST::Command1_Click()
{
    CommonDialog1.ShowColor();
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
        // The show refused the entries before it came up; this form stays as it is.
        forms().unload<frmOpt4Final>();
        MsgBox(error.description(), MsgBoxStyle::Exclamation, QStringLiteral("Error:"));
        return;
    }
    forms().hide<frmST>();
}

void frmST::Command4_Click()
{
    forms().hide<frmST>();
    forms().show<frmMain>();
}

} // namespace Glimmerwick

/*
 * Shows the user's text on a plain coloured screen until a click. Each load copies the colours,
 * the text and the size out of the setup form, and a size text that fails its check throws out of
 * the load, back to the setup form's OK handler. A click on the window or the label unloads the
 * form and brings the setup back.
 */
#include "text/frmOpt4Final.h"

#include "forms/CaptionLabel.h"
#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "saverkit/ShowDesign.h"
#include "text/frmST.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d = showDesign(11745, 9000);
    d.centred = false; // placed by the window system, unlike the other shows
    return d;
}

constexpr ControlRow Rows[] = {
    {"Label1", ControlKind::Caption, "TEXT WILL GO HERE", {0, 3600, 11775, 3735}},
};

} // namespace

const FormLayout frmOpt4Final::Layout = Rows;

frmOpt4Final::frmOpt4Final(FormRegistry& forms)
    : Form(forms, Name, makeDesign(), Layout),
      Label1(control<CaptionLabel>("Label1"))
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(48);
    font.setBold(true);
    Label1->setFont(font);
    Label1->setForeColor(Qt::white);

    on(window(), &FormWindow::clicked, &frmOpt4Final::Form_Click);
    on(Label1, &CaptionLabel::clicked, &frmOpt4Final::Label1_Click);
}

float frmOpt4Final::fontSize(const QString& text)
{
    // Takes "36", "36.", "+.5" and " 12 ", but not an empty text, "1e3" or "12,5"; a sign passes
    // here, so "-3" fails on the range instead.
    static const QRegularExpression number(QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)[ \\t]*$"));
    const QString sizes = QStringLiteral("Sizes from %1 to %2 points work.").arg(SmallestFontSize).arg(LargestFontSize);
    if (!number.match(text).hasMatch())
        throw RuntimeError(QStringLiteral("The font size must be a number.  ") + sizes);
    const float size = float(Interval::readNumber(text));
    // The negated test also turns away a NaN.
    if (!(size >= SmallestFontSize && size <= LargestFontSize))
        throw RuntimeError(QStringLiteral("The font size is out of range.  ") + sizes);
    return size;
}

void frmOpt4Final::Form_Load()
{
    frmST& setup = forms().get<frmST>();
    window()->setBackColor(setup.CommonDialog2.Color());
    Label1->setForeColor(setup.CommonDialog1.Color());
    Label1->setCaption(setup.Text1->text());
    QFont font = Label1->font();
    font.setPointSizeF(fontSize(setup.Text2->text()));
    Label1->setFont(font);
    // Last, so that a refused size leaves the pointer visible.
    ShowCursor(false);
}

void frmOpt4Final::Form_Click()
{
    dismiss();
}

void frmOpt4Final::Label1_Click()
{
    dismiss();
}

void frmOpt4Final::dismiss()
{
    // Unloaded, not hidden, so that the next show loads afresh and reads the setup again.
    forms().unload<frmOpt4Final>();
    forms().show<frmST>();
    ShowCursor(true);
}

} // namespace Glimmerwick

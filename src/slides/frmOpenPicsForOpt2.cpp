/*
 * Collects the paths of the slide show's pictures. A path goes from the browser controls through
 * Command1_Click into the lowest empty text box, and the slide show later reads it from there by
 * slot number. The count travels as the form's height: Form_Load sets it from the pick in frmHMHL,
 * and both the add step and the show turn it back with countFromHeight. The list therefore has to
 * stay loaded, at an exact table height, when a show starts.
 */
#include "slides/frmOpenPicsForOpt2.h"

#include "forms/Controls.h"
#include "forms/FormRegistry.h"
#include "forms/StretchImage.h"
#include "forms/LoadPicture.h"
#include "saverkit/DecodeAhead.h"
#include "saverkit/ShowDesign.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpt2Final.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Open Pictures:");
    d.width = 7410;
    d.height = 6825;
    d.movable = true;
    return d;
}

using K = ControlKind;

// Slot k has the box numbered k and the label numbered k + 2, in rows 360 apart: Text1 at 3240,
// Text10 at 3240 + 9 * 360 = 6480. ListHeights grows by 330 to 390 per picture, so each higher
// count uncovers about one more row. Image1 is placed relative to Frame1: 120 + 2055 leaves a
// margin of 120 in the frame's 2295.
constexpr ControlRow Rows[] = {
    {"Drive1", K::DriveList, "", {120, 120, 2175, 315}, 0},
    {"Dir1", K::DirList, "", {120, 480, 2175, 2565}, 1},
    {"File1", K::FileList, PictureBrowser::Pattern, {2400, 120, 2295, 1650}, 2},
    {"Command1", K::Button, "Add Picture", {2400, 1920, 2295, 375}, 3},
    {"Command2", K::Button, "&Back", {2400, 2280, 2295, 375}, 4},
    {"Label3", K::Label, "Pic 1:", {1080, 3240, 495, 255}},
    {"Text1", K::TextBox, "", {1800, 3240, 4335, 285}, 5},
    {"Label4", K::Label, "Pic 2:", {1080, 3600, 735, 255}},
    {"Text2", K::TextBox, "", {1800, 3600, 4335, 285}, 6},
    {"Label5", K::Label, "Pic 3:", {1080, 3960, 615, 255}},
    {"Text3", K::TextBox, "", {1800, 3960, 4335, 285}, 7},
    {"Label6", K::Label, "Pic 4:", {1080, 4320, 495, 255}},
    {"Text4", K::TextBox, "", {1800, 4320, 4335, 285}, 8},
    {"Label7", K::Label, "Pic 5:", {1080, 4680, 495, 255}},
    {"Text5", K::TextBox, "", {1800, 4680, 4335, 285}, 9},
    {"Label8", K::Label, "Pic 6:", {1080, 5040, 615, 255}},
    {"Text6", K::TextBox, "", {1800, 5040, 4335, 285}, 10},
    {"Label9", K::Label, "Pic 7:", {1080, 5400, 495, 255}},
    {"Text7", K::TextBox, "", {1800, 5400, 4335, 285}, 11},
    {"Label10", K::Label, "Pic 8:", {1080, 5760, 495, 255}},
    {"Text8", K::TextBox, "", {1800, 5760, 4335, 285}, 12},
    {"Label11", K::Label, "Pic 9:", {1080, 6120, 495, 255}},
    {"Text9", K::TextBox, "", {1800, 6120, 4335, 285}, 13},
    {"Label12", K::Label, "Pic 10:", {1080, 6480, 495, 375}},
    {"Text10", K::TextBox, "", {1800, 6480, 4335, 285}, 14},
    {"Command3", K::Button, "&OK", {3600, 2760, 1095, 375}, 15},
    {"Command4", K::Button, "Reset Pics", {2400, 2760, 1095, 375}, 16},
    {"Frame1", K::Frame, "Preview:", {4920, 360, 2295, 2175}},
    {"Image1", K::Image, "", {120, 240, 2055, 1815}, ControlRow::NoTab, "Frame1"},
};

} // namespace

const FormLayout frmOpenPicsForOpt2::Layout = Rows;

const QString frmOpenPicsForOpt2::NoFileMessage = QStringLiteral("Select a file, not just a directory or a drive!");
const QString frmOpenPicsForOpt2::RootFolderNote = QStringLiteral(
    "If the picture you tried to load was directly in one of your drives, then please move that file to a "
    "FOLDER.  I'm sorry about this small problem!");

std::optional<int> frmOpenPicsForOpt2::heightForCount(const QString& count)
{
    for (const ListHeight& entry : ListHeights) {
        // Compared as text, so only the exact digits match: "4" gives 5055, while "04" or an empty
        // pick gives nothing.
        if (count == QString::number(entry.count))
            return entry.height;
    }
    return std::nullopt;
}

int frmOpenPicsForOpt2::countFromHeight(int height)
{
    for (const ListHeight& entry : ListHeights) {
        // 5055 gives 4, but 5056 falls through to 2, so a height even slightly off the table cuts
        // the show to two slides.
        if (height == entry.height)
            return entry.count;
    }
    return 2;
}

frmOpenPicsForOpt2::frmOpenPicsForOpt2(FormRegistry& forms)
    : Form(forms, Name, makeDesign(), Layout),
      Browser1(*this, MsgBoxStyle::Critical, [this] { Command1_Click(); }),
      Drive1(Browser1.Drive1),
      Dir1(Browser1.Dir1),
      File1(Browser1.File1),
      Command1(control<QPushButton>("Command1")),
      Command2(control<QPushButton>("Command2")),
      Command4(control<QPushButton>("Command4")),
      Command3(control<QPushButton>("Command3")),
      Frame1(control<QGroupBox>("Frame1")),
      Image1(control<StretchImage>("Image1")),
      m_ahead(new DecodeAhead(File1, drawnSize(frmOpt2Final::Layout, "Image1")))
{
    std::array<QLabel*, Slots> labels{};
    for (int k = 1; k <= Slots; ++k) {
        labels[k - 1] = control<QLabel>(("Label" + QByteArray::number(k + 2)).constData());
        keepOnOneLine(labels[k - 1]);
        m_slots[k - 1] = control<QLineEdit>(("Text" + QByteArray::number(k)).constData());
        // Paths come in only through setText, so the filled slots form an unbroken run from slot
        // 1, which the test for OK in Command1_Click relies on.
        m_slots[k - 1]->setReadOnly(true);
        m_ahead->followSlot(k, m_slots[k - 1]);
    }
    std::tie(Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11, Label12) =
        std::tuple_cat(labels);
    std::tie(Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9, Text10) = std::tuple_cat(m_slots);
    Command3->setEnabled(false);

    on(Command1, &QPushButton::clicked, &frmOpenPicsForOpt2::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmOpenPicsForOpt2::Command2_Click);
    on(Command3, &QPushButton::clicked, &frmOpenPicsForOpt2::Command3_Click);
    on(Command4, &QPushButton::clicked, &frmOpenPicsForOpt2::Command4_Click);
}

void frmOpenPicsForOpt2::Form_Load()
{
    const QString count = forms().get<frmHMHL>().Combo1->currentText();
    if (const std::optional<int> height = heightForCount(count))
        setHeight(*height);
}

void frmOpenPicsForOpt2::Command1_Click()
{
    try {
        if (File1->FileName().isEmpty()) {
            MsgBox(NoFileMessage, MsgBoxStyle::Exclamation, QStringLiteral("Error:"));
            return;
        }
        const QString path = Browser1.composedPath();
        // Loading comes before any slot changes, so a file that cannot be read lands in the catch
        // with the list untouched.
        Image1->setPicture(LoadPicture(path));
        // Tests the slot before the last because this click is about to fill the last one. With 3
        // pictures the first two adds find slot 2 empty; the third finds it filled, enables OK and
        // then fills slot 3. The smallest count is 2, so the slot number is at least 1.
        for (const ListHeight& entry : ListHeights) {
            if (Height() == entry.height && !slot(entry.count - 1)->text().isEmpty())
                Command3->setEnabled(true);
        }
        const int count = countFromHeight(Height());
        for (int k = 1; k <= count; ++k) {
            if (slot(k)->text().isEmpty()) {
                slot(k)->setText(Browser1.composedPath());
                return;
            }
        }
    } catch (const RuntimeError& error) {
        MsgBox(error.description(), MsgBoxStyle::Critical, QStringLiteral("Error:"));
        MsgBox(RootFolderNote, MsgBoxStyle::Exclamation, QStringLiteral("Note:"));
    }
}

void frmOpenPicsForOpt2::Command4_Click()
{
    for (QLineEdit* text : m_slots)
        text->setText(QString());
}

void frmOpenPicsForOpt2::Command2_Click()
{
    forms().show<frmHMHL>();
    // Back to back: a slide show running hidden must never find the list unloaded.
    forms().unload<frmOpenPicsForOpt2>();
    // This load reads the old pick again; OK in frmHMHL reloads the list, so a new count still
    // takes effect.
    forms().load<frmOpenPicsForOpt2>();
}

void frmOpenPicsForOpt2::Command3_Click()
{
    // What must happen before the slides run stands ahead of the load, which may not return until
    // the show's loop ends.
    ShowCursor(false);
    forms().hide<frmOpenPicsForOpt2>();
    // A show that is not running yet runs its whole loop inside this load.
    forms().load<frmOpt2Final>();
    // The dismiss step of frmOpt2Final hides the show without unloading it, so its loop goes on;
    // this line brings such a show back to the screen.
    forms().show<frmOpt2Final>();
}

} // namespace Glimmerwick

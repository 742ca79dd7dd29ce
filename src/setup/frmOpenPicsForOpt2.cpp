/*
 * Collects the paths of a slide show in up to ten read-only boxes, with a preview of the file
 * added last. On load, the count chosen in frmHMHL becomes a form height, and Command1_Click turns
 * that height back into the count. Each add loads the file, checks whether OK may be enabled and
 * fills the first empty box. OK starts frmOpt2Final, and Back returns to frmHMHL and reloads this
 * form.
 */
#include "setup/frmOpenPicsForOpt2.h"

#include "platform/Controls.h"
#include "platform/FormRegistry.h"
#include "platform/Picture.h"
#include "platform/StretchImage.h"
#include "setup/frmHMHL.h"
#include "shows/frmOpt2Final.h"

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

constexpr int RowTop(int k)
{
    // Rows count from 1: row 1 is at 3240 and row 10 at 3240 + 360 * 9 = 6480.
    return 3240 + 360 * (k - 1);
}

// The widths of the labels "Pic 1:" to "Pic 10:"; the last one is taller.
constexpr std::array<int, frmOpenPicsForOpt2::Slots> LabelWidths{495, 735, 615, 495, 495, 615, 495, 495, 495, 495};

} // namespace

const QString frmOpenPicsForOpt2::NoFileMessage = QStringLiteral("Select a file, not just a directory or a drive!");
const QString frmOpenPicsForOpt2::RootFolderNote = QStringLiteral(
    "If the picture you tried to load was directly in one of your drives, then please move that file to a "
    "FOLDER.  I'm sorry about this small problem!");

std::optional<int> frmOpenPicsForOpt2::heightForCount(const QString& count)
{
    // The count is compared as text, so an empty or unlisted choice gives no height.
    for (const ListHeight& entry : ListHeights) {
        if (count == QString::number(entry.count))
            return entry.height;
    }
    return std::nullopt;
}

int frmOpenPicsForOpt2::countFromHeight(int height)
{
    // The match is exact: the height read back must be the very number that Form_Load set.
    for (const ListHeight& entry : ListHeights) {
        if (height == entry.height)
            return entry.count;
    }
    // A height in no row counts as two pictures, the smallest choice frmHMHL offers.
    return 2;
}

frmOpenPicsForOpt2::frmOpenPicsForOpt2(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
    browser = std::make_unique<PictureBrowser>(
        *this, inside(), BrowserLayout{{120, 120, 2175, 315}, {120, 480, 2175, 2565}, {2400, 120, 2295, 1650}},
        MsgBoxStyle::Critical, [this] { Command1_Click(); });
    Drive1 = browser->Drive1;
    Dir1 = browser->Dir1;
    File1 = browser->File1;

    // Made in tab order: Qt cannot always move a control ahead of those made before it.
    Command1 = makeButton(inside(), "Command1", QStringLiteral("Add Picture"), {2400, 1920, 2295, 375});
    Command2 = makeButton(inside(), "Command2", QStringLiteral("&Back"), {2400, 2280, 2295, 375});
    std::array<QLabel*, Slots> labels{};
    for (int k = 1; k <= Slots; ++k) {
        // The labels are numbered two ahead of the boxes: k = 1 makes Label3 and Text1, k = 10
        // makes Label12 and Text10.
        const QByteArray labelName = "Label" + QByteArray::number(k + 2);
        const QByteArray textName = "Text" + QByteArray::number(k);
        labels[k - 1] = makeLabel(inside(), labelName.constData(), QStringLiteral("Pic %1:").arg(k),
                                  {1080, RowTop(k), LabelWidths[k - 1], k == Slots ? 375 : 255});
        keepOnOneLine(labels[k - 1]);
        m_slots[k - 1] = makeTextBox(inside(), textName.constData(), {1800, RowTop(k), 4335, 285});
        // The user cannot type here, so a path gets in through Command1_Click, after its file has
        // loaded.
        m_slots[k - 1]->setReadOnly(true);
    }
    // Copies the arrays into the named members. Both sides must have the same number of elements,
    // so a change of Slots does not compile until these lists change too.
    std::tie(Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11, Label12) =
        std::tuple_cat(labels);
    std::tie(Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9, Text10) = std::tuple_cat(m_slots);
    Command3 = makeButton(inside(), "Command3", QStringLiteral("&OK"), {3600, 2760, 1095, 375});
    Command3->setEnabled(false);
    Command4 = makeButton(inside(), "Command4", QStringLiteral("Reset Pics"), {2400, 2760, 1095, 375});
    Frame1 = makeFrame(inside(), "Frame1", QStringLiteral("Preview:"), {4920, 360, 2295, 2175});
    Image1 = new StretchImage(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The position is relative to Frame1, the parent, and not to the form.
    place(Image1, {120, 240, 2055, 1815});

    tabOrder({Drive1, Dir1, File1, Command1, Command2, Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8,
              Text9, Text10, Command3, Command4});

    on(Command1, &QPushButton::clicked, &frmOpenPicsForOpt2::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmOpenPicsForOpt2::Command2_Click);
    on(Command3, &QPushButton::clicked, &frmOpenPicsForOpt2::Command3_Click);
    on(Command4, &QPushButton::clicked, &frmOpenPicsForOpt2::Command4_Click);
}

void frmOpenPicsForOpt2::Form_Load()
{
    // Without a matching height the form keeps the one it has.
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
        const QString path = browser->composedPath();
        // A file that cannot be loaded throws here, before any slot is filled, so it takes up no
        // place in the list.
        Image1->setPicture(LoadPicture(path));
        for (const ListHeight& entry : ListHeights) {
            // This looks at the last slot but one, before the new path is stored. With a count of
            // 3, the third add finds slot 2 filled, enables OK and then fills slot 3 below.
            if (Height() == entry.height && !slot(entry.count - 1)->text().isEmpty())
                Command3->setEnabled(true);
        }
        const int count = countFromHeight(Height());
        // Only the slots within the count are tried. When all are full, nothing is stored and just
        // the preview has changed.
        for (int k = 1; k <= count; ++k) {
            if (slot(k)->text().isEmpty()) {
                slot(k)->setText(browser->composedPath());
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
    // With every box empty, the next add starts again at slot 1.
    for (QLineEdit* text : m_slots)
        text->setText(QString());
}

void frmOpenPicsForOpt2::Command2_Click()
{
    forms().show<frmHMHL>();
    // Back to back: a slide show running hidden must never find the list unloaded.
    forms().unload<frmOpenPicsForOpt2>();
    forms().load<frmOpenPicsForOpt2>();
}

void frmOpenPicsForOpt2::Command3_Click()
{
    ShowCursor(false);
    // Hidden before the load, which may not return until the show is over; the list would
    // otherwise stay up meanwhile.
    forms().hide<frmOpenPicsForOpt2>();
    // A show that is not running yet runs its whole loop inside this load.
    forms().load<frmOpt2Final>();
    forms().show<frmOpt2Final>();
}

} // namespace Glimmerwick

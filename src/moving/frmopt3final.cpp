/*
 * Runs the moving-picture show: loads the chosen picture, then shifts the frame that holds it step
 * by step, jumping it back once it passes a limit. Direction does the arithmetic on a position in
 * twips, and placeFrame1 turns the result into pixels. The step loop runs inside Form_Load, so
 * clicks are handled while it is still under way. A RuntimeError ends it with a message and a
 * return to the picker.
 */
#include "moving/frmopt3final.h"

#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/OptionButton.h"
#include "forms/StretchImage.h"
#include "moving/frmDir.h"
#include "moving/frmOpenPicForOpt3.h"
#include "forms/LoadPicture.h"
#include "saverkit/DecodeAhead.h"
#include "saverkit/ShowDesign.h"

#include <QPushButton>

namespace Glimmerwick {

namespace {

using Test = Direction::Test;
using LeftReset = Direction::LeftReset;
using K = ControlKind;

// Frame1's corner equals the defaults of FramePosition, so the first step starts where the layout
// put the frame. Image1 lies inside Frame1 and fills it, and so travels with it.
constexpr ControlRow Rows[] = {
    {"Frame1", K::Panel, "", {2520, 1680, 7095, 5415}},
    {"Image1", K::Image, "", {0, 0, 7095, 5415}, ControlRow::NoTab, "Frame1"},
    {"Command1", K::Button, "EXIT", {2520, 840, 1215, 735}},
};

} // namespace

const FormLayout frmopt3final::Layout = Rows;

// The columns are top change, left change, test, threshold, top reset, left reset and its fixed
// value. The rows must stay in the order of opt1 to opt8, since chosenDirection returns an index
// into them. Right To Left: from 2520, step 93 reaches -6780 and step 94 reaches -6880, below
// -6845, so the frame jumps to the form's width.
const std::array<Direction, 8> Directions = {{
    {0, -100, Test::LeftBelow, -6845, std::nullopt, LeftReset::FormWidth, 0},  // Right To Left
    {0, +100, Test::LeftAbove, 11520, std::nullopt, LeftReset::Fixed, -6845},  // Left To Right
    {+100, 0, Test::TopAbove, 8880, -6745, LeftReset::Keep, 0},                // Down
    {-100, 0, Test::TopBelow, -6700, 8880, LeftReset::Keep, 0},                // Up
    {+100, -100, Test::TopAbove, 8880, -6700, LeftReset::FormWidth, 0},        // Top Right To Bottom Left
    {+100, +100, Test::TopAbove, 8880, -6700, LeftReset::Fixed, -6845},        // Top Left To Bottom Right
    {-100, +100, Test::TopBelow, -6700, 8880, LeftReset::Fixed, -6845},        // Bottom Left To Top Right
    {-100, -100, Test::TopBelow, -6700, 8880, LeftReset::FormWidth, 0},        // Bottom Right To Top Left
}};

void Direction::move(FramePosition& frame) const
{
    frame.top += topChange;
    frame.left += leftChange;
}

// The comparisons are strict. Going down from 1680, step 72 lands exactly on 8880 and stays; step
// 73 gives 8980 and jumps to -6745. The diagonals test Top alone, yet reset both coordinates.
bool Direction::wrap(FramePosition& frame, float formWidth) const
{
    const bool passed = test == Test::LeftBelow  ? frame.left < threshold
                        : test == Test::LeftAbove ? frame.left > threshold
                        : test == Test::TopBelow  ? frame.top < threshold
                                                  : frame.top > threshold;
    if (!passed)
        return false;
    // Empty for the two horizontal directions, which keep their height.
    if (resetTop)
        frame.top = *resetTop;
    if (leftReset == LeftReset::Fixed)
        frame.left = resetLeft;
    else if (leftReset == LeftReset::FormWidth)
        frame.left = formWidth;
    return true;
}

int chosenDirection(const frmDir& chooser)
{
    const OptionButton* const options[] = {chooser.opt1, chooser.opt2, chooser.opt3, chooser.opt4,
                                           chooser.opt5, chooser.opt6, chooser.opt7, chooser.opt8};
    for (int i = 0; i < 8; ++i) {
        if (options[i]->isChecked())
            return i;
    }
    return 0;
}

const QString frmopt3final::LoadFailedMessage = QStringLiteral(
    "An Error Occured.  Please check to see that the picture you chose was NOT directly in a drive, but rather "
    "in a folder.  This may have caused the error, and if not, then I don't know what to tell you!");

frmopt3final::frmopt3final(FormRegistry& forms)
    : Form(forms, Name, showDesign(12000, 9000), Layout),
      Frame1(control<QWidget>("Frame1")),
      Image1(control<StretchImage>("Image1")),
      Command1(control<QPushButton>("Command1"))
{
    // A plain child widget does not paint its own background otherwise. The colour shows wherever
    // the picture is transparent or draws nothing.
    Frame1->setAutoFillBackground(true);
    QPalette palette = Frame1->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 255));
    Frame1->setPalette(palette);
    Command1->setVisible(false);

    on(window(), &FormWindow::clicked, &frmopt3final::Form_Click);
    on(Image1, &StretchImage::clicked, &frmopt3final::Image1_Click);
    on(Command1, &QPushButton::clicked, &frmopt3final::Command1_Click);
}

void frmopt3final::Form_Load()
{
    // The form shows itself first, because the loop below keeps Form_Load from returning until the
    // steps are over.
    forms().show<frmopt3final>();
    try {
        putUpPicture();
        // The direction is read once; choosing another option later does not affect steps already
        // running.
        runSteps(Directions[chosenDirection(forms().get<frmDir>())]);
    } catch (const RuntimeError&) {
        reportLoadFailure();
    }
}

void frmopt3final::putUpPicture()
{
    // Held by Image1 alone, not by this frame through the steps: a restart nests inside them.
    const Picture picture = LoadPicture(forms().get<frmOpenPicForOpt3>().Browser1.composedPath());
    // If the prepared rendering has another size than Image1, Image1 ignores it and renders the
    // picture itself when painted.
    Image1->setPicture(picture, forms().get<frmOpenPicForOpt3>().ahead().rendering(picture));
}

void frmopt3final::runSteps(const Direction& direction)
{
    for (int step = 1; step <= StepCount; ++step) {
        direction.move(Frame1Position);
        placeFrame1();
        stepPause(0.01);
        // Tested after the pause, so the place past the limit is on screen for one pause before
        // the jump.
        if (direction.wrap(Frame1Position, float(Width())))
            placeFrame1();
    }
}

void frmopt3final::placeFrame1()
{
    // Only the screen position is rounded, so errors do not add up: Left at 2520, 2420, 2320 and
    // 2220 gives 168, 161, 155 and 148 pixels.
    Frame1->move(toPixels(Frame1Position.left), toPixels(Frame1Position.top));
}

void frmopt3final::reportLoadFailure()
{
    // The pointer is drawn while the box waits for OK and hidden again over the black screen.
    ShowCursor(true);
    MsgBox(LoadFailedMessage, MsgBoxStyle::Critical, QStringLiteral("Error:"));
    ShowCursor(false);
    forms().hide<frmopt3final>();
    forms().show<frmOpenPicForOpt3>();
}

void frmopt3final::Form_Click()
{
    dismiss();
}

void frmopt3final::Image1_Click()
{
    dismiss();
}

void frmopt3final::dismiss()
{
    // Undoes the hide made by the picker's OK handler.
    ShowCursor(true);
    forms().show<frmOpenPicForOpt3>();
    forms().hide<frmopt3final>();
}

void frmopt3final::Command1_Click()
{
    forms().show<frmOpenPicForOpt3>();
    forms().hide<frmopt3final>();
}

} // namespace Glimmerwick

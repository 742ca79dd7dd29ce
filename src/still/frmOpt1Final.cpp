/*
 * Builds the still-picture show from one image control and ends it on a click. Clicks on the
 * window and on the image have their own handlers, and both lead to one shared exit.
 */
#include "still/frmOpt1Final.h"

#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/StretchImage.h"
#include "saverkit/ShowDesign.h"
#include "still/frmOpenPicForOpt1.h"

namespace Glimmerwick {

namespace {

constexpr ControlRow Rows[] = {
    // A pixel wider and taller than the design inside, and fixed whatever the screen size.
    {"Image1", ControlKind::Image, "", {0, 0, 12015, 9015}},
};

} // namespace

const FormLayout frmOpt1Final::Layout = Rows;

frmOpt1Final::frmOpt1Final(FormRegistry& forms)
    : Form(forms, Name, showDesign(12000, 9000), Layout),
      Image1(control<StretchImage>("Image1"))
{
    on(window(), &FormWindow::clicked, &frmOpt1Final::Form_Click);
    on(Image1, &StretchImage::clicked, &frmOpt1Final::Image1_Click);
}

void frmOpt1Final::Form_Click()
{
    dismiss();
}

void frmOpt1Final::Image1_Click()
{
    dismiss();
}

void frmOpt1Final::dismiss()
{
    forms().show<frmOpenPicForOpt1>();
    // Hidden, not unloaded as the text show is, so the form stays loaded.
    forms().hide<frmOpt1Final>();
    ShowCursor(true);
}

} // namespace Glimmerwick

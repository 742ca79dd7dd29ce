/*
 * Covers the screen with one picture on black and returns to the picker at a click.
 */
#include "shows/frmOpt1Final.h"

#include "platform/FormRegistry.h"
#include "platform/FormWindow.h"
#include "platform/StretchImage.h"
#include "setup/frmOpenPicForOpt1.h"

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Form1");
    // With the 15 units to a pixel that the image's extra size implies, this is 800 by 600 pixels.
    d.width = 12000;
    d.height = 9000;
    d.border = BorderStyle::None;
    d.maximized = true;
    d.showInTaskbar = false;
    d.backColor = Qt::black;
    return d;
}

} // namespace

frmOpt1Final::frmOpt1Final(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
    Image1 = new StretchImage(inside());
    Image1->setObjectName(QStringLiteral("Image1"));
    // A pixel wider and taller than the design inside, and fixed whatever the screen size.
    place(Image1, {0, 0, 12015, 9015});

    // The image keeps its size, so on a larger screen part of the window stays bare; both are
    // connected so that a click on either ends the show.
    on(window(), &FormWindow::clicked, &frmOpt1Final::Form_Click);
    on(Image1, &StretchImage::clicked, &frmOpt1Final::Image1_Click);
}

void frmOpt1Final::Form_Click()
{
    forms().show<frmOpenPicForOpt1>();
    forms().hide<frmOpt1Final>();
    ShowCursor(true);
}

void frmOpt1Final::Image1_Click()
{
    forms().show<frmOpenPicForOpt1>();
    forms().hide<frmOpt1Final>();
    ShowCursor(true);
}

} // namespace Glimmerwick

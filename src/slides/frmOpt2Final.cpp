#include "slides/frmOpt2Final.h"

#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/StretchImage.h"
#include "pictures/Picture.h"
#include "pictures/RenderAhead.h"
#include "saverkit/DecodeAhead.h"
#include "saverkit/ShowDesign.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpenPicsForOpt2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace Glimmerwick {

namespace {

// The delay as picked; a list reset while the picture list stayed open leaves it empty, and
// a wait of nothing would never let the user click the show away.
Interval delayFrom(const QString& picked)
{
    return Interval::readNumber(picked) > 0 ? Interval(picked) : Interval(1.0);
}

constexpr ControlRow Rows[] = {
    {"Image1", ControlKind::Image, "", {0, 0, 12015, 9015}},
};

} // namespace

const FormLayout frmOpt2Final::Layout = Rows;

frmOpt2Final::frmOpt2Final(FormRegistry& forms)
    : Form(forms, Name, showDesign(12000, 9000), Layout),
      Image1(control<StretchImage>("Image1")),
      m_slides(std::make_unique<RenderAhead>())
{
    on(window(), &FormWindow::clicked, &frmOpt2Final::Form_Click);
    on(Image1, &StretchImage::clicked, &frmOpt2Final::Image1_Click);
}

frmOpt2Final::~frmOpt2Final() = default;

void frmOpt2Final::Form_Load()
{
    forms().show<frmOpt2Final>();
    const Interval delay = delayFrom(forms().get<frmHMHL>().Combo2->currentText());
    const int count = frmOpenPicsForOpt2::countFromHeight(forms().get<frmOpenPicsForOpt2>().Height());
    runTurns(count, CyclesPerCount, [this, &delay](int k, int next) { showSlot(k, next, delay); });
}

void frmOpt2Final::Form_Unload()
{
    m_slides->clear();
}

void frmOpt2Final::runTurns(int count, long cycles, const std::function<void(int slot, int next)>& step)
{
    for (int n = count; n <= frmOpenPicsForOpt2::Slots; ++n) {
        for (long cycle = 1; cycle <= cycles; ++cycle) {
            for (int k = 1; k <= n; ++k)
                step(k, k < n ? k + 1 : 1);
        }
    }
}

void frmOpt2Final::showSlot(int k, int next, const Interval& delay)
{
    const QString path = forms().get<frmOpenPicsForOpt2>().slot(k)->text();
    // The last slide goes before the next is read, so that two photos are never held at once.
    Image1->setPicture(Picture());
    const Picture picture = slidePicture(path);
    // What the list made ahead as its slots were filled.
    m_slides->adopt(forms().get<frmOpenPicsForOpt2>().ahead().renderings());
    Image1->setPicture(picture, m_slides->rendering(k, picture, Image1->size()));
    // Up on the screen before the wait begins, not at its first event.
    Image1->repaint();
    // Only a head start: the next turn reads its slot and loads its file afresh.
    m_slides->renderAhead(next, forms().get<frmOpenPicsForOpt2>().slot(next)->text(), Image1->size());
    pause(delay);
}

Picture frmOpt2Final::slidePicture(const QString& path)
{
    Result<Picture> loaded = loadPicture(path);
    return loaded ? std::move(loaded).value() : Picture();
}

void frmOpt2Final::Form_Click()
{
    dismiss();
}

void frmOpt2Final::Image1_Click()
{
    dismiss();
}

void frmOpt2Final::dismiss()
{
    ShowCursor(true);
    forms().hide<frmOpt2Final>();
    forms().show<frmHMHL>();
    forms().unload<frmOpenPicsForOpt2>();
    // The first slot cleared loads the list again, fresh and hidden.
    for (int k = 1; k <= frmOpenPicsForOpt2::Slots; ++k)
        forms().get<frmOpenPicsForOpt2>().slot(k)->setText(QString());
    forms().get<frmOpenPicsForOpt2>().Command3->setEnabled(false);
}

} // namespace Glimmerwick

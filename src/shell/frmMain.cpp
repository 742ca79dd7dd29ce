/*
 * Builds the main window, a menu bar above three coloured labels on black, and opens the other
 * parts of the program from its menu. The picture and About commands show their form and hide this
 * one, while the text command leaves this window up. Exit and the window's own unload both end in
 * unloadSequence, which takes down the program's forms one after another.
 */
#include "shell/frmMain.h"

#include "forms/Controls.h"
#include "forms/FormRegistry.h"
#include "moving/frmDir.h"
#include "moving/frmOpenPicForOpt3.h"
#include "moving/frmopt3final.h"
#include "shell/frmSBI.h"
#include "shell/frmSelectPicBasedScrSaver.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpenPicsForOpt2.h"
#include "slides/frmOpt2Final.h"
#include "still/frmOpenPicForOpt1.h"
#include "still/frmOpt1Final.h"
#include "text/frmOpt4Final.h"
#include "text/frmST.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace Glimmerwick {

namespace {

FormDesign makeDesign()
{
    FormDesign d;
    d.caption = QStringLiteral("Glimmerwick ");
    d.width = 4590;
    d.height = 1590;
    d.controlBox = true;
    d.minButton = true;
    d.backColor = Qt::black;
    return d;
}

// Changes the text colour in a copy of the label's own palette, so its other colours stay. The
// label is returned so that the call can wrap the lookup in the constructor.
QLabel* styled(QLabel* label, const QColor& colour, const QFont& font)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setFont(font);
    keepOnOneLine(label);
    return label;
}

QFont tahoma(int points)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(points);
    font.setBold(true);
    return font;
}

// The fold over the comma operator runs from left to right, so the order of the type arguments is
// the order of unloading: <A, B> unloads A, then B.
template <class... F>
void unloadInOrder(FormRegistry& forms)
{
    (forms.unload<F>(), ...);
}

using K = ControlKind;

// The names must match the strings that the constructor passes to control, which finds the labels
// by them.
constexpr ControlRow Rows[] = {
    {"Label1", K::Label, "by:", {960, 240, 975, 615}},
    {"Label2", K::Label, "Marlo", {1560, 360, 1695, 855}},
    {"Label3", K::Label, "mail me with any questions or comments:  marlo@example.com", {120, 1320, 4335, 255}},
};

} // namespace

const FormLayout frmMain::Layout = Rows;

const QString frmMain::FutureNote = QStringLiteral(
    "hi!  i hope you like glimmerwick.  it took a lot of code, all of it written from scratch, "
    "so if you have any questions, comments or ideas, please mail me at marlo@example.com and i "
    "will answer as soon as i can.  if people like this program, i may make more of it: more "
    "options, more kinds of screen savers, and features that you define yourself, like your own "
    "speeds and directions.  if you liked it, please vote for it on the code-sharing site where "
    "you found it, because that tells me whether to go on.  thanks a lot for trying it out, and "
    "have fun making your own screen savers!  bye for now,  Marlo");

frmMain::frmMain(FormRegistry& forms)
    : Form(forms, Name, makeDesign())
{
    QMenuBar* bar = createMenuBar();
    // The bar owns the menus and their actions through Qt's parent links, so nothing here deletes
    // them.
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuNew = mnuFile->addMenu(QStringLiteral("New"));
    mnuPicBasedScrSaver = mnuNew->addAction(QStringLiteral("Picture-Based Screen Saver"));
    mnuTxtBasedScrSaver = mnuNew->addAction(QStringLiteral("Text-Based Screen Saver"));
    // Despite the member's name, this is the About command, and its handler opens frmSBI.
    mnuBltInScrSavers = mnuFile->addAction(QStringLiteral("&About"));
    mnuFuture = mnuFile->addAction(QStringLiteral("Future?"));
    mnuLine1 = mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("&Exit"));

    // Must come before the lookups below, since it makes the labels they ask for.
    placeControls(Layout);
    Label1 = styled(control<QLabel>("Label1"), QColor(255, 255, 0), tahoma(18));
    Label2 = styled(control<QLabel>("Label2"), QColor(255, 0, 0), tahoma(36));
    // This label keeps the form's own font and changes only in colour.
    Label3 = styled(control<QLabel>("Label3"), QColor(255, 255, 255), inside()->font());

    on(mnuPicBasedScrSaver, &QAction::triggered, &frmMain::mnuPicBasedScrSaver_Click);
    on(mnuTxtBasedScrSaver, &QAction::triggered, &frmMain::mnuTxtBasedScrSaver_Click);
    on(mnuBltInScrSavers, &QAction::triggered, &frmMain::mnuBltInScrSavers_Click);
    on(mnuFuture, &QAction::triggered, &frmMain::mnuFuture_Click);
    on(mnuExit, &QAction::triggered, &frmMain::mnuExit_Click);
}

void frmMain::mnuPicBasedScrSaver_Click()
{
    // The chooser is shown before this window is hidden, so one of them is up throughout.
    forms().show<frmSelectPicBasedScrSaver>();
    forms().hide<frmMain>();
}

void frmMain::mnuTxtBasedScrSaver_Click()
{
    forms().show<frmST>();
}

void frmMain::mnuBltInScrSavers_Click()
{
    forms().show<frmSBI>();
    forms().hide<frmMain>();
}

void frmMain::mnuFuture_Click()
{
    MsgBox(FutureNote, MsgBoxStyle::Plain, QStringLiteral("Future:"));
}

void frmMain::mnuExit_Click()
{
    // Exit asks nothing and starts the unloading at once.
    unloadSequence();
}

void frmMain::Form_Unload()
{
    // Closing the main window takes the other forms with it. The sequence starts with frmMain
    // itself, so the registry's unload has to cope with a form that is already being unloaded.
    unloadSequence();
}

// The list names the same forms as registerForms, in another order; a form added there belongs
// here too, or it is left loaded at the end.
void frmMain::unloadSequence()
{
    // Every form, in this order.
    unloadInOrder<frmMain, frmSelectPicBasedScrSaver, frmOpenPicsForOpt2, frmOpenPicForOpt1, frmHMHL, frmOpt1Final,
                  frmOpt2Final, frmSBI, frmopt3final, frmOpt4Final, frmDir, frmOpenPicForOpt3, frmST>(forms());
}

} // namespace Glimmerwick

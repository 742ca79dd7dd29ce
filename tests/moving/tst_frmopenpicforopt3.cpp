/*
 * Checks the picture picker from opening to the show it starts. Cancel leads back to the direction
 * form, while OK or a double click hands the selected file to frmopt3final. OK runs the show's
 * loop inside the click handler, so the tests that let a show run queue a timer first, which looks
 * at the show from within and unloads it to end the loop. Message boxes and the pointer are read
 * from the TestProgram, which records them.
 */
#include "forms/FormWindow.h"
#include "forms/OptionButton.h"
#include "moving/frmDir.h"
#include "moving/frmOpenPicForOpt3.h"
#include "moving/frmopt3final.h"
#include "forms/StretchImage.h"
#include "pictures/RenderAhead.h"
#include "saverkit/DecodeAhead.h"
#include "shell/frmMain.h"
#include "support/LayoutCheck.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

class tst_frmopenpicforopt3 : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void layout_data();
    void layout();
    void opensOnDriveListAtCurrentFolder();
    void cancelReturnsToChooserKeepingLists();
    void driveErrorHasExclamation();
    void okRunsShowThenHidesPicker();
    void selectedFileIsMadeAheadForTheShow();
    void doubleClickIsOk();
};

void tst_frmopenpicforopt3::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmopenpicforopt3::layout_data()
{
    addLayoutRows(frmOpenPicForOpt3::Layout);
}

void tst_frmopenpicforopt3::layout()
{
    QFETCH(int, row);
    TestProgram p;
    auto& form = p.forms().get<frmOpenPicForOpt3>();
    QCOMPARE(form.window()->windowTitle(), QStringLiteral("Open Picture:"));
    QCOMPARE(form.inside()->size(), (TwipsRect{0, 0, 3720, 3195}.toPixels().size()));
    checkRow(form, frmOpenPicForOpt3::Layout[row]);
}

void tst_frmopenpicforopt3::opensOnDriveListAtCurrentFolder()
{
    TestProgram p;
    p.forms().show<frmOpenPicForOpt3>();
    auto& form = p.forms().get<frmOpenPicForOpt3>();
    QCOMPARE(form.window()->focusWidget(), form.Drive1);
    QCOMPARE(form.Dir1->Path(), QDir::currentPath());
    QCOMPARE(form.File1->Pattern(), QStringLiteral("*.bmp*;*.gif*;*.jpg*;*.wmf*"));
    const QStringList controls{"Drive1", "Dir1", "File1", "Command1", "Command2"};
    QStringList order;
    for (QWidget* w = form.window()->nextInFocusChain(); w != form.window(); w = w->nextInFocusChain()) {
        // The chain can also hold widgets other than these five, so only the named controls are
        // compared.
        if (controls.contains(w->objectName()))
            order << w->objectName();
    }
    QCOMPARE(order, (QStringList{"Drive1", "Dir1", "File1", "Command1", "Command2"}));
    checkTabOrderAndCompleteness(form, frmOpenPicForOpt3::Layout);
}

void tst_frmopenpicforopt3::cancelReturnsToChooserKeepingLists()
{
    TestProgram p;
    PictureFolder pictures;
    pictures.writePicture(QStringLiteral("kept.bmp"), {8, 8}, Qt::blue);
    // get() gives the form without showing it here, so Cancel has to bring it up itself.
    p.forms().get<frmDir>().opt4->setChecked(true);
    p.forms().show<frmOpenPicForOpt3>();
    auto& form = p.forms().get<frmOpenPicForOpt3>();
    form.Dir1->setPath(pictures.path());
    // Lets pending work finish before a file of the new folder is selected by name.
    TestProgram::settle();
    form.File1->setFileName(QStringLiteral("kept.bmp"));

    QTest::mouseClick(form.Command2, Qt::LeftButton);
    TestProgram::settle();
    QVERIFY(!form.isVisible());
    QVERIFY(p.forms().get<frmDir>().isVisible());
    QVERIFY(p.forms().get<frmDir>().opt4->isChecked());

    QTest::mouseClick(p.forms().get<frmDir>().Command1, Qt::LeftButton);
    TestProgram::settle();
    // The same picker comes back, not a new one, which is why folder and file are still set.
    QCOMPARE(&p.forms().get<frmOpenPicForOpt3>(), &form);
    QVERIFY(form.isVisible());
    QCOMPARE(form.Dir1->Path(), pictures.path());
    QCOMPARE(form.File1->FileName(), QStringLiteral("kept.bmp"));
}

void tst_frmopenpicforopt3::driveErrorHasExclamation()
{
    TestProgram p;
    auto& form = p.forms().get<frmOpenPicForOpt3>();
    const QString before = form.Dir1->Path();
    form.Drive1->setDrive(QStringLiteral("/no/such/drive"));
    TestProgram::settle();
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.shown.first().style, MsgBoxStyle::Exclamation);
    QCOMPARE(p.boxes.shown.first().title, QStringLiteral("Error:"));
    // The failed drive change must leave the folder list where it was.
    QCOMPARE(form.Dir1->Path(), before);
}

// OK's steps in order: the pointer goes, the show runs its loop inside the Show, and only
// when that returns is the picker hidden; before, it stays beneath the show.
void tst_frmopenpicforopt3::okRunsShowThenHidesPicker()
{
    TestProgram p;
    PictureFolder pictures;
    pictures.writePicture(QStringLiteral("ok.bmp"), {8, 8}, Qt::blue);
    p.forms().show<frmOpenPicForOpt3>();
    auto& form = p.forms().get<frmOpenPicForOpt3>();
    form.Dir1->setPath(pictures.path());
    TestProgram::settle();
    form.File1->setFileName(QStringLiteral("ok.bmp"));

    // The timer is tied to this local object, so it cannot fire into the test's variables once the
    // function has returned.
    QObject context;
    // Noted in the timer's handler and checked afterwards, because a QVERIFY inside the lambda
    // would leave only the lambda.
    bool pickerVisibleDuringShow = false, pointerHiddenDuringShow = false;
    // Compared with null only. The form it points to is unloaded in the same handler, so it must
    // not be dereferenced later.
    const Form* shownBefore = nullptr;
    QTimer::singleShot(100, &context, [&] {
        pickerVisibleDuringShow = form.isVisible();
        pointerHiddenDuringShow = !p.pointer.pointerShown();
        shownBefore = p.forms().loaded(QString::fromLatin1(frmopt3final::Name));
        // Unload the show as a restart would; the loop ends at its next step.
        p.forms().unload<frmopt3final>();
    });
    // Does not return until the show's loop has ended; the timer above fires while this call is
    // still running.
    form.Command1_Click();
    QVERIFY(pickerVisibleDuringShow);
    QVERIFY(pointerHiddenDuringShow);
    QVERIFY(shownBefore);
    // The show that was unloaded under its loop is not loaded again by the Show that started it.
    QVERIFY(!p.forms().isLoaded<frmopt3final>());
    QVERIFY(!form.isVisible());
}

// The file selected is made ahead at the frame's size, and the show puts up that very
// rendering.
void tst_frmopenpicforopt3::selectedFileIsMadeAheadForTheShow()
{
    TestProgram p;
    PictureFolder pictures;
    const QString path = pictures.writePicture(QStringLiteral("ahead.bmp"), {60, 40}, Qt::red);
    p.forms().show<frmOpenPicForOpt3>();
    auto& form = p.forms().get<frmOpenPicForOpt3>();
    form.Dir1->setPath(pictures.path());
    TestProgram::settle();
    form.File1->setFileName(QStringLiteral("ahead.bmp"));
    RenderAhead& ahead = form.ahead().renderings();
    // The rendering is finished some time after the selection, so the test waits for the count to
    // reach 1.
    QTRY_COMPARE(ahead.madeAhead(), 1);
    // Fetched before OK, to have the image to compare with what the show puts up.
    const QImage made = ahead.rendering(0, loadPicture(path).value(), form.ahead().shown()).value();

    QObject context;
    QImage shown;
    QSize frame;
    QTimer::singleShot(0, &context, [&] {
        StretchImage* image = p.forms().get<frmopt3final>().Image1;
        frame = image->size();
        // Copied before the unload below takes the control away. A QImage copy shares its data, so
        // the cache key stays the same.
        shown = image->rendering();
        p.forms().unload<frmopt3final>();
    });
    form.Command1_Click();
    QCOMPARE(frame, QSize(473, 361));
    // Equal keys mean the same image data, not just equal pixels: a second rendering of the same
    // red picture would have another key.
    QCOMPARE(shown.cacheKey(), made.cacheKey());
    // Still 1, so the show did not cause another rendering to be made ahead.
    QCOMPARE(ahead.madeAhead(), 1);
}

void tst_frmopenpicforopt3::doubleClickIsOk()
{
    TestProgram p;
    PictureFolder pictures;
    // The name fits the picker's pattern, but the content is no readable bitmap, so the file can
    // be selected and fails only on loading.
    pictures.writeFile(QStringLiteral("broken.bmp"), "BM broken");
    p.forms().show<frmOpenPicForOpt3>();
    auto& form = p.forms().get<frmOpenPicForOpt3>();
    form.Dir1->setPath(pictures.path());
    TestProgram::settle();
    form.File1->setFileName(QStringLiteral("broken.bmp"));
    // Makes sure the file really is selected, so the message below is about this file and not
    // about an empty choice.
    QCOMPARE(form.File1->FileName(), QStringLiteral("broken.bmp"));
    // Sends the list's signal directly in place of two mouse clicks. No timer is needed here,
    // since the handler returns although the show stays up.
    emit form.File1->DblClick();
    TestProgram::settle();
    // OK's own path: the show reports the picture and stays over the hidden picker.
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.shown.first().text, frmopt3final::LoadFailedMessage);
    QVERIFY(p.forms().get<frmopt3final>().isVisible());
    QVERIFY(!form.isVisible());
    // One hide with no show to match it: the pointer stays hidden while the show is up, even after
    // a failed load.
    QCOMPARE(p.pointer.count(), -1);
}

GLIMMERWICK_TEST_MAIN(tst_frmopenpicforopt3)
#include "tst_frmopenpicforopt3.moc"

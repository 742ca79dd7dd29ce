/*
 * Drives the picture picker inside a TestProgram and checks its window, its folder and drive
 * lists, and what its two buttons and a double-click lead to. Most tests write files into a
 * PictureFolder, open the picker on it, trigger a handler, then compare the visible forms, the
 * message boxes recorded, the pointer count and the picture on the show. Where both are used, the
 * PictureFolder is declared before the TestProgram, so the program is destroyed first and its
 * files outlive its forms.
 */
#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/LoadPicture.h"
#include "forms/StretchImage.h"
#include "pictures/Picture.h"
#include "pictures/RenderAhead.h"
#include "saverkit/DecodeAhead.h"
#include "shell/frmMain.h"
#include "shell/frmSelectPicBasedScrSaver.h"
#include "still/frmOpenPicForOpt1.h"
#include "still/frmOpt1Final.h"
#include "support/FileChanges.h"
#include "support/LayoutCheck.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// Compared character by character with the second box, so the two spaces between the sentences
// count.
const QString Note = QStringLiteral(
    "If the file you tried to load was in a drive and not a folder, then you must move that file to a "
    "folder and try again.  I'm sorry about this small problem!");

// Opens the picker in place of the main window on a folder and selects a file in it
// (none for an empty name).
frmOpenPicForOpt1& openPicker(TestProgram& p, const QString& folder, const QString& file)
{
    auto& picker = p.forms().get<frmOpenPicForOpt1>();
    p.forms().show<frmOpenPicForOpt1>();
    // Tests compare visibleForms with a list of one name; a main window still visible would stand
    // first in that list and fail them.
    p.forms().hide<frmMain>();
    picker.Dir1->setPath(folder);
    TestProgram::settle(); // the file list follows the folder
    picker.File1->setFileName(file);
    return picker;
}

// The colour at the middle of what the show draws for its picture.
QColor shownColour(TestProgram& p)
{
    // A failed or null rendering gives an invalid QColor, which equals QColor() but no real
    // colour, so a test expecting red fails cleanly instead of reading a pixel that is not there.
    const Result<QImage> drawn = p.forms().get<frmOpt1Final>().Image1->picture().render(QSize(8, 8));
    return !drawn || drawn.value().isNull() ? QColor() : drawn.value().pixelColor(4, 4);
}

// Lists names in the fixed order of the loop, so comparing with a single name also proves that the
// other three forms are hidden.
QStringList visibleForms(TestProgram& p)
{
    QStringList visible;
    for (const char* name : {frmMain::Name, frmSelectPicBasedScrSaver::Name, frmOpenPicForOpt1::Name, frmOpt1Final::Name}) {
        if (p.forms().isVisible(QString::fromLatin1(name)))
            visible << QString::fromLatin1(name);
    }
    return visible;
}

// The loader's own description for a path, as the first box must show it.
QString loaderDescription(const QString& path)
{
    // A path that loads without an error gives an empty string; failedAddExplains rejects that
    // first, so a file that turns out to be loadable cannot pass as a failure.
    try {
        LoadPicture(path);
    } catch (const RuntimeError& error) {
        return error.description();
    }
    return QString();
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Every test builds its own TestProgram, so no form or box carries over to
// the next.
class tst_frmOpenPicForOpt1 : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each row, once their locals are gone. It polls because widgets may
    // be deleted only when the event loop runs; a window left behind fails here instead of
    // disturbing the next test.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void windowAsDesigned()
    {
        TestProgram p;
        auto& picker = p.forms().get<frmOpenPicForOpt1>();
        p.forms().show<frmOpenPicForOpt1>();
        FormWindow* window = picker.window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Open Picture:"));
        QCOMPARE(picker.inside()->size(), QSize(321, 276));
        QVERIFY(picker.design().drawsTitleBar());
        // The mask covers two hints and the result must be zero, so either one alone fails the
        // check.
        QVERIFY(!(window->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The star after each extension also lets longer names through: letter.jpg.txt matches
        // *.jpg*, which failedAddExplains relies on.
        QCOMPARE(picker.File1->Pattern(), QStringLiteral("*.bmp*;*.gif*;*.jpg*;*.wmf*"));
        QCOMPARE(picker.Dir1->Path(), QDir::currentPath());

        QCOMPARE(window->focusWidget(), picker.Drive1);
        QList<QWidget*> order;
        QWidget* w = picker.Drive1;
        // The focus chain is a ring that also holds widgets Tab skips, so only those accepting Tab
        // are collected. The limit of 100 steps ends the walk even if none of them does.
        for (int step = 0; step < 100 && order.size() < 5; ++step, w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                order << w;
        }
        QCOMPARE(order, (QList<QWidget*>{picker.Drive1, picker.Dir1, picker.File1, picker.Command1, picker.Command2}));
        checkTabOrderAndCompleteness(picker, frmOpenPicForOpt1::Layout);

        // The user may move it: a moved window stays where it was put.
        const QPoint moved = window->pos() + QPoint(40, 30);
        window->move(moved);
        TestProgram::settle();
        QCOMPARE(window->pos(), moved);
    }

    // Adds the rows that controlsAsDesigned fetches as an index into Layout, so each control is
    // checked and reported on its own.
    void controlsAsDesigned_data() { addLayoutRows(frmOpenPicForOpt1::Layout); }
    void controlsAsDesigned()
    {
        QFETCH(int, row);
        TestProgram p;
        checkRow(p.forms().get<frmOpenPicForOpt1>(), frmOpenPicForOpt1::Layout[row]);
    }

    // The file selected, by mouse or keys, is made ahead at the show's size: the click puts
    // up that very rendering, or for a file rewritten since, decodes it then and there. A
    // newer selection takes the older one's place, and Cancel lets go of it.
    void selectedFileIsMadeAheadForTheClick_data()
    {
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("unchanged") << false;
        QTest::newRow("rewritten since, same size and times") << true;
    }
    void selectedFileIsMadeAheadForTheClick()
    {
        QFETCH(bool, rewritten);
        PictureFolder folder;
        // The list must show meadow.bmp in row 0 with sunset.bmp next: the click goes to row 0 and
        // the Down key moves on from there.
        folder.writePicture(QStringLiteral("meadow.bmp"), QSize(60, 40), Qt::green);
        const QString sunset = folder.writePicture(QStringLiteral("sunset.bmp"), QSize(60, 40), Qt::red);
        TestProgram p;
        // Nothing is selected yet, so the first rendering counted below belongs to the mouse
        // click.
        auto& picker = openPicker(p, folder.path(), QString());
        RenderAhead& ahead = picker.ahead().renderings();
        const QRect first = picker.File1->visualRect(picker.File1->model()->index(0, 0));
        QTest::mouseClick(picker.File1->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(picker.File1->FileName(), QStringLiteral("meadow.bmp"));
        // Polled, because the rendering may be finished only after the click has returned.
        QTRY_COMPARE(ahead.madeAhead(), 1);
        QTest::keyClick(picker.File1, Qt::Key_Down);
        QCOMPARE(picker.File1->FileName(), QStringLiteral("sunset.bmp"));
        QTRY_COMPARE(ahead.madeAhead(), 2);
        QCOMPARE(ahead.heldCount(), 1);
        // Fetched before the file is changed. Copies of a QImage share its cacheKey, so the key
        // later tells this very rendering from a new one that merely looks the same.
        const QImage made = ahead.rendering(0, loadPicture(sunset).value(), picker.ahead().shown()).value();
        // The rewrite keeps the file's size and modification time, so a check of those two alone
        // would put up the old red picture instead of the blue one.
        if (rewritten)
            changeFile(folder, QStringLiteral("sunset.bmp"), FileChange::Rewritten, QSize(60, 40), Qt::blue);

        picker.Command1_Click();

        StretchImage* image = p.forms().get<frmOpt1Final>().Image1;
        QCOMPARE(image->size(), QSize(801, 601));
        // The size used for making ahead has to equal the control's, 801 x 601, or the held
        // rendering could not go up as it is.
        QCOMPARE(picker.ahead().shown(), image->size());
        QCOMPARE(image->rendering().pixelColor(400, 300), rewritten ? QColor(Qt::blue) : QColor(Qt::red));
        // Works in both directions: the unchanged row needs equal keys, the rewritten row needs
        // different ones.
        QCOMPARE(image->rendering().cacheKey() == made.cacheKey(), !rewritten);
        // Still 2 in both rows: decoding at the click does not count as making ahead.
        QCOMPARE(ahead.madeAhead(), 2);
        QCOMPARE(visibleForms(p), QStringList{frmOpt1Final::Name});

        // A QPointer turns null when its object is destroyed, so the check after Cancel needs
        // neither the picker nor the object itself.
        const QPointer<DecodeAhead> kept(&picker.ahead());
        p.forms().get<frmOpt1Final>().Form_Click();
        picker.Command2_Click();
        QVERIFY(kept.isNull());
    }

    // A picked picture goes up on the show; the picker hides with its selection kept.
    void addPictureShowsIt()
    {
        PictureFolder folder;
        // A decoy that differs in colour and size, so showing the wrong file fails both the colour
        // and the size check below.
        folder.writePicture(QStringLiteral("wrong.bmp"), QSize(20, 10), Qt::blue);
        folder.writePicture(QStringLiteral("sunset.bmp"), QSize(30, 20), Qt::red);
        TestProgram p;
        auto& picker = openPicker(p, folder.path(), QStringLiteral("sunset.bmp"));
        // The show must not exist before the click, so what is checked afterwards was loaded by
        // Command1_Click.
        QVERIFY(!p.forms().isLoaded<frmOpt1Final>());

        picker.Command1_Click();

        QCOMPARE(visibleForms(p), QStringList{frmOpt1Final::Name});
        QVERIFY(p.forms().isLoaded<frmOpenPicForOpt1>());
        QCOMPARE(shownColour(p), QColor(Qt::red));
        QCOMPARE(p.forms().get<frmOpt1Final>().Image1->picture().size(), QSize(30, 20));
        // The add takes the count from 0 to -1, and it stays there as long as the show is up.
        QCOMPARE(p.pointer.count(), -1);
        QVERIFY(p.boxes.shown.isEmpty());
        QCOMPARE(picker.Dir1->Path(), folder.path());
        QCOMPARE(picker.File1->FileName(), QStringLiteral("sunset.bmp"));
    }

    // A picture that cannot be loaded: the loader's description, then the note; nothing
    // else changes, and the pointer is back where it was.
    void failedAddExplains_data()
    {
        QTest::addColumn<QString>("file");    // the file selected, none if empty
        QTest::addColumn<QString>("content"); // "picture", "text", "removed" or "pipe"
        QTest::addColumn<bool>("earlierAdd"); // whether a green picture went up before
        QTest::newRow("no file selected") << "" << "" << false;
        // Gets into the file list because its name matches *.jpg*, though its content is plain
        // text.
        QTest::newRow("text with a listed name") << "letter.jpg.txt" << "text" << false;
        QTest::newRow("empty file") << "empty.bmp" << "empty" << false;
        QTest::newRow("file removed after listing") << "gone.bmp" << "removed" << false;
        QTest::newRow("replaced by a named pipe after listing") << "pipe.jpg" << "pipe" << false;
        QTest::newRow("text, after an earlier add") << "letter.wmf" << "text" << true;
    }
    void failedAddExplains()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(bool, earlierAdd);
        PictureFolder folder;
        folder.writePicture(QStringLiteral("meadow.bmp"), QSize(16, 16), Qt::green);
        if (content == QLatin1String("text"))
            folder.writeFile(file, "Dear Ann, the pictures are on their way.\n");
        else if (content == QLatin1String("empty"))
            folder.writeFile(file, QByteArray());
        else if (content == QLatin1String("removed") || content == QLatin1String("pipe"))
            folder.writePicture(file, QSize(8, 8), Qt::red);

        TestProgram p;
        auto& picker = openPicker(p, folder.path(), earlierAdd ? QStringLiteral("meadow.bmp") : file);
        // Puts the green picture up and comes back, so the failing add meets a show that is
        // already loaded and must leave it alone.
        if (earlierAdd) {
            picker.Command1_Click();
            p.forms().get<frmOpt1Final>().Form_Click();
            picker.File1->setFileName(file);
        }
        // Stops the row if the list did not take the name; otherwise the click would quietly test
        // the case of no selection.
        QCOMPARE(picker.File1->FileName(), file);
        if (content == QLatin1String("removed") || content == QLatin1String("pipe"))
            QVERIFY(QFile::remove(folder.filePath(file)));
        if (content == QLatin1String("pipe")) // a reader that opened it would wait for a writer
            QCOMPARE(mkfifo(QFile::encodeName(folder.filePath(file)).constData(), 0600), 0);

        picker.Command1_Click();

        // With no file selected this is the folder's path ending in a slash, and the first box
        // must carry the loader's description for exactly that.
        const QString path = folder.path() + QStringLiteral("/") + file;
        // Asked for while the file is still in its bad state, so the loader meets the same
        // condition as the click did.
        const QString description = loaderDescription(path);
        QVERIFY(!description.isEmpty());
        // QCOMPARE leaves the test when it fails, so the two elements read next are sure to exist.
        QCOMPARE(p.boxes.shown.size(), 2);
        const ShownBox error = p.boxes.shown[0];
        const ShownBox note = p.boxes.shown[1];
        QCOMPARE(error.text, description);
        QCOMPARE(error.style, MsgBoxStyle::Critical);
        QCOMPARE(error.title, QStringLiteral("Error:"));
        QCOMPARE(note.text, Note);
        QCOMPARE(note.style, MsgBoxStyle::Exclamation);
        QCOMPARE(note.title, QStringLiteral("Note:"));
        // Recorded while each box was up: the pointer has to be visible during both, not just
        // after them.
        QVERIFY(error.pointerShown && note.pointerShown);
        QCOMPARE(p.pointer.count(), 0);

        QCOMPARE(visibleForms(p), QStringList{frmOpenPicForOpt1::Name});
        QCOMPARE(picker.Dir1->Path(), folder.path());
        QCOMPARE(picker.File1->FileName(), file);
        // A failed add must not load the show; it is loaded only if the earlier add did so.
        QCOMPARE(p.forms().isLoaded<frmOpt1Final>(), earlierAdd);
        if (earlierAdd)
            QCOMPARE(shownColour(p), QColor(Qt::green));
    }

    // The program ended while the first box was up: no note follows it.
    void noNoteAfterTheProgramEnded()
    {
        PictureFolder folder;
        TestProgram p;
        // With no file selected the add fails, which brings up the error box that the callback
        // waits for.
        auto& picker = openPicker(p, folder.path(), QString());
        p.boxes.whileShown = [&p](const ShownBox& box) {
            if (box.title == QLatin1String("Error:"))
                p.forms().get<frmMain>().mnuExit_Click();
        };
        picker.runHandler(&frmOpenPicForOpt1::Command1_Click);
        // The same failure gives two boxes in failedAddExplains; ending the program inside the
        // first must keep the second from appearing.
        QCOMPARE(p.boxes.shown.size(), 1);
        QCOMPARE(p.boxes.shown[0].title, QStringLiteral("Error:"));
        QVERIFY(p.forms().hasEnded());
    }

    // Back from the show, a second add replaces the picture in the same show.
    void secondAddReplacesThePicture()
    {
        PictureFolder folder;
        folder.writePicture(QStringLiteral("first.bmp"), QSize(10, 10), Qt::red);
        // 64 x 48 against the first picture's 10 x 10, so the size alone tells which of them is on
        // the show.
        folder.writeQuarters(QStringLiteral("second.jpg"), QSize(64, 48));
        TestProgram p;
        auto& picker = openPicker(p, folder.path(), QStringLiteral("first.bmp"));
        picker.Command1_Click();
        // The address is kept to prove after the second add that the same form was used again, not
        // a new one.
        Form* show = &p.forms().get<frmOpt1Final>();
        p.forms().get<frmOpt1Final>().Image1_Click();
        QCOMPARE(visibleForms(p), QStringList{frmOpenPicForOpt1::Name});
        QCOMPARE(picker.File1->FileName(), QStringLiteral("first.bmp"));

        picker.File1->setFileName(QStringLiteral("second.jpg"));
        picker.Command1_Click();

        QCOMPARE(&p.forms().get<frmOpt1Final>(), show);
        QCOMPARE(visibleForms(p), QStringList{frmOpt1Final::Name});
        QCOMPARE(p.forms().get<frmOpt1Final>().Image1->picture().size(), QSize(64, 48));
        // Again -1 and not -2: coming back from the show undid the first add's step before the
        // second one took its own.
        QCOMPARE(p.pointer.count(), -1);
        QVERIFY(p.boxes.shown.isEmpty());
    }

    // A double-click on a file does what selecting it and clicking Add Picture does.
    void doubleClickIsAddPicture_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::newRow("a picture") << true;
        QTest::newRow("no picture") << false;
    }
    void doubleClickIsAddPicture()
    {
        QFETCH(bool, picture);
        PictureFolder folder;
        // Lies above b.bmp in the list, so a double-click that took the first row instead of the
        // one under the mouse would show white, not red.
        folder.writePicture(QStringLiteral("a.bmp"), QSize(4, 4), Qt::white);
        if (picture)
            folder.writePicture(QStringLiteral("b.bmp"), QSize(12, 6), Qt::red);
        else
            folder.writeFile(QStringLiteral("b.bmp"), "no picture here");

        // What one run leaves behind for the user to see. An empty Outcome stands for a run that
        // could not be set up; it fails the comparisons, since a finished run is expected to have
        // one visible form.
        struct Outcome {
            QStringList visible;
            QList<QString> boxes;
            int pointer;
            QColor colour;
        };
        // Each call starts its own TestProgram over the same unchanged folder, so the second run
        // inherits nothing from the first. QCOMPARE cannot be used inside, because on failure it
        // returns without a value.
        const auto run = [&](bool doubleClick) {
            TestProgram p;
            auto& picker = openPicker(p, folder.path(), QString());
            if (!QTest::qWaitForWindowExposed(picker.window()))
                return Outcome{};
            const QAbstractItemModel* files = picker.File1->model();
            // The row is looked up by exact name, so the click does not depend on how the list is
            // sorted.
            const QModelIndexList found =
                files->match(files->index(0, 0), Qt::DisplayRole, QStringLiteral("b.bmp"), 1, Qt::MatchExactly);
            if (found.isEmpty())
                return Outcome{};
            const QPoint at = picker.File1->visualRect(found.first()).center();
            if (doubleClick) {
                // What a real double-click delivers: press, release, double-click, release.
                QTest::mousePress(picker.File1->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(picker.File1->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(picker.File1->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(picker.File1->viewport(), Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(picker.File1->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseClick(picker.Command1, Qt::LeftButton);
            }
            TestProgram::settle();
            Outcome outcome{visibleForms(p), {}, p.pointer.count(), {}};
            for (const ShownBox& box : p.boxes.shown)
                outcome.boxes << box.title + box.text;
            // Without a loaded show the colour stays invalid, which is what the row with no
            // picture expects.
            if (p.forms().isLoaded<frmOpt1Final>())
                outcome.colour = shownColour(p);
            return outcome;
        };
        const Outcome byButton = run(false);
        const Outcome byDoubleClick = run(true);

        // The button's run is held to fixed values first and the double-click's run to the
        // button's, so two runs that are wrong in the same way cannot pass.
        QCOMPARE(byButton.visible, picture ? QStringList{frmOpt1Final::Name} : QStringList{frmOpenPicForOpt1::Name});
        QCOMPARE(byButton.boxes.size(), picture ? 0 : 2);
        QCOMPARE(byButton.pointer, picture ? -1 : 0);
        QCOMPARE(byButton.colour, picture ? QColor(Qt::red) : QColor());
        QCOMPARE(byDoubleClick.visible, byButton.visible);
        QCOMPARE(byDoubleClick.boxes, byButton.boxes);
        QCOMPARE(byDoubleClick.pointer, byButton.pointer);
        QCOMPARE(byDoubleClick.colour, byButton.colour);
    }

    // Cancel goes back to the chooser and leaves a fresh, hidden picker behind.
    void cancelResetsThePicker()
    {
        PictureFolder folder;
        // A folder other than the current one, so that going back to the current directory after
        // Cancel shows up as a change.
        folder.makeFolder(QStringLiteral("holiday"));
        folder.writePicture(QStringLiteral("holiday/beach.jpg"), QSize(8, 8), Qt::blue);
        TestProgram p;
        auto* picker = &openPicker(p, folder.filePath(QStringLiteral("holiday")), QStringLiteral("beach.jpg"));
        QCOMPARE(picker->File1->FileName(), QStringLiteral("beach.jpg"));

        QTest::mouseClick(picker->Command2, Qt::LeftButton);
        TestProgram::settle();

        QCOMPARE(visibleForms(p), QStringList{frmSelectPicBasedScrSaver::Name});
        QVERIFY(p.forms().isLoaded<frmOpenPicForOpt1>());
        // Looked up again, because the pointer taken before Cancel need not refer to the picker
        // that is registered now.
        auto& fresh = p.forms().get<frmOpenPicForOpt1>();
        QCOMPARE(fresh.Dir1->Path(), QDir::currentPath());
        QCOMPARE(fresh.File1->Path(), QDir::currentPath());
        QCOMPARE(fresh.File1->FileName(), QString());
        QCOMPARE(p.pointer.count(), 0);
    }

    // A drive the folder list cannot follow is reported with the critical icon.
    void driveErrorIsCritical()
    {
        TestProgram p;
        auto& picker = p.forms().get<frmOpenPicForOpt1>();
        const QString before = picker.Dir1->Path();
        picker.Drive1->setDrive(QStringLiteral("/no/such/drive"));
        TestProgram::settle();
        // One box only: the note about moving the file belongs to a failed add, not to a drive
        // error.
        QCOMPARE(p.boxes.shown.size(), 1);
        QCOMPARE(p.boxes.shown[0].style, MsgBoxStyle::Critical);
        QCOMPARE(p.boxes.shown[0].title, QStringLiteral("Error:"));
        QCOMPARE(picker.Dir1->Path(), before);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class.
GLIMMERWICK_TEST_MAIN(tst_frmOpenPicForOpt1)
#include "tst_frmopenpicforopt1.moc"

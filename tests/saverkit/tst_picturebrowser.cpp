/*
 * Puts a drive list, a folder list and a file list on a small host form and checks that they stay
 * in step. A test creates a TestProgram, adds the host to its registry, gets it and then changes a
 * list or the disk below it. Changes made through a list reach the others by queued handlers, so
 * the tests call settle() before they compare; changes on disk are noticed later and are polled
 * for with a timeout. One start folder, made the process's current folder for the whole run, is
 * shared by the tests.
 */
#include "browsing/ListRole.h"
#include "files/FileNames.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/LoadPicture.h"
#include "saverkit/PictureBrowser.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QImageReader>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Glimmerwick;
using Glimmerwick::Testing::PictureFolder;
using Glimmerwick::Testing::TestProgram;

namespace {

// A host of the browser, laid out as the still-picture picker; Command1 records the path
// that the browser composes at the moment of the click.
class frmTestHost final : public Form {
public:
    static constexpr const char* Name = "frmTestHost";
    // Static because the host's constructor receives nothing but the registry. A test that wants
    // another style must set it before the host is made, as the constructor passes the value on to
    // the browser; init() puts Critical back before each test function and each data row.
    static inline MsgBoxStyle driveErrorStyle = MsgBoxStyle::Critical;
    static constexpr ControlRow Layout[] = {
        {"Drive1", ControlKind::DriveList, "", {120, 120, 2175, 315}, 0},
        {"Dir1", ControlKind::DirList, "", {120, 480, 2175, 3465}, 1},
        {"File1", ControlKind::FileList, PictureBrowser::Pattern, {2400, 120, 2295, 2820}, 2},
        {"Command1", ControlKind::Button, "&Add Picture", {2400, 3120, 2295, 375}, 3},
    };

    // Form receives the layout before the members are initialised, so control() can find Command1
    // by its name. The browser is initialised before Command1 and clicked, in the order of their
    // declaration; its callback therefore captures just this and reaches them only when it runs.
    explicit frmTestHost(FormRegistry& forms)
        : Form(forms, Name, design(), Layout),
          browser(*this, driveErrorStyle, [this] { Command1_Click(); }),
          Command1(control<QPushButton>("Command1"))
    {
        on(Command1, &QPushButton::clicked, &frmTestHost::Command1_Click);
    }

    static FormDesign design()
    {
        FormDesign d;
        d.caption = QStringLiteral("Test host:");
        d.width = 4815;
        d.height = 4140;
        return d;
    }

    void Command1_Click() { clicked.append(browser.composedPath()); }

    PictureBrowser browser;
    QPushButton* Command1;
    QStringList clicked;
};

// Reads the names in row order, so a comparison checks the sorting as well as the content.
// "one.jpg" is expected before "Two.BMP", which a case-sensitive sort would put the other way
// round.
QStringList listed(const FileListBox* list)
{
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names.append(list->model()->index(row, 0).data(NameRole).toString());
    return names;
}

// Looks through the top-level rows for one exact match. Without a match, value(0) gives an invalid
// index, so callers can test for a missing row with isValid().
QModelIndex rowNamed(const QAbstractItemView* view, const QString& name)
{
    const QModelIndexList found = view->model()->match(view->model()->index(0, 0), NameRole, name, 1, Qt::MatchExactly);
    return found.value(0);
}

// Sends a complete click and then the double click, the sequence a real mouse gives. Both go to
// the viewport because visualRect() is in its coordinates. The index must be valid: an invalid one
// has an empty rectangle, and the click would not be aimed at the wanted row.
void doubleClick(QAbstractItemView* view, const QModelIndex& index)
{
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class tst_PictureBrowser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { frmTestHost::driveErrorStyle = MsgBoxStyle::Critical; }
    // Polls instead of looking once, because a window may be deleted only when the event loop
    // runs. No window of one test may be left over for the next.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void freshHostStartsAtTheCurrentFolder();
    void listsSitWhereTheHostPutsThem();
    void drivePickMovesBothLists();
    void driveThatCannotBeReadKeepsThePreviousFolder_data();
    void driveThatCannotBeReadKeepsThePreviousFolder();
    void openingAFolderRefreshesTheFiles();
    void folderThatHasGoneKeepsThePreviousFolder();
    void openFolderThatGoesAwayIsFollowed_data();
    void openFolderThatGoesAwayIsFollowed();
    void openFolderOnADriveThatIsUnmounted();
    void openFolderThatCannotBeReadShowsEmpty();
    void doubleClickOnAFileRunsCommand1();
    void composedPath_data();
    void composedPath();
    void unusualNamesOpenTheVeryFile_data();
    void unusualNamesOpenTheVeryFile();

private:
    // Tests must leave the contents of this folder as they are, since several of them expect its
    // listing to be exactly one.jpg and Two.BMP.
    std::unique_ptr<PictureFolder> m_start;
    QString m_previousFolder;
};

// The pictures are chosen to try the file pattern. Two.BMP must be listed although the pattern is
// in lower case, and three.png must be left out because no part of the pattern covers it. The old
// current folder has to be read before setCurrent() replaces it.
void tst_PictureBrowser::initTestCase()
{
    m_start = std::make_unique<PictureFolder>();
    m_start->writePicture(QStringLiteral("one.jpg"), {4, 3}, Qt::red);
    m_start->writePicture(QStringLiteral("Two.BMP"), {5, 3}, Qt::green);
    m_start->writePicture(QStringLiteral("three.png"), {6, 3}, Qt::blue);
    m_start->makeFolder(QStringLiteral("inner"));
    m_start->writePicture(QStringLiteral("inner/deep.gif"), {7, 3}, Qt::white, "PNG");
    m_previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_start->path()));
}

// Steps out of the start folder before its PictureFolder is destroyed, so that the process is not
// left with a current folder that may be gone.
void tst_PictureBrowser::cleanupTestCase()
{
    QDir::setCurrent(m_previousFolder);
    m_start.reset();
}

void tst_PictureBrowser::freshHostStartsAtTheCurrentFolder()
{
    TestProgram p;
    p.forms().add<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    QCOMPARE(host.browser.Dir1->Path(), m_start->path());
    QCOMPARE(host.browser.File1->Path(), m_start->path());
    QCOMPARE(listed(host.browser.File1), (QStringList{"one.jpg", "Two.BMP"}));
    QCOMPARE(host.browser.File1->FileName(), QString());
    const QString drive = host.browser.Drive1->Drive();
    // The drive must contain the start folder: it is either the root or a leading part of the path
    // that ends at a slash. The added slash keeps "/media/usb" from being accepted for a folder
    // below "/media/usb2".
    QVERIFY2(drive == u"/" || m_start->path().startsWith(drive + u'/'), qPrintable(drive));
    QCOMPARE(host.browser.Drive1->itemData(host.browser.Drive1->currentIndex()).toString(), drive);

    // Moved, then loaded afresh: back where the program started.
    host.browser.Dir1->setPath(m_start->filePath("inner"));
    p.forms().unload<frmTestHost>();
    QCOMPARE(p.forms().get<frmTestHost>().browser.Dir1->Path(), m_start->path());
}

void tst_PictureBrowser::listsSitWhereTheHostPutsThem()
{
    TestProgram p;
    p.forms().add<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    QCOMPARE(host.browser.Drive1, host.control<DriveListBox>("Drive1"));
    // The numbers are places in Layout: 0 is Drive1, 1 is Dir1 and 2 is File1. A change in the
    // order of that table has to be repeated here.
    QCOMPARE(host.browser.Drive1->geometry(), frmTestHost::Layout[0].rect.toPixels());
    QCOMPARE(host.browser.Dir1->geometry(), frmTestHost::Layout[1].rect.toPixels());
    QCOMPARE(host.browser.File1->geometry(), frmTestHost::Layout[2].rect.toPixels());
    QCOMPARE(host.browser.File1->Pattern(), QStringLiteral("*.bmp*;*.gif*;*.jpg*;*.wmf*"));
}

void tst_PictureBrowser::drivePickMovesBothLists()
{
    PictureFolder drive;
    drive.writePicture(QStringLiteral("on the drive.gif"), {2, 2}, Qt::red, "PNG");
    TestProgram p;
    p.forms().add<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    // An ordinary folder plays the drive, as setDrive() is given a path and nothing has to be
    // mounted there.
    host.browser.Drive1->setDrive(drive.path());
    TestProgram::settle();
    QCOMPARE(host.browser.Dir1->Path(), drive.path());
    QCOMPARE(host.browser.File1->Path(), drive.path());
    QCOMPARE(listed(host.browser.File1), QStringList{"on the drive.gif"});
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_PictureBrowser::driveThatCannotBeReadKeepsThePreviousFolder_data()
{
    QTest::addColumn<MsgBoxStyle>("style");
    QTest::newRow("critical host") << MsgBoxStyle::Critical;
    QTest::newRow("exclamation host") << MsgBoxStyle::Exclamation;
}

void tst_PictureBrowser::driveThatCannotBeReadKeepsThePreviousFolder()
{
    QFETCH(MsgBoxStyle, style);
    frmTestHost::driveErrorStyle = style;
    TestProgram p;
    p.forms().add<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    host.browser.File1->setFileName(QStringLiteral("one.jpg"));
    // Nothing creates this folder, so reading it as a drive fails.
    const QString gone = m_start->filePath("unplugged");

    host.browser.Drive1->setDrive(gone);
    TestProgram::settle();
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.shown[0].title, QStringLiteral("Error:"));
    QCOMPARE(p.boxes.shown[0].style, style);
    QVERIFY2(p.boxes.shown[0].text.contains(gone), qPrintable(p.boxes.shown[0].text));
    // After the failure the lists disagree on purpose: the drive list keeps the pick that failed,
    // while the folder list, the file list and even the selected file stay as they were before it.
    QCOMPARE(host.browser.Drive1->Drive(), gone);
    QCOMPARE(host.browser.Drive1->currentText(), gone);
    QCOMPARE(host.browser.Dir1->Path(), m_start->path());
    QCOMPARE(host.browser.File1->Path(), m_start->path());
    QCOMPARE(listed(host.browser.File1), (QStringList{"one.jpg", "Two.BMP"}));
    QCOMPARE(host.browser.File1->FileName(), QStringLiteral("one.jpg"));

    // Another drive tries again.
    host.browser.Drive1->setDrive(QStringLiteral("/"));
    TestProgram::settle();
    QCOMPARE(host.browser.Dir1->Path(), QStringLiteral("/"));
    // The count is still one, so the second pick succeeded without a message of its own.
    QCOMPARE(p.boxes.shown.size(), 1);
}

void tst_PictureBrowser::openingAFolderRefreshesTheFiles()
{
    TestProgram p;
    p.forms().add<frmTestHost>();
    p.forms().show<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    doubleClick(host.browser.Dir1, rowNamed(host.browser.Dir1, QStringLiteral("inner")));
    // Dir1 has its new path as soon as the double click returns. File1 follows only after settle()
    // has let the queued handler run, hence the two separate checks.
    QCOMPARE(host.browser.Dir1->Path(), m_start->filePath("inner"));
    TestProgram::settle();
    QCOMPARE(host.browser.File1->Path(), m_start->filePath("inner"));
    QCOMPARE(listed(host.browser.File1), QStringList{"deep.gif"});
}

void tst_PictureBrowser::folderThatHasGoneKeepsThePreviousFolder()
{
    PictureFolder folder;
    folder.writePicture(QStringLiteral("here.jpg"), {2, 2}, Qt::red);
    const QString sub = folder.makeFolder(QStringLiteral("removed meanwhile"));
    TestProgram p;
    p.forms().add<frmTestHost>();
    p.forms().show<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    host.browser.Dir1->setPath(folder.path());
    TestProgram::settle();
    // No settle() may come between this removal and the double click. The list must still hold the
    // row of the folder that is gone, or there would be nothing to click and no error to report.
    QVERIFY(QDir(sub).removeRecursively());

    doubleClick(host.browser.Dir1, rowNamed(host.browser.Dir1, QStringLiteral("removed meanwhile")));
    TestProgram::settle();
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.shown[0].title, QStringLiteral("Error:"));
    QCOMPARE(p.boxes.shown[0].style, MsgBoxStyle::Critical);
    QVERIFY2(p.boxes.shown[0].text.contains(sub), qPrintable(p.boxes.shown[0].text));
    QVERIFY2(p.boxes.shown[0].text.contains(qt_error_string(ENOENT)), qPrintable(p.boxes.shown[0].text));
    QCOMPARE(host.browser.Dir1->Path(), folder.path());
    QCOMPARE(host.browser.File1->Path(), folder.path());
    QCOMPARE(listed(host.browser.File1), QStringList{"here.jpg"});
}

// The test splits "change" at its spaces into a verb and one or two paths, so no name in it may
// contain a space. Paths are relative to the fresh folder, and an empty "followed" means that
// folder itself. "moved" lies directly in a folder above the open one and is followed, whereas
// "aside/open" does not, so the lists fall back to "top", the nearest folder above that is left.
void tst_PictureBrowser::openFolderThatGoesAwayIsFollowed_data()
{
    // Below a fresh folder holding "top/open" with a picture in it.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("followed"); // where the lists go
    QTest::newRow("renamed") << "rename top/open top/renamed" << "top/renamed";
    QTest::newRow("moved elsewhere") << "rename top/open moved" << "moved";
    QTest::newRow("moved out of sight") << "rename top/open aside/open" << "top";
    QTest::newRow("its folder above renamed") << "rename top topmost" << "topmost/open";
    QTest::newRow("removed") << "remove top/open" << "top";
    QTest::newRow("removed with the folder above") << "remove top" << "";
}

void tst_PictureBrowser::openFolderThatGoesAwayIsFollowed()
{
    QFETCH(QString, change);
    QFETCH(QString, followed);
    PictureFolder folder;
    folder.makeFolder(QStringLiteral("top/open"));
    folder.makeFolder(QStringLiteral("aside")); // not above the open folder: out of the lists' sight
    folder.writePicture(QStringLiteral("top/open/first.bmp"), {4, 3}, Qt::red);
    const QString target = followed.isEmpty() ? folder.path() : folder.filePath(followed);
    TestProgram p;
    p.forms().add<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    host.browser.Dir1->setPath(folder.filePath("top/open"));
    TestProgram::settle();
    host.browser.File1->setFileName(QStringLiteral("first.bmp"));
    // Created after settle(), so that it records only the signals caused by the change on disk and
    // not the one from setPath().
    QSignalSpy changes(host.browser.Dir1, &DirListBox::Change);

    const QStringList words = change.split(u' ');
    if (words[0] == u"rename")
        QVERIFY(QDir(folder.path()).rename(words[1], words[2]));
    else
        QVERIFY(QDir(folder.filePath(words[1])).removeRecursively());

    // The lists go there as if the user had opened it: the path chain runs, nothing is selected.
    QTRY_COMPARE_WITH_TIMEOUT(host.browser.Dir1->Path(), target, 2000);
    QCOMPARE(host.browser.File1->Path(), target);
    QCOMPARE(host.browser.File1->FileName(), QString());
    QVERIFY(!changes.isEmpty()); // once, or once per folder removed in turn
    QCOMPARE(host.browser.Dir1->currentIndex().data(PathRole).toString(), target);
    QVERIFY(p.boxes.shown.isEmpty());

    // And they keep following it.
    folder.writePicture(QDir(folder.path()).relativeFilePath(target + QStringLiteral("/new.gif")), {2, 2}, Qt::blue,
                        "PNG");
    QTRY_VERIFY_WITH_TIMEOUT(listed(host.browser.File1).contains(QStringLiteral("new.gif")), 2000);
    // These are the rows in which the lists fell back to a folder above. Making "top/open" again
    // must then give a new row one level below them: "open" when they stand in "top", or "top"
    // when they stand in the fresh folder. The path must not move back by itself.
    if (words[0] == u"remove" || followed == u"top") {
        // The folder made again shows as a subfolder.
        folder.makeFolder(QStringLiteral("top/open"));
        const QString shown = followed.isEmpty() ? QStringLiteral("top") : QStringLiteral("open");
        QTRY_VERIFY_WITH_TIMEOUT(rowNamed(host.browser.Dir1, shown).isValid(), 2000);
    }
    QCOMPARE(host.browser.Dir1->Path(), target);
}

// The lists hold nothing open that keeps a drive from being unmounted, and leave it when it is.
void tst_PictureBrowser::openFolderOnADriveThatIsUnmounted()
{
    PictureFolder folder;
    const QString drive = folder.makeFolder(QStringLiteral("drive"));
    const QByteArray point = encodeFileName(drive);
    // Mounting needs privileges that an ordinary user lacks, so a failure here skips the test.
    if (::mount("none", point.constData(), "tmpfs", 0, nullptr) != 0)
        QSKIP("no tmpfs can be mounted here");
    // A failing QCOMPARE returns from the function at once, so the clean-up is left to a
    // destructor. It is declared after the folder and before the program, so the host goes first,
    // then the mount, and the folder is removed last. The reference is good as long as "point" is
    // declared above it.
    struct Mounted {
        const QByteArray& point;
        ~Mounted() { ::umount2(point.constData(), MNT_DETACH); } // gone already, unless the test failed
    } mounted{point};
    folder.makeFolder(QStringLiteral("drive/sub"));
    folder.writePicture(QStringLiteral("drive/sub/on the drive.bmp"), {4, 3}, Qt::red);
    TestProgram p;
    p.forms().add<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    host.browser.Dir1->setPath(folder.filePath(QStringLiteral("drive/sub")));
    TestProgram::settle();
    QCOMPARE(listed(host.browser.File1), QStringList{"on the drive.bmp"});

    // Without flags, umount2() fails with EBUSY while a file or folder on the mount is held open.
    // MNT_DETACH would succeed in either case and prove nothing here.
    QCOMPARE(::umount2(point.constData(), 0), 0); // nothing keeps the drive busy
    // "sub" existed only on the mounted file system. Once that is gone, the nearest folder left is
    // the bare mount point, which is empty, so the file list must be empty too.
    QTRY_COMPARE_WITH_TIMEOUT(host.browser.Dir1->Path(), drive, 2000);
    QCOMPARE(host.browser.File1->Path(), drive);
    QCOMPARE(listed(host.browser.File1), QStringList());
}

void tst_PictureBrowser::openFolderThatCannotBeReadShowsEmpty()
{
    if (::geteuid() == 0)
        QSKIP("permissions do not hold for root");
    PictureFolder folder;
    const QString open = folder.makeFolder(QStringLiteral("open"));
    folder.makeFolder(QStringLiteral("open/sub"));
    folder.writePicture(QStringLiteral("open/first.bmp"), {4, 3}, Qt::red);
    TestProgram p;
    p.forms().add<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    host.browser.Dir1->setPath(open);
    TestProgram::settle();
    host.browser.File1->setFileName(QStringLiteral("first.bmp"));
    QVERIFY(rowNamed(host.browser.Dir1, QStringLiteral("sub")).isValid());

    // Unreadable, the folder stays open and shows nothing that could not be opened...
    QVERIFY(QFile::setPermissions(open, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Without read permission the folder cannot be listed, though execute permission still lets
    // known names be reached. Both lists must drop their rows, and the selection goes with them,
    // but neither path may change.
    QTRY_COMPARE_WITH_TIMEOUT(listed(host.browser.File1), QStringList(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!rowNamed(host.browser.Dir1, QStringLiteral("sub")).isValid(), 2000);
    QCOMPARE(host.browser.Dir1->Path(), open);
    QCOMPARE(host.browser.File1->Path(), open);
    QCOMPARE(host.browser.File1->FileName(), QString());

    // ...and follows it again once it can be read.
    QVERIFY(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QTRY_COMPARE_WITH_TIMEOUT(listed(host.browser.File1), QStringList{"first.bmp"}, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(host.browser.Dir1, QStringLiteral("sub")).isValid(), 2000);
    // A picture added now shows that the folder is being watched again, and was not just read once
    // when the permission came back.
    folder.writePicture(QStringLiteral("open/second.bmp"), {4, 3}, Qt::green);
    QTRY_COMPARE_WITH_TIMEOUT(listed(host.browser.File1), (QStringList{"first.bmp", "second.bmp"}), 2000);
}

void tst_PictureBrowser::doubleClickOnAFileRunsCommand1()
{
    TestProgram p;
    p.forms().add<frmTestHost>();
    p.forms().show<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    doubleClick(host.browser.File1, rowNamed(host.browser.File1, QStringLiteral("Two.BMP")));
    QVERIFY(host.clicked.isEmpty()); // queued, as every handler
    TestProgram::settle();
    QCOMPARE(host.clicked, QStringList{m_start->filePath("Two.BMP")});

    // The file is still selected from the double click, so the button's own click must compose the
    // same path a second time.
    QTest::mouseClick(host.Command1, Qt::LeftButton);
    TestProgram::settle();
    QCOMPARE(host.clicked.size(), 2);
    QCOMPARE(host.clicked[1], host.clicked[0]);
}

// In each row the expected path is the folder, a slash and the file name, even when a part is
// empty or already ends in a slash. The root with no file thus gives "/" + "/" + "" = "//".
void tst_PictureBrowser::composedPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("path");
    const QString start = m_start->path();
    QTest::newRow("folder, file selected") << start << "one.jpg" << start + QStringLiteral("/one.jpg");
    QTest::newRow("folder, no file") << start << "" << start + u'/';
    QTest::newRow("root, no file") << "/" << "" << "//";
}

void tst_PictureBrowser::composedPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, path);
    TestProgram p;
    p.forms().add<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    host.browser.Dir1->setPath(folder);
    TestProgram::settle();
    // Selected only after settle(), because the queued refresh of File1 for the new folder would
    // otherwise still be to come and could undo the selection.
    host.browser.File1->setFileName(file);
    QCOMPARE(host.browser.File1->FileName(), file);
    QCOMPARE(host.browser.composedPath(), path);
}

// Names are given as bytes, the form in which the disk holds them. The last one is not valid
// UTF-8, so an ordinary conversion to QString and back would change it.
void tst_PictureBrowser::unusualNamesOpenTheVeryFile_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("spaces") << QByteArray("my holiday  photo.jpg");
    QTest::newRow("non-ASCII letters") << QByteArray("\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.bmp");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("\xff\xfe sommer \xe9.jpg");
}

void tst_PictureBrowser::unusualNamesOpenTheVeryFile()
{
    QFETCH(QByteArray, name);
    PictureFolder folder;
    // A decoy of the same shown name, so that a lossy path would open the wrong file.
    folder.writePicture(displayFileName(decodeFileName(name)), {3, 3}, Qt::black, "PNG");
    const QString plain = folder.writePicture(QStringLiteral("plain.bmp"), {9, 5}, Qt::red, "BMP");
    // The raw name is joined to the encoded folder as bytes and given by the C function rename(),
    // so no conversion can alter it. Where the shown name equals the real one, the rename replaces
    // the decoy; otherwise both files lie side by side.
    const QByteArray raw = encodeFileName(folder.path()) + '/' + name;
    QVERIFY(::rename(encodeFileName(plain).constData(), raw.constData()) == 0);

    TestProgram p;
    p.forms().add<frmTestHost>();
    auto& host = p.forms().get<frmTestHost>();
    host.browser.Dir1->setPath(folder.path());
    TestProgram::settle();
    host.browser.File1->setFileName(decodeFileName(name));
    QVERIFY(!host.browser.File1->FileName().isEmpty());
    const QString path = host.browser.composedPath();

    QFile file;
    openForReading(file, path);
    QImageReader reader(&file);
    // The size tells which file was opened: 9 by 5 is the renamed picture, 3 by 3 would be the
    // decoy. It is checked for a file opened from the composed path and again for LoadPicture().
    QCOMPARE(reader.size(), QSize(9, 5));
    QCOMPARE(LoadPicture(path).size(), QSize(9, 5));
    ::unlink(raw.constData());
}

GLIMMERWICK_TEST_MAIN(tst_PictureBrowser)
#include "tst_picturebrowser.moc"

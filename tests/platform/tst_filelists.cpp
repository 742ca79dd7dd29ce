/*
 * Drives the folder, drive and file list widgets, and the helpers for wildcards, file name bytes
 * and mounts, against folders made on disk and hand-written mount tables. A widget test typically
 * builds a PictureFolder, opens it with setPath or setDrive, then reads rows back through the
 * model's roles and counts signals with QSignalSpy. Tests of a failed open take a snapshot first
 * and compare it afterwards, because a refused folder must leave the list as it was. Tests that
 * change a folder behind an open list wait with QTRY macros, since the refresh needs the event
 * loop to run.
 */
#include "platform/DirListBox.h"
#include "platform/DriveListBox.h"
#include "platform/FileListBox.h"
#include "platform/FileNames.h"
#include "platform/ListRole.h"
#include "platform/MountTable.h"
#include "platform/Wildcards.h"
#include "platform/RuntimeError.h"
#include "support/PictureFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Glimmerwick;
using Glimmerwick::Testing::PictureFolder;

namespace {

// The closing star in each part lets a name go on after the ending, so "a.jpg.txt" matches through
// "*.jpg*".
const QString PicturePattern = QStringLiteral("*.bmp*;*.gif*;*.jpg*;*.wmf*");

// Removes what writeRaw left, which Qt's own file classes cannot see.
struct RawNames {
    // Encoded bytes without a closing slash; the destructor puts the slash in.
    QByteArray folder;
    QList<QByteArray> files;   // below folder
    QList<QByteArray> folders; // below folder, emptied first
    ~RawNames()
    {
        // Files go before folders because rmdir refuses a folder that still holds something.
        // Results are ignored, so a name that was never created does no harm.
        for (const QByteArray& name : files)
            ::unlink((folder + '/' + name).constData());
        for (const QByteArray& name : folders)
            ::rmdir((folder + '/' + name).constData());
    }
};

// Creates a file whose name is given as raw bytes, as a foreign system may have left it.
void writeRaw(const QString& folder, const QByteArray& name, const QByteArray& content = "x")
{
    // The folder is encoded too, so a decoded path with undecodable bytes in it leads back to the
    // same folder on disk.
    const QByteArray path = encodeFileName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed check returns from this helper only: the test is marked as failed, but its caller
    // carries on with the next statement.
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

// Reads one role from every row, top to bottom, so a whole list can be compared in one go. A role
// without a value reads as an empty string.
QStringList column(const QAbstractItemModel* model, int role)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row, 0).data(role).toString());
    return values;
}

// Works like column, but for numbers; a row without a depth reads as 0.
QList<int> depths(const QAbstractItemModel* model)
{
    QList<int> values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row, 0).data(DepthRole).toInt());
    return values;
}

// Takes the device first, as a mount table line does, while MountEntry starts with the mount
// point. So mount("/dev/sda2", "/", "ext4") yields mountPoint "/" and device "/dev/sda2".
MountEntry mount(const char* device, const char* point, const char* type, const char* label = "")
{
    return {QString::fromUtf8(point), QString::fromUtf8(device), QString::fromUtf8(type), QString::fromUtf8(label)};
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills a table
// first, and the slot of the same name then runs once per row of it.
class tst_FileLists : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row. The lists have no parent, so a list that outlives
    // its test would show up here as a top-level widget; the wait gives deferred deletions time to
    // finish.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void picturePattern_data();
    void picturePattern();
    void wildcards_data();
    void wildcards();
    void fileListListsFilesByName();
    void fileListKeepsFolderThatCannotBeListed();
    void longestNameSetsTheWidth();
    void folderListShowsAncestorsAndSubfolders_data();
    void folderListShowsAncestorsAndSubfolders();
    void folderListRejectsFolderThatCannotBeListed_data();
    void folderListRejectsFolderThatCannotBeListed();
    void folderOpenedByDoubleClickOrEnter();
    void folderOpenedByUserThatHasGone();
    void fileNamesRoundTrip_data();
    void fileNamesRoundTrip();
    void undecodableNamesAreListedAndLeadToTheirFiles();
    void drivesAUserPicks_data();
    void drivesAUserPicks();
    void driveOfPath_data();
    void driveOfPath();
    void driveListOnThisSystem();
    void drivePickRaisesChangeOnlyWhenItDiffers();
    void fileListFollowsItsFolder_data();
    void fileListFollowsItsFolder();
    void fileListKeepsItsScrollWhileFollowing();
    void folderListFollowsItsFolder();
    void followsOnlyTheOpenFolder();
};

void tst_FileLists::picturePattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    // Upper and lower case count as equal, though the pattern is written in small letters.
    QTest::newRow("capital .BMP") << "HOLIDAY.BMP" << true;
    QTest::newRow("mixed-case .Jpg") << "photo.Jpg" << true;
    QTest::newRow(".gif") << "anim.gif" << true;
    QTest::newRow(".wmf") << "drawing.wmf" << true;
    QTest::newRow("ending goes on: a.jpg.txt") << "a.jpg.txt" << true;
    QTest::newRow("ending goes on: x.gif~") << "x.gif~" << true;
    QTest::newRow(".png") << "a.png" << false;
    // After ".jp" the pattern wants "g" but finds "e", so the closing star gets no chance to help.
    QTest::newRow(".jpeg") << "a.jpeg" << false;
    QTest::newRow("no dot before bmp") << "bmp" << false;
    QTest::newRow("shorter ending .bm") << "a.bm" << false;
    // The name fits "*.jpg*", since the star can take ".secret"; it is left out for being hidden,
    // not for its ending.
    QTest::newRow("hidden .jpg") << ".secret.jpg" << false;
}

void tst_FileLists::picturePattern()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    PictureFolder folder;
    folder.writeFile(name, "x");
    FileListBox list(nullptr, PicturePattern);
    list.setPath(folder.path());
    // The folder holds just this one file, so the count alone tells whether it was listed.
    QCOMPARE(list.count(), listed ? 1 : 0);
}

void tst_FileLists::wildcards_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("star takes a run") << "a*c" << "abbbc" << true;
    QTest::newRow("star takes nothing") << "a*c" << "ac" << true;
    QTest::newRow("end must match") << "a*c" << "abd" << false;
    // The first ".jp" is followed by "." instead of "g". The leading star must then give up that
    // start and take "x.jp", so that the second ".jpg" fits.
    QTest::newRow("star retries after a false start") << "*.jpg*" << "x.jp.jpg" << true;
    // Once "a" and "b" are placed, "b" is the last letter and nothing is left for "c"; the "c"
    // before it does not count.
    QTest::newRow("order of parts counts") << "a*b*c" << "acb" << false;
    // Only the star is special here, so "a?c" would match a name that really contains a question
    // mark.
    QTest::newRow("question mark is a plain letter") << "a?c" << "abc" << false;
    // Semicolons separate alternatives, and one match among them is enough.
    QTest::newRow("second wildcard matches") << "*.bmp;*.gif" << "X.GIF" << true;
    QTest::newRow("no wildcard: whole name") << "a.jpg" << "a.jpg.txt" << false;
}

void tst_FileLists::wildcards()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(matchesPattern(name, pattern), matches);
}

void tst_FileLists::fileListListsFilesByName()
{
    PictureFolder folder;
    for (const char* name : {"b.jpg", "A.jpg", "c.JPG", ".hidden.jpg", "note.txt"})
        folder.writeFile(QString::fromLatin1(name), "x");
    // A folder whose name fits the pattern must still stay out of a list of files.
    folder.makeFolder(QStringLiteral("folder.jpg"));
    // A link to a file is listed under its own name, while the next one, whose target does not
    // exist, is left out.
    QVERIFY(QFile::link(folder.filePath("b.jpg"), folder.filePath("link.jpg")));
    QVERIFY(QFile::link(folder.filePath("missing"), folder.filePath("dangling.jpg")));

    FileListBox list(nullptr, PicturePattern);
    // The clicks further down need a row that is laid out inside the viewport.
    list.resize(200, 300);
    list.setPath(folder.path());
    QCOMPARE(list.Path(), folder.path());
    QCOMPARE(column(list.model(), NameRole), (QStringList{"A.jpg", "b.jpg", "c.JPG", "link.jpg"}));
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list.FileName(), QString());

    list.setFileName(QStringLiteral("c.JPG"));
    QCOMPARE(list.FileName(), QStringLiteral("c.JPG"));
    // This file exists but is not in the list, so asking for it clears the selection instead of
    // keeping "c.JPG".
    list.setFileName(QStringLiteral("note.txt"));
    QCOMPARE(list.FileName(), QString());

    // Selects a row other than the one clicked below, so that "A.jpg" at the end can only come
    // from the mouse.
    list.setFileName(QStringLiteral("b.jpg"));
    QSignalSpy doubleClicks(&list, &FileListBox::DblClick);
    const QRect row = list.visualRect(list.model()->index(0, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row.center());
    // One signal after a click and a double click shows that a plain click does not raise
    // DblClick.
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(list.FileName(), QStringLiteral("A.jpg"));

    // A new folder starts with nothing selected.
    list.setPath(folder.path());
    // The path was already open, so even setting the same folder again drops the selection of
    // "A.jpg".
    QCOMPARE(list.FileName(), QString());
}

// Path, rows and selection must all survive a setPath that throws. Clearing the list before the
// new folder has been read would fail here.
void tst_FileLists::fileListKeepsFolderThatCannotBeListed()
{
    PictureFolder folder;
    folder.writeFile(QStringLiteral("a.jpg"), "x");
    FileListBox list(nullptr, PicturePattern);
    list.setPath(folder.path());
    list.setFileName(QStringLiteral("a.jpg"));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, list.setPath(folder.filePath("gone")));
    QCOMPARE(list.Path(), folder.path());
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.FileName(), QStringLiteral("a.jpg"));
}

void tst_FileLists::longestNameSetsTheWidth()
{
    // Rows share one size for speed; it must be the widest row's, not the first's.
    PictureFolder folder;
    // "zz" sorts this name last and "a.jpg" first, so a width taken from the first row alone would
    // be too small.
    const QString longName = QStringLiteral("zz a picture with a name far longer than the list is wide.jpg");
    folder.writeFile(QStringLiteral("a.jpg"), "x");
    folder.writeFile(longName, "x");
    folder.makeFolder(QStringLiteral("a"));
    folder.makeFolder(QStringLiteral("zz a folder with a name far longer than the list is wide"));

    FileListBox files(nullptr, PicturePattern);
    files.setPath(folder.path());
    // Asks row 0, the short name, for its width and expects more than the long name's text needs.
    QVERIFY(files.sizeHintForIndex(files.model()->index(0, 0)).width() > files.fontMetrics().horizontalAdvance(longName));

    DirListBox dirs(nullptr);
    dirs.setPath(folder.path());
    const QModelIndex last = dirs.model()->index(dirs.model()->rowCount() - 1, 0);
    // The depth is added as the least possible indent, one pixel a level, because a deeper row
    // starts further to the right.
    QVERIFY(dirs.sizeHintForIndex(dirs.model()->index(0, 0)).width()
            > dirs.fontMetrics().horizontalAdvance(last.data().toString()) + last.data(DepthRole).toInt());
}

void tst_FileLists::folderListShowsAncestorsAndSubfolders_data()
{
    QTest::addColumn<QString>("given");  // below the temporary folder
    QTest::addColumn<QString>("opened"); // what Path reads back, below the temporary folder
    QTest::newRow("plain") << "a/b" << "a/b";
    QTest::newRow("trailing separator") << "a/b/" << "a/b";
    // "." drops out and "b/.." cancels itself, which leaves "a/b".
    QTest::newRow("dots") << "a/./b/../b" << "a/b";
}

void tst_FileLists::folderListShowsAncestorsAndSubfolders()
{
    QFETCH(QString, given);
    QFETCH(QString, opened);
    PictureFolder folder;
    const QString open = folder.makeFolder(QStringLiteral("a/b"));
    // Small and capital initials show the sort order: "ln", "Y", "z" ignores case, where byte
    // order would put "Y" first. The hidden folder must not appear.
    for (const char* name : {"z", "Y", ".hidden"})
        QDir(open).mkdir(QString::fromLatin1(name));
    folder.writeFile(QStringLiteral("a/b/file.jpg"), "x");
    // A link to a folder counts as a subfolder, even though this one points back to an ancestor.
    QVERIFY(QFile::link(folder.path(), open + QStringLiteral("/ln")));

    DirListBox list(nullptr);
    QSignalSpy changes(&list, &DirListBox::Change);
    list.setPath(folder.path() + u'/' + given);
    QCOMPARE(list.Path(), folder.path() + u'/' + opened);
    QCOMPARE(changes.count(), 1);

    QStringList ancestors = folder.path().split(u'/', Qt::SkipEmptyParts);
    // The rows run from the root down to the open folder, followed by its subfolders. If the
    // temporary folder were /tmp/x, they would be "/", "tmp", "x", "a", "b", "ln", "Y", "z".
    const QStringList expected = QStringList{"/"} + ancestors + QStringList{"a", "b", "ln", "Y", "z"};
    QCOMPARE(column(list.model(), Qt::DisplayRole), expected);
    // The root takes row 0 and "a" and "b" follow the ancestors. For /tmp/x that gives 2 + 2 = 4,
    // the row of "b".
    const int openRow = int(ancestors.size()) + 2;
    QList<int> expectedDepths;
    // Down to the open folder each row lies one level deeper than the last, so depth equals row
    // number. The three subfolders then share the next depth.
    for (int row = 0; row <= openRow; ++row)
        expectedDepths.append(row);
    expectedDepths += {openRow + 1, openRow + 1, openRow + 1};
    QCOMPARE(depths(list.model()), expectedDepths);
    QCOMPARE(list.currentIndex().row(), openRow);
    QCOMPARE(list.model()->index(openRow + 3, 0).data(PathRole).toString(), list.Path() + QStringLiteral("/z"));

    list.setPath(QStringLiteral("/"));
    QCOMPARE(list.Path(), QStringLiteral("/"));
    QCOMPARE(list.model()->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("/"));
    QCOMPARE(list.model()->index(1, 0).data(DepthRole).toInt(), 1);
    QVERIFY(list.model()->index(1, 0).data(PathRole).toString().startsWith(u'/'));
    // The root already ends in a slash, so joining it to a name with another one would give
    // "//name".
    QVERIFY(!list.model()->index(1, 0).data(PathRole).toString().startsWith(QStringLiteral("//")));
}

void tst_FileLists::folderListRejectsFolderThatCannotBeListed_data()
{
    QTest::addColumn<QString>("kind");
    // An errno value; its system text must turn up in the error's description.
    QTest::addColumn<int>("reason");
    QTest::newRow("removed") << "removed" << ENOENT;
    QTest::newRow("a file") << "file" << ENOTDIR;
    QTest::newRow("symbolic link loop") << "loop" << ELOOP;
    QTest::newRow("no permission") << "locked" << EACCES;
}

void tst_FileLists::folderListRejectsFolderThatCannotBeListed()
{
    QFETCH(QString, kind);
    QFETCH(int, reason);
    if (kind == u"locked" && ::geteuid() == 0)
        QSKIP("permissions do not hold for root");
    PictureFolder folder;
    folder.makeFolder(QStringLiteral("sub"));
    // The entry is named after its kind. For "removed" nothing is created there, so the path
    // simply does not exist.
    QString bad = folder.filePath(kind);
    if (kind == u"file")
        folder.writeFile(kind, "x");
    if (kind == u"loop") {
        // Two links that point at each other never resolve to a folder, which the system reports
        // as ELOOP.
        QVERIFY(QFile::link(folder.filePath("loop2"), bad));
        QVERIFY(QFile::link(bad, folder.filePath("loop2")));
    }
    if (kind == u"locked") {
        folder.makeFolder(kind);
        // With only the write bit left, the owner can neither read nor enter the folder.
        QVERIFY(QFile::setPermissions(bad, QFileDevice::WriteOwner));
    }

    DirListBox list(nullptr);
    list.setPath(folder.path());
    const QStringList before = column(list.model(), PathRole);
    QSignalSpy changes(&list, &DirListBox::Change);
    try {
        list.setPath(bad);
        QFAIL("no error raised");
    } catch (const RuntimeError& error) {
        // The description has to name both the folder asked for and the system's reason, so a user
        // can tell what failed and why.
        QVERIFY2(error.description().contains(bad), qPrintable(error.description()));
        QVERIFY2(error.description().contains(qt_error_string(reason)), qPrintable(error.description()));
    }
    // The old folder stays open with the same rows, and no Change is raised for an opening that
    // did not happen.
    QCOMPARE(list.Path(), folder.path());
    QCOMPARE(column(list.model(), PathRole), before);
    QCOMPARE(changes.count(), 0);
    // Gives the owner full rights again, since a folder that cannot be read cannot be emptied by a
    // recursive removal.
    if (kind == u"locked")
        QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_FileLists::folderOpenedByDoubleClickOrEnter()
{
    PictureFolder folder;
    folder.makeFolder(QStringLiteral("one/two"));
    DirListBox list(nullptr);
    // High enough for the last row to be visible, as the mouse events are aimed at its place in
    // the viewport.
    list.resize(300, 600);
    list.setPath(folder.path());
    QSignalSpy changes(&list, &DirListBox::Change);

    // Subfolders come after the open folder, and "one" is the only one, so it is the last row.
    const QModelIndex one = list.model()->index(list.model()->rowCount() - 1, 0);
    QCOMPARE(one.data(Qt::DisplayRole).toString(), QStringLiteral("one"));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(one).center());
    QCOMPARE(list.Path(), folder.path()); // a click only picks the entry
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(one).center());
    QCOMPARE(list.Path(), folder.filePath("one"));
    QCOMPARE(changes.count(), 1);

    // "one" is now open, which makes its only subfolder, "two", the last row.
    list.setCurrentIndex(list.model()->index(list.model()->rowCount() - 1, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.Path(), folder.filePath("one/two"));

    // Up to an ancestor the same way.
    list.setCurrentIndex(list.model()->index(list.currentIndex().row() - 2, 0));
    // Opening "two" made its row current; two rows up, past "one", is the temporary folder.
    // Key_Enter is the keypad's key, so both enter keys get tested.
    QTest::keyClick(&list, Qt::Key_Enter);
    QCOMPARE(list.Path(), folder.path());
    // Three openings, by double click, Return and Enter, raise one Change each.
    QCOMPARE(changes.count(), 3);
}

// A key press has no caller that could catch an exception, so this failure is reported through
// OpenFailed and openError, unlike one from setPath.
void tst_FileLists::folderOpenedByUserThatHasGone()
{
    PictureFolder folder;
    const QString sub = folder.makeFolder(QStringLiteral("sub"));
    DirListBox list(nullptr);
    list.setPath(folder.path());
    const QStringList before = column(list.model(), PathRole);
    // The folder disappears while its row is still listed, so the entry picked below leads
    // nowhere.
    QVERIFY(QDir(sub).removeRecursively());

    QSignalSpy changes(&list, &DirListBox::Change);
    QSignalSpy failures(&list, &DirListBox::OpenFailed);
    list.setCurrentIndex(list.model()->index(list.model()->rowCount() - 1, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(changes.count(), 0);
    QVERIFY2(list.openError().contains(qt_error_string(ENOENT)), qPrintable(list.openError()));
    QCOMPARE(list.Path(), folder.path());
    QCOMPARE(column(list.model(), PathRole), before);
    // The current row returns to the folder that is still open instead of resting on the one that
    // is gone.
    QCOMPARE(list.currentIndex().data(PathRole).toString(), folder.path());
}

void tst_FileLists::fileNamesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("validUtf8");
    QTest::newRow("ASCII") << QByteArray("plain.jpg") << true;
    QTest::newRow("two-byte letter") << QByteArray("caf\xc3\xa9.jpg") << true;
    // A character beyond U+FFFF takes two QChars, a surrogate pair, which must not be mistaken for
    // undecodable bytes.
    QTest::newRow("four-byte sign") << QByteArray("\xf0\x9f\x98\x80.gif") << true;
    // In UTF-8 the byte E9 opens a three-byte sequence, but "." cannot continue it.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.jpg") << false;
    QTest::newRow("bytes FF FE") << QByteArray("\xff\xfe.bmp") << false;
    // C0 AF is a two-byte spelling of "/", which UTF-8 forbids. Decoding it to a real slash would
    // turn one name into a path of two parts.
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf.jpg") << false;
    // ED B3 BF would spell U+DCFF, a lone surrogate that UTF-8 does not allow. These three bytes
    // must still come back unchanged.
    QTest::newRow("encoded surrogate") << QByteArray("a\xed\xb3\xbf.jpg") << false;
    // E2 promises three bytes and the name ends after two.
    QTest::newRow("cut-off sequence") << QByteArray("a\xe2\x82") << false;
}

void tst_FileLists::fileNamesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, validUtf8);
    const QString name = decodeFileName(bytes);
    // Holds for valid and invalid bytes alike: without it, a listed name could not lead back to
    // its file.
    QCOMPARE(encodeFileName(name), bytes);
    if (validUtf8)
        QCOMPARE(name, QString::fromUtf8(bytes));
    else
        QVERIFY(displayFileName(name).contains(QChar::ReplacementCharacter));
    // A lone surrogate is not text that can be shown, so the display form must not let this one
    // through.
    QVERIFY(!displayFileName(name).contains(QChar(0xDCFF)));
}

void tst_FileLists::undecodableNamesAreListedAndLeadToTheirFiles()
{
    PictureFolder folder;
    const QList<QByteArray> names = {"with space.jpg", "caf\xc3\xa9.jpg", "\xff\xfe name.jpg", "caf\xe9.gif"};
    // Declared after the temporary folder, so it is destroyed first, while that folder still
    // stands. The inner file is listed so that its folder is empty when its turn comes.
    const RawNames cleanup{encodeFileName(folder.path()), names + QList<QByteArray>{"d\xe9j\xe0/inner.jpg"},
                           {"d\xe9j\xe0"}};
    // Each file contains its own name, so reading it back proves that the right file was opened.
    for (const QByteArray& name : names)
        writeRaw(folder.path(), name, "content of " + name);
    QVERIFY(::mkdir((encodeFileName(folder.path()) + "/d\xe9j\xe0").constData(), 0755) == 0);
    // writeRaw encodes this decoded folder name again, so the call works only if the round trip is
    // exact.
    writeRaw(folder.path() + QStringLiteral("/") + decodeFileName("d\xe9j\xe0"), "inner.jpg");

    FileListBox files(nullptr, PicturePattern);
    files.setPath(folder.path());
    QCOMPARE(files.count(), names.size());
    for (const QByteArray& name : names) {
        files.setFileName(decodeFileName(name));
        // An empty name here would mean that the decoded name matched no row.
        QVERIFY(!files.FileName().isEmpty());
        QFile file;
        openForReading(file, files.Path() + u'/' + files.FileName());
        QCOMPARE(file.readAll(), "content of " + name);
    }

    DirListBox dirs(nullptr);
    dirs.setPath(folder.path());
    // The folder made above is the only subfolder, hence the last row.
    const QString sub = dirs.model()->index(dirs.model()->rowCount() - 1, 0).data(PathRole).toString();
    QCOMPARE(encodeFileName(sub), encodeFileName(folder.path()) + "/d\xe9j\xe0");
    // Passes the decoded path from one list to the other, as a folder list steering a file list
    // would; the one file found is "inner.jpg".
    dirs.setPath(sub);
    files.setPath(dirs.Path());
    QCOMPARE(files.count(), 1);
}

void tst_FileLists::drivesAUserPicks_data()
{
    QTest::addColumn<QList<MountEntry>>("mounts");
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<QStringList>("devices");
    // Kernel and memory file systems drop out. The overlay stays although its device is no disk,
    // because it is mounted at the root.
    QTest::newRow("container") << QList<MountEntry>{mount("proc", "/proc", "proc"), mount("overlay", "/", "overlay"),
                                                     mount("tmpfs", "/dev/shm", "tmpfs"), mount("/dev/vda", "/work", "ext4"),
                                                     mount("tmpfs", "/tmp", "tmpfs"), mount("cgroup2", "/sys/fs/cgroup", "cgroup2")}
                               << QStringList{"/", "/work"} << QStringList{"overlay", "/dev/vda"};
    // The result is ordered by mount point, not by table order: "/home" comes before
    // "/media/u/STICK". A disk type alone is not enough, as "/boot/efi" and "/run/lock" are
    // dropped, while "/run/media/u/CARD" stays in spite of lying below "/run".
    QTest::newRow("desktop") << QList<MountEntry>{mount("/dev/sda2", "/", "ext4"), mount("/dev/sdb1", "/media/u/STICK", "vfat", "STICK"),
                                                   mount("/dev/sda3", "/home", "ext4"), mount("/dev/sda1", "/boot/efi", "vfat"),
                                                   mount("tmpfs", "/run/user/1000", "tmpfs"), mount("/dev/loop0", "/snap/core/1", "squashfs"),
                                                   mount("nas:/x", "/mnt/nas", "nfs4"), mount("/dev/sdc1", "/run/media/u/CARD", "exfat"),
                                                   mount("/dev/sda4", "/run/lock", "ext4"), mount("gvfsd-fuse", "/run/user/1000/gvfs", "fuse.gvfsd-fuse")}
                             << QStringList{"/", "/home", "/media/u/STICK", "/mnt/nas", "/run/media/u/CARD"}
                             << QStringList{"/dev/sda2", "/dev/sda3", "/dev/sdb1", "nas:/x", "/dev/sdc1"};
    // The later mount hides the earlier one at the same point, so "/data" appears once, with the
    // device /dev/sdc1.
    QTest::newRow("mounted over") << QList<MountEntry>{mount("/dev/sda1", "/", "ext4"), mount("/dev/sdb1", "/data", "ext4"),
                                                        mount("/dev/sdc1", "/data", "xfs")}
                                  << QStringList{"/", "/data"} << QStringList{"/dev/sda1", "/dev/sdc1"};
    // The root is offered even when the table lacks it, with an empty device.
    QTest::newRow("no root in the table") << QList<MountEntry>{mount("/dev/sdb1", "/data", "ext4")}
                                          << QStringList{"/", "/data"} << QStringList{"", "/dev/sdb1"};
}

void tst_FileLists::drivesAUserPicks()
{
    QFETCH(QList<MountEntry>, mounts);
    QFETCH(QStringList, drives);
    QFETCH(QStringList, devices);
    const QList<MountEntry> picked = Glimmerwick::userDrives(mounts);
    QStringList points, sources;
    for (const MountEntry& drive : picked) {
        points.append(drive.mountPoint);
        sources.append(drive.device);
    }
    // Both lists were filled in the same loop, so comparing them in order also checks that each
    // device stays with its mount point.
    QCOMPARE(points, drives);
    QCOMPARE(sources, devices);
}

void tst_FileLists::driveOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("on a mounted disk") << "/home/u/Pictures" << "/home";
    QTest::newRow("the mount point itself") << "/home" << "/home";
    // "/homer" starts with the letters of "/home" but is a different folder, so the match must end
    // at a path separator.
    QTest::newRow("name that only starts alike") << "/homer/x" << "/";
    QTest::newRow("deeper mount wins") << "/home/u/nas/a" << "/home/u/nas";
    QTest::newRow("root") << "/" << "/";
}

void tst_FileLists::driveOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, drive);
    // Deliberately unsorted. For "/home/u/nas/a" the first entry that fits is "/" and the last is
    // "/home", so the deepest one has to be chosen by comparing them.
    const QList<MountEntry> drives = {mount("/dev/a", "/", "ext4"), mount("/dev/b", "/home/u/nas", "nfs"),
                                      mount("/dev/c", "/home", "ext4")};
    QCOMPARE(driveOf(path, drives), drive);
}

// The mounts differ from machine to machine, so this checks rules that hold for any table instead
// of fixed names.
void tst_FileLists::driveListOnThisSystem()
{
    DriveListBox drives(nullptr);
    QVERIFY(drives.count() >= 1);
    QCOMPARE(drives.itemData(0).toString(), QStringLiteral("/"));
    for (int i = 0; i < drives.count(); ++i) {
        const QString point = drives.itemData(i).toString();
        for (const char* system : {"/proc", "/sys", "/dev"})
            QVERIFY2(!point.startsWith(QString::fromLatin1(system)), qPrintable(point));
        QVERIFY2(QFileInfo(point).isDir(), qPrintable(point));
    }
    // A new list starts on the drive that holds the current directory.
    QCOMPARE(drives.Drive(), driveOf(QDir::currentPath(), Glimmerwick::userDrives(mountedFileSystems())));
    QCOMPARE(drives.itemData(drives.currentIndex()).toString(), drives.Drive());
}

void tst_FileLists::drivePickRaisesChangeOnlyWhenItDiffers()
{
    PictureFolder folder;
    DriveListBox drives(nullptr);
    QSignalSpy changes(&drives, &DriveListBox::Change);
    // The path need not be one of the listed mounts: setDrive accepts this folder and makes it the
    // current entry.
    drives.setDrive(folder.path());
    QCOMPARE(drives.Drive(), folder.path());
    QCOMPARE(drives.currentText(), folder.path());
    QCOMPARE(changes.count(), 1);
    drives.setDrive(folder.path());
    // Setting the drive that is already current raises nothing.
    QCOMPARE(changes.count(), 1);

    // The user picks the root with the keyboard.
    QTest::keyClick(&drives, Qt::Key_Home);
    // Home jumps to the first entry, and the root is listed first.
    QCOMPARE(drives.Drive(), QStringLiteral("/"));
    QCOMPARE(changes.count(), 2);
    QTest::keyClick(&drives, Qt::Key_Home);
    // The root was already picked, so the second press changes nothing and stays silent.
    QCOMPARE(changes.count(), 2);
}

void tst_FileLists::fileListFollowsItsFolder_data()
{
    QTest::addColumn<QString>("selected"); // before the change; empty for none
    QTest::addColumn<QString>("change");   // "add NAME", "remove NAME", "rename FROM TO"
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("fileName"); // after

    // What the list shows before any change; "notes.txt" does not fit the pattern. The last row
    // expects it again, as a hidden picture must not appear.
    const QStringList start{"b.bmp", "d.jpg"};
    QTest::newRow("picture added, selection kept") << "d.jpg" << "add c.gif" << QStringList{"b.bmp", "c.gif", "d.jpg"} << "d.jpg";
    QTest::newRow("picture added, nothing selected") << "" << "add a.wmf" << QStringList{"a.wmf", "b.bmp", "d.jpg"} << "";
    QTest::newRow("other picture removed") << "d.jpg" << "remove b.bmp" << QStringList{"d.jpg"} << "d.jpg";
    QTest::newRow("selected picture removed") << "b.bmp" << "remove b.bmp" << QStringList{"d.jpg"} << "";
    // A rename counts as one name going and another coming, so the selection does not move on to
    // "e.bmp".
    QTest::newRow("selected picture renamed") << "b.bmp" << "rename b.bmp e.bmp" << QStringList{"d.jpg", "e.bmp"} << "";
    QTest::newRow("renamed out of the pattern") << "" << "rename d.jpg d.png" << QStringList{"b.bmp"} << "";
    QTest::newRow("hidden picture added") << "b.bmp" << "add .hidden.bmp" << start << "b.bmp";
}

void tst_FileLists::fileListFollowsItsFolder()
{
    QFETCH(QString, selected);
    QFETCH(QString, change);
    QFETCH(QStringList, listed);
    QFETCH(QString, fileName);
    PictureFolder folder;
    folder.writeFile(QStringLiteral("b.bmp"), "x");
    folder.writeFile(QStringLiteral("d.jpg"), "x");
    folder.writeFile(QStringLiteral("notes.txt"), "x");
    FileListBox list(nullptr, PicturePattern);
    list.setPath(folder.path());
    list.setFileName(selected);
    QCOMPARE(list.FileName(), selected);

    // The words are split at spaces, so names in the data rows must not contain any.
    const QStringList words = change.split(u' ');
    if (words[0] == u"add")
        folder.writeFile(words[1], "x");
    else if (words[0] == u"remove")
        QVERIFY(QFile::remove(folder.filePath(words[1])));
    else
        QVERIFY(QFile::rename(folder.filePath(words[1]), folder.filePath(words[2])));

    // A marker file that always shows says the change has been read.
    folder.writeFile(QStringLiteral("zz marker.bmp"), "x");
    // "zz" sorts behind the other names, so the marker shows up as the last row. It is written
    // after the change, so a reading that finds it has seen the change too.
    QTRY_COMPARE_WITH_TIMEOUT(column(list.model(), NameRole).last(), QStringLiteral("zz marker.bmp"), 2000);
    QCOMPARE(column(list.model(), NameRole), listed + QStringList{"zz marker.bmp"});
    QCOMPARE(list.FileName(), fileName);
    // Checks the view's own selection as well, so that a highlighted row and an empty FileName
    // cannot go together.
    QCOMPARE(list.selectionModel()->selectedRows().size(), fileName.isEmpty() ? 0 : 1);
    QCOMPARE(list.Path(), QDir::cleanPath(folder.path()));
}

void tst_FileLists::fileListKeepsItsScrollWhileFollowing()
{
    PictureFolder folder;
    // Padding the number to three digits makes name order equal number order, which puts
    // "pic150.bmp" at row 150.
    for (int i = 0; i < 300; ++i)
        folder.writeFile(QStringLiteral("pic%1.bmp").arg(i, 3, 10, QLatin1Char('0')), "x");
    FileListBox list(nullptr, PicturePattern);
    // Far too small for 300 rows, so there is something to scroll.
    list.resize(150, 180);
    list.show();
    // The window has to be on screen first, so that layout and scroll range are real when the
    // position is read.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setPath(folder.path());
    // Selecting a name also scrolls to it, which is why the bar has left 0 below.
    list.setFileName(QStringLiteral("pic150.bmp"));
    QScrollBar* bar = list.verticalScrollBar();
    const int down = bar->value();
    QVERIFY(down > 0);

    // A burst of changes at the top and the end of the list.
    for (int i = 0; i < 200; ++i)
        folder.writeFile(QStringLiteral("new%1.bmp").arg(i, 3, 10, QLatin1Char('0')), "x");
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("pic299.bmp"))));
    // 300 files plus 200 new ones minus the one removed.
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 499, 3000);
    QCOMPARE(list.FileName(), QStringLiteral("pic150.bmp"));
    // The "new" files sort before "pic", so the selected picture moves from row 150 to 350. The
    // bar must keep its value all the same and not run after the selection.
    QCOMPARE(bar->value(), down);
}

void tst_FileLists::folderListFollowsItsFolder()
{
    PictureFolder folder;
    folder.makeFolder(QStringLiteral("b"));
    folder.makeFolder(QStringLiteral("d"));
    DirListBox dirs(nullptr);
    dirs.setPath(folder.path());
    QSignalSpy changes(&dirs, &DirListBox::Change);
    const QString open = QDir::cleanPath(folder.path());
    // The subfolders start right below this row, with "b" at +1 and "d" at +2.
    const qsizetype openRow = column(dirs.model(), PathRole).indexOf(open);
    dirs.setCurrentIndex(dirs.model()->index(int(openRow) + 2, 0)); // on "d"

    folder.makeFolder(QStringLiteral("c"));
    QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("b")));
    folder.writeFile(QStringLiteral("e.bmp"), "x"); // a file is no subfolder
    // Cuts off the ancestors and the open folder, leaving just the subfolders.
    QTRY_COMPARE_WITH_TIMEOUT(column(dirs.model(), NameRole).mid(openRow + 1), (QStringList{"c", "d"}), 2000);
    // The current entry is held by its folder while "b" goes and "c" comes.
    QCOMPARE(dirs.currentIndex().data(PathRole).toString(), open + QStringLiteral("/d"));
    QCOMPARE(dirs.Path(), open);
    // The same folder is still open, so a refresh of its subfolders is not a Change.
    QCOMPARE(changes.size(), 0);
}

void tst_FileLists::followsOnlyTheOpenFolder()
{
    PictureFolder first, second;
    first.writeFile(QStringLiteral("a.bmp"), "x");
    second.writeFile(QStringLiteral("b.bmp"), "x");
    FileListBox list(nullptr, PicturePattern);
    list.setPath(first.path());
    // Opening the second folder must also end the watch on the first.
    list.setPath(second.path());

    first.writeFile(QStringLiteral("c.bmp"), "x"); // the folder left behind
    second.writeFile(QStringLiteral("d.bmp"), "x");
    QTRY_COMPARE_WITH_TIMEOUT(column(list.model(), NameRole), (QStringList{"b.bmp", "d.bmp"}), 2000);
    // Another change in the folder left behind; "e.bmp" then gives the wait something to look for
    // in the open one.
    QVERIFY(QFile::remove(first.filePath(QStringLiteral("a.bmp"))));
    second.writeFile(QStringLiteral("e.bmp"), "x");
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 3, 2000);
    // The count alone could be right with a wrong file among the three, so the names are compared
    // too.
    QCOMPARE(column(list.model(), NameRole), (QStringList{"b.bmp", "d.bmp", "e.bmp"}));
}

// Supplies a main with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_FileLists)
#include "tst_filelists.moc"

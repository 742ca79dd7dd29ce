/*
 * Tests the picture file list on real temporary folders. It covers which names pass the pattern,
 * the order and the selection, names that are not valid text, and how the list keeps up when its
 * folder changes, moves or goes away. Changes on disk reach the list through the event loop, so
 * those tests wait with a time limit, and some use a later change as the sign that an earlier one
 * has been read. Two tests also use the folder list, for row width and for raw folder names.
 */
#include "browsing/DirListBox.h"
#include "browsing/FileListBox.h"
#include "browsing/ListRole.h"
#include "files/FileNames.h"
#include "files/RuntimeError.h"
#include "support/ModelColumn.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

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
using Glimmerwick::Testing::column;
using Glimmerwick::Testing::PictureFolder;

namespace {

const QString PicturePattern = QStringLiteral("*.bmp*;*.gif*;*.jpg*;*.wmf*");

// Removes what writeRaw left, which Qt's own file classes cannot see.
struct RawNames {
    // Raw bytes without a closing slash; the destructor adds one before each name.
    QByteArray folder;
    QList<QByteArray> files;   // below folder
    QList<QByteArray> folders; // below folder, emptied first
    // Files go first because rmdir takes only an empty folder. Results are not checked, so a name
    // that was never created does no harm when a test stops early.
    ~RawNames()
    {
        for (const QByteArray& name : files)
            ::unlink((folder + '/' + name).constData());
        for (const QByteArray& name : folders)
            ::rmdir((folder + '/' + name).constData());
    }
};

// Creates a file whose name is given as raw bytes, as a foreign system may have left it.
void writeRaw(const QString& folder, const QByteArray& name, const QByteArray& content = "x")
{
    const QByteArray path = encodeFileName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed check here fails the running test but returns only from this helper; the caller
    // goes on.
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

} // namespace

class tst_FileListBox : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void picturePattern_data();
    void picturePattern();
    void fileListListsFilesByName();
    void fileListKeepsFolderThatCannotBeListed();
    void longestNameSetsTheWidth();
    void undecodableNamesAreListedAndLeadToTheirFiles();
    void fileListFollowsItsFolder_data();
    void fileListFollowsItsFolder();
    void fileListKeepsItsScrollWhileFollowing();
    void followsOnlyTheOpenFolder();
    void followsItsFolderWhereItGoes_data();
    void followsItsFolderWhereItGoes();
};

void tst_FileListBox::picturePattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("capital .BMP") << "HOLIDAY.BMP" << true;
    QTest::newRow("mixed-case .Jpg") << "photo.Jpg" << true;
    QTest::newRow(".gif") << "anim.gif" << true;
    QTest::newRow(".wmf") << "drawing.wmf" << true;
    QTest::newRow("ending goes on: a.jpg.txt") << "a.jpg.txt" << true;
    QTest::newRow("ending goes on: x.gif~") << "x.gif~" << true;
    QTest::newRow(".png") << "a.png" << false;
    // The letters .jpg do not occur in .jpeg, so the trailing star does not help.
    QTest::newRow(".jpeg") << "a.jpeg" << false;
    QTest::newRow("no dot before bmp") << "bmp" << false;
    QTest::newRow("shorter ending .bm") << "a.bm" << false;
    // It fits *.jpg*, but a hidden file stays out whatever the pattern says.
    QTest::newRow("hidden .jpg") << ".secret.jpg" << false;
}

void tst_FileListBox::picturePattern()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    PictureFolder folder;
    folder.writeFile(name, "x");
    FileListBox list(nullptr, PicturePattern);
    list.setPath(folder.path());
    QCOMPARE(list.count(), listed ? 1 : 0);
}

void tst_FileListBox::fileListListsFilesByName()
{
    PictureFolder folder;
    for (const char* name : {"b.jpg", "A.jpg", "c.JPG", ".hidden.jpg", "note.txt"})
        folder.writeFile(QString::fromLatin1(name), "x");
    // A folder and a broken link have fitting names but are no files to list; a link to an
    // existing file is listed under its own name.
    folder.makeFolder(QStringLiteral("folder.jpg"));
    QVERIFY(QFile::link(folder.filePath("b.jpg"), folder.filePath("link.jpg")));
    QVERIFY(QFile::link(folder.filePath("missing"), folder.filePath("dangling.jpg")));

    FileListBox list(nullptr, PicturePattern);
    list.resize(200, 300);
    list.setPath(folder.path());
    QCOMPARE(list.Path(), folder.path());
    QCOMPARE(column(list.model(), NameRole), (QStringList{"A.jpg", "b.jpg", "c.JPG", "link.jpg"}));
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list.FileName(), QString());

    list.setFileName(QStringLiteral("c.JPG"));
    QCOMPARE(list.FileName(), QStringLiteral("c.JPG"));
    // A name that is not listed clears the selection and throws nothing.
    list.setFileName(QStringLiteral("note.txt"));
    QCOMPARE(list.FileName(), QString());

    // Starts on the second row, so that A.jpg at the end can only come from the mouse.
    list.setFileName(QStringLiteral("b.jpg"));
    QSignalSpy doubleClicks(&list, &FileListBox::DblClick);
    const QRect row = list.visualRect(list.model()->index(0, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row.center());
    // The single click before it selects the row without raising DblClick.
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(list.FileName(), QStringLiteral("A.jpg"));

    // A new folder starts with nothing selected.
    list.setPath(folder.path());
    QCOMPARE(list.FileName(), QString());
}

void tst_FileListBox::fileListKeepsFolderThatCannotBeListed()
{
    PictureFolder folder;
    folder.writeFile(QStringLiteral("a.jpg"), "x");
    FileListBox list(nullptr, PicturePattern);
    list.setPath(folder.path());
    list.setFileName(QStringLiteral("a.jpg"));
    // The refused path must leave the folder, the rows and the selection as they were, where a
    // successful setPath clears the selection.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, list.setPath(folder.filePath("gone")));
    QCOMPARE(list.Path(), folder.path());
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.FileName(), QStringLiteral("a.jpg"));
}

void tst_FileListBox::longestNameSetsTheWidth()
{
    // Rows share one size for speed; it must be the widest row's, not the first's.
    PictureFolder folder;
    // The zz puts the long name last, so a size taken from the first row would be too narrow.
    const QString longName = QStringLiteral("zz a picture with a name far longer than the list is wide.jpg");
    folder.writeFile(QStringLiteral("a.jpg"), "x");
    folder.writeFile(longName, "x");
    folder.makeFolder(QStringLiteral("a"));
    folder.makeFolder(QStringLiteral("zz a folder with a name far longer than the list is wide"));

    FileListBox files(nullptr, PicturePattern);
    files.setPath(folder.path());
    QVERIFY(files.sizeHintForIndex(files.model()->index(0, 0)).width() > files.fontMetrics().horizontalAdvance(longName));

    DirListBox dirs(nullptr);
    dirs.setPath(folder.path());
    const QModelIndex last = dirs.model()->index(dirs.model()->rowCount() - 1, 0);
    // Row 0 is "/", a single character, yet its size must fit the last folder, whose depth adds at
    // least a pixel a level of indent.
    QVERIFY(dirs.sizeHintForIndex(dirs.model()->index(0, 0)).width()
            > dirs.fontMetrics().horizontalAdvance(last.data().toString()) + last.data(DepthRole).toInt());
}

void tst_FileListBox::undecodableNamesAreListedAndLeadToTheirFiles()
{
    PictureFolder folder;
    // The first name is plain ASCII and the second is valid UTF-8; the other two are not, so an
    // ordinary conversion to QString would lose their bytes.
    const QList<QByteArray> names = {"with space.jpg", "caf\xc3\xa9.jpg", "\xff\xfe name.jpg", "caf\xe9.gif"};
    // Declared after folder and so destroyed before it, which removes the raw names while the
    // folder still exists.
    const RawNames cleanup{encodeFileName(folder.path()), names + QList<QByteArray>{"d\xe9j\xe0/inner.jpg"},
                           {"d\xe9j\xe0"}};
    for (const QByteArray& name : names)
        writeRaw(folder.path(), name, "content of " + name);
    QVERIFY(::mkdir((encodeFileName(folder.path()) + "/d\xe9j\xe0").constData(), 0755) == 0);
    // writeRaw encodes the folder again, so this works only if decoding and encoding give back the
    // same bytes.
    writeRaw(folder.path() + QStringLiteral("/") + decodeFileName("d\xe9j\xe0"), "inner.jpg");

    FileListBox files(nullptr, PicturePattern);
    files.setPath(folder.path());
    QCOMPARE(files.count(), names.size());
    for (const QByteArray& name : names) {
        files.setFileName(decodeFileName(name));
        QVERIFY(!files.FileName().isEmpty());
        QFile file;
        openForReading(file, files.Path() + u'/' + files.FileName());
        // Each file holds its own name, so reading it proves that the listed name led to the right
        // file and not to a similar one.
        QCOMPARE(file.readAll(), "content of " + name);
    }

    DirListBox dirs(nullptr);
    dirs.setPath(folder.path());
    const QString sub = dirs.model()->index(dirs.model()->rowCount() - 1, 0).data(PathRole).toString();
    // Compared as bytes, since the decoded text alone would not prove that the path reaches the
    // folder on disk.
    QCOMPARE(encodeFileName(sub), encodeFileName(folder.path()) + "/d\xe9j\xe0");
    dirs.setPath(sub);
    files.setPath(dirs.Path());
    QCOMPARE(files.count(), 1);
}

void tst_FileListBox::fileListFollowsItsFolder_data()
{
    QTest::addColumn<QString>("selected"); // before the change; empty for none
    QTest::addColumn<QString>("change");   // "add NAME", "remove NAME", "rename FROM TO"
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("fileName"); // after

    const QStringList start{"b.bmp", "d.jpg"};
    QTest::newRow("picture added, selection kept") << "d.jpg" << "add c.gif" << QStringList{"b.bmp", "c.gif", "d.jpg"} << "d.jpg";
    QTest::newRow("picture added, nothing selected") << "" << "add a.wmf" << QStringList{"a.wmf", "b.bmp", "d.jpg"} << "";
    QTest::newRow("other picture removed") << "d.jpg" << "remove b.bmp" << QStringList{"d.jpg"} << "d.jpg";
    QTest::newRow("selected picture removed") << "b.bmp" << "remove b.bmp" << QStringList{"d.jpg"} << "";
    // A rename counts as a removal and an addition: the selection does not move to e.bmp.
    QTest::newRow("selected picture renamed") << "b.bmp" << "rename b.bmp e.bmp" << QStringList{"d.jpg", "e.bmp"} << "";
    QTest::newRow("renamed out of the pattern") << "" << "rename d.jpg d.png" << QStringList{"b.bmp"} << "";
    // The marker still appears, which shows that the hidden file was passed over and not merely
    // unread.
    QTest::newRow("hidden picture added") << "b.bmp" << "add .hidden.bmp" << start << "b.bmp";
}

void tst_FileListBox::fileListFollowsItsFolder()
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

    // Words are split at blanks, so names in the change column cannot contain one.
    const QStringList words = change.split(u' ');
    if (words[0] == u"add")
        folder.writeFile(words[1], "x");
    else if (words[0] == u"remove")
        QVERIFY(QFile::remove(folder.filePath(words[1])));
    else
        QVERIFY(QFile::rename(folder.filePath(words[1]), folder.filePath(words[2])));

    // A marker file that always shows says the change has been read.
    folder.writeFile(QStringLiteral("zz marker.bmp"), "x");
    // The marker sorts behind every other name used here, so looking at the last row is enough.
    QTRY_COMPARE_WITH_TIMEOUT(column(list.model(), NameRole).last(), QStringLiteral("zz marker.bmp"), 2000);
    QCOMPARE(column(list.model(), NameRole), listed + QStringList{"zz marker.bmp"});
    QCOMPARE(list.FileName(), fileName);
    // The view's own selection must agree with FileName, so no highlighted row is left over.
    QCOMPARE(list.selectionModel()->selectedRows().size(), fileName.isEmpty() ? 0 : 1);
    QCOMPARE(list.Path(), QDir::cleanPath(folder.path()));
}

void tst_FileListBox::fileListKeepsItsScrollWhileFollowing()
{
    PictureFolder folder;
    // Three digits with leading zeros make name order equal number order, so pic150.bmp is row
    // 150.
    for (int i = 0; i < 300; ++i)
        folder.writeFile(QStringLiteral("pic%1.bmp").arg(i, 3, 10, QLatin1Char('0')), "x");
    FileListBox list(nullptr, PicturePattern);
    list.resize(150, 180);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setPath(folder.path());
    list.setFileName(QStringLiteral("pic150.bmp"));
    QScrollBar* bar = list.verticalScrollBar();
    const int down = bar->value();
    // A list 180 pixels high cannot show row 150 from the top, so selecting it has scrolled the
    // view.
    QVERIFY(down > 0);

    // A burst of changes at the top and the end of the list.
    for (int i = 0; i < 200; ++i)
        folder.writeFile(QStringLiteral("new%1.bmp").arg(i, 3, 10, QLatin1Char('0')), "x");
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("pic299.bmp"))));
    // 300 + 200 - 1 = 499.
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 499, 3000);
    QCOMPARE(list.FileName(), QStringLiteral("pic150.bmp"));
    // The new names sort ahead of the pic ones and push pic150.bmp from row 150 to row 350. What
    // is kept is the scroll bar's value, so other rows are now in view.
    QCOMPARE(bar->value(), down);
}

void tst_FileListBox::followsOnlyTheOpenFolder()
{
    PictureFolder first, second;
    first.writeFile(QStringLiteral("a.bmp"), "x");
    second.writeFile(QStringLiteral("b.bmp"), "x");
    FileListBox list(nullptr, PicturePattern);
    list.setPath(first.path());
    list.setPath(second.path());

    first.writeFile(QStringLiteral("c.bmp"), "x"); // the folder left behind
    second.writeFile(QStringLiteral("d.bmp"), "x");
    QTRY_COMPARE_WITH_TIMEOUT(column(list.model(), NameRole), (QStringList{"b.bmp", "d.bmp"}), 2000);
    // Once more a change in the first folder, followed by one in the second whose arrival ends the
    // wait.
    QVERIFY(QFile::remove(first.filePath(QStringLiteral("a.bmp"))));
    second.writeFile(QStringLiteral("e.bmp"), "x");
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 3, 2000);
    QCOMPARE(column(list.model(), NameRole), (QStringList{"b.bmp", "d.bmp", "e.bmp"}));
}

void tst_FileListBox::followsItsFolderWhereItGoes_data()
{
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("followed"); // below the temporary folder
    QTest::newRow("renamed") << false << "renamed";
    // An empty target stands for the folder above, where the list goes when its own is deleted.
    QTest::newRow("removed") << true << "";
}

// Alone, without a folder list to lead it, the file list follows its folder itself.
void tst_FileListBox::followsItsFolderWhereItGoes()
{
    QFETCH(bool, removed);
    QFETCH(QString, followed);
    PictureFolder folder;
    folder.makeFolder(QStringLiteral("open"));
    folder.writeFile(QStringLiteral("open/a.bmp"), "x");
    folder.writeFile(QStringLiteral("above.bmp"), "x");
    FileListBox list(nullptr, PicturePattern);
    list.setPath(folder.filePath(QStringLiteral("open")));
    list.setFileName(QStringLiteral("a.bmp"));

    if (removed)
        QVERIFY(QDir(folder.filePath(QStringLiteral("open"))).removeRecursively());
    else
        QVERIFY(QDir(folder.path()).rename(QStringLiteral("open"), followed));
    const QString target = QDir::cleanPath(followed.isEmpty() ? folder.path() : folder.filePath(followed));
    QTRY_COMPARE_WITH_TIMEOUT(list.Path(), target, 2000);
    // A renamed folder keeps its a.bmp; after a removal the list shows the parent's above.bmp.
    QCOMPARE(column(list.model(), NameRole), removed ? QStringList{"above.bmp"} : QStringList{"a.bmp"});
    // Following starts with nothing selected, even though a.bmp is still listed after the rename.
    QCOMPARE(list.FileName(), QString());

    // writeFile takes a name below the temporary folder, so the target is made relative:
    // renamed/b.bmp or b.bmp. The new file shows that the list watches the place it moved to.
    folder.writeFile(QDir(folder.path()).relativeFilePath(target + QStringLiteral("/b.bmp")), "x");
    QTRY_VERIFY_WITH_TIMEOUT(column(list.model(), NameRole).contains(QStringLiteral("b.bmp")), 2000);
}

GLIMMERWICK_TEST_MAIN(tst_FileListBox)
#include "tst_filelistbox.moc"

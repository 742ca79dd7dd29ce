/*
 * Tests the folder list against real temporary folders. It covers which rows appear for an open
 * folder and at what depth, the error for a folder that cannot be listed, opening by mouse and
 * keyboard, and the refresh when subfolders come and go on disk. The tests read rows through the
 * model's roles and count signals with spies, since a Change must come once for each folder opened
 * and not at all after a failure.
 */
#include "browsing/DirListBox.h"
#include "browsing/ListRole.h"
#include "files/RuntimeError.h"
#include "support/ModelColumn.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Glimmerwick;
using Glimmerwick::Testing::column;
using Glimmerwick::Testing::PictureFolder;

namespace {

// Reads the nesting level of each row from top to bottom, to be compared as one list.
QList<int> depths(const QAbstractItemModel* model)
{
    QList<int> values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row, 0).data(DepthRole).toInt());
    return values;
}

} // namespace

class tst_DirListBox : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and data row; it waits for leftover top-level
    // windows to go, so none reaches the next test.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void folderListShowsAncestorsAndSubfolders_data();
    void folderListShowsAncestorsAndSubfolders();
    void folderListRejectsFolderThatCannotBeListed_data();
    void folderListRejectsFolderThatCannotBeListed();
    void folderOpenedByDoubleClickOrEnter();
    void folderOpenedByUserThatHasGone();
    void folderListFollowsItsFolder();
};

void tst_DirListBox::folderListShowsAncestorsAndSubfolders_data()
{
    QTest::addColumn<QString>("given");  // below the temporary folder
    QTest::addColumn<QString>("opened"); // what Path reads back, below the temporary folder
    QTest::newRow("plain") << "a/b" << "a/b";
    QTest::newRow("trailing separator") << "a/b/" << "a/b";
    QTest::newRow("dots") << "a/./b/../b" << "a/b";
}

void tst_DirListBox::folderListShowsAncestorsAndSubfolders()
{
    QFETCH(QString, given);
    QFETCH(QString, opened);
    PictureFolder folder;
    const QString open = folder.makeFolder(QStringLiteral("a/b"));
    // Y and z check an order that ignores case, and .hidden must stay out of the list.
    for (const char* name : {"z", "Y", ".hidden"})
        QDir(open).mkdir(QString::fromLatin1(name));
    folder.writeFile(QStringLiteral("a/b/file.jpg"), "x");
    // A link to a folder counts as a subfolder, here even one that points back up to an ancestor.
    QVERIFY(QFile::link(folder.path(), open + QStringLiteral("/ln")));

    DirListBox list(nullptr);
    QSignalSpy changes(&list, &DirListBox::Change);
    list.setPath(folder.path() + u'/' + given);
    QCOMPARE(list.Path(), folder.path() + u'/' + opened);
    QCOMPARE(changes.count(), 1);

    QStringList ancestors = folder.path().split(u'/', Qt::SkipEmptyParts);
    const QStringList expected = QStringList{"/"} + ancestors + QStringList{"a", "b", "ln", "Y", "z"};
    QCOMPARE(column(list.model(), Qt::DisplayRole), expected);
    // Row 0 is "/", then comes one row for each part of the temporary path, then a and b. For
    // /tmp/x that is 2 + 2 = row 4.
    const int openRow = int(ancestors.size()) + 2;
    QList<int> expectedDepths;
    for (int row = 0; row <= openRow; ++row)
        expectedDepths.append(row);
    expectedDepths += {openRow + 1, openRow + 1, openRow + 1};
    QCOMPARE(depths(list.model()), expectedDepths);
    QCOMPARE(list.currentIndex().row(), openRow);
    QCOMPARE(list.model()->index(openRow + 3, 0).data(PathRole).toString(), list.Path() + QStringLiteral("/z"));

    // The root is its own case: a join of "/" with "/" and a name would give a path that starts
    // with "//".
    list.setPath(QStringLiteral("/"));
    QCOMPARE(list.Path(), QStringLiteral("/"));
    QCOMPARE(list.model()->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("/"));
    QCOMPARE(list.model()->index(1, 0).data(DepthRole).toInt(), 1);
    QVERIFY(list.model()->index(1, 0).data(PathRole).toString().startsWith(u'/'));
    QVERIFY(!list.model()->index(1, 0).data(PathRole).toString().startsWith(QStringLiteral("//")));
}

void tst_DirListBox::folderListRejectsFolderThatCannotBeListed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("reason");
    QTest::newRow("removed") << "removed" << ENOENT;
    QTest::newRow("a file") << "file" << ENOTDIR;
    QTest::newRow("symbolic link loop") << "loop" << ELOOP;
    QTest::newRow("no permission") << "locked" << EACCES;
}

void tst_DirListBox::folderListRejectsFolderThatCannotBeListed()
{
    QFETCH(QString, kind);
    QFETCH(int, reason);
    // Root may list a folder whatever its permission bits, so no error would come.
    if (kind == u"locked" && ::geteuid() == 0)
        QSKIP("permissions do not hold for root");
    PictureFolder folder;
    folder.makeFolder(QStringLiteral("sub"));
    QString bad = folder.filePath(kind);
    if (kind == u"file")
        folder.writeFile(kind, "x");
    if (kind == u"loop") {
        // Each link names the other, so resolving either one never ends and the system gives up
        // with ELOOP.
        QVERIFY(QFile::link(folder.filePath("loop2"), bad));
        QVERIFY(QFile::link(bad, folder.filePath("loop2")));
    }
    if (kind == u"locked") {
        folder.makeFolder(kind);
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
        // The message must name the folder and carry the system's text for the expected error
        // number.
        QVERIFY2(error.description().contains(bad), qPrintable(error.description()));
        QVERIFY2(error.description().contains(qt_error_string(reason)), qPrintable(error.description()));
    }
    QCOMPARE(list.Path(), folder.path());
    QCOMPARE(column(list.model(), PathRole), before);
    QCOMPARE(changes.count(), 0);
    // The access is given back so that the folder can be listed and removed afterwards.
    if (kind == u"locked")
        QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_DirListBox::folderOpenedByDoubleClickOrEnter()
{
    PictureFolder folder;
    folder.makeFolder(QStringLiteral("one/two"));
    DirListBox list(nullptr);
    // Makes room for the rows, since the clicks below aim at the centre of a row inside the
    // viewport.
    list.resize(300, 600);
    list.setPath(folder.path());
    QSignalSpy changes(&list, &DirListBox::Change);

    const QModelIndex one = list.model()->index(list.model()->rowCount() - 1, 0);
    QCOMPARE(one.data(Qt::DisplayRole).toString(), QStringLiteral("one"));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(one).center());
    QCOMPARE(list.Path(), folder.path()); // a click only picks the entry
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(one).center());
    QCOMPARE(list.Path(), folder.filePath("one"));
    QCOMPARE(changes.count(), 1);

    list.setCurrentIndex(list.model()->index(list.model()->rowCount() - 1, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.Path(), folder.filePath("one/two"));

    // Up to an ancestor the same way.
    list.setCurrentIndex(list.model()->index(list.currentIndex().row() - 2, 0));
    // With "two" open, its row is current; one row up is "one", and two rows up is the temporary
    // folder. This is the keypad key, while Key_Return above is the main one.
    QTest::keyClick(&list, Qt::Key_Enter);
    QCOMPARE(list.Path(), folder.path());
    QCOMPARE(changes.count(), 3);
}

void tst_DirListBox::folderOpenedByUserThatHasGone()
{
    PictureFolder folder;
    const QString sub = folder.makeFolder(QStringLiteral("sub"));
    DirListBox list(nullptr);
    list.setPath(folder.path());
    const QStringList before = column(list.model(), PathRole);
    QVERIFY(QDir(sub).removeRecursively());

    QSignalSpy changes(&list, &DirListBox::Change);
    QSignalSpy failures(&list, &DirListBox::OpenFailed);
    // The removed folder still has its row, the last one, and the test opens that stale row.
    list.setCurrentIndex(list.model()->index(list.model()->rowCount() - 1, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    // A failed opening by the user arrives as a signal with its text in openError, where setPath
    // throws.
    QCOMPARE(failures.count(), 1);
    QCOMPARE(changes.count(), 0);
    QVERIFY2(list.openError().contains(qt_error_string(ENOENT)), qPrintable(list.openError()));
    QCOMPARE(list.Path(), folder.path());
    QCOMPARE(column(list.model(), PathRole), before);
    // The selection goes back from the dead row to the open folder.
    QCOMPARE(list.currentIndex().data(PathRole).toString(), folder.path());
}

void tst_DirListBox::folderListFollowsItsFolder()
{
    PictureFolder folder;
    folder.makeFolder(QStringLiteral("b"));
    folder.makeFolder(QStringLiteral("d"));
    DirListBox dirs(nullptr);
    dirs.setPath(folder.path());
    QSignalSpy changes(&dirs, &DirListBox::Change);
    const QString open = QDir::cleanPath(folder.path());
    const qsizetype openRow = column(dirs.model(), PathRole).indexOf(open);
    // The rows after the open folder are b, then d, so d is two below it.
    dirs.setCurrentIndex(dirs.model()->index(int(openRow) + 2, 0)); // on "d"

    folder.makeFolder(QStringLiteral("c"));
    QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("b")));
    folder.writeFile(QStringLiteral("e.bmp"), "x"); // a file is no subfolder
    // The list learns of disk changes through the event loop, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(column(dirs.model(), NameRole).mid(openRow + 1), (QStringList{"c", "d"}), 2000);
    QCOMPARE(dirs.currentIndex().data(PathRole).toString(), open + QStringLiteral("/d"));
    QCOMPARE(dirs.Path(), open);
    // Change speaks of the open folder, which stayed the same.
    QCOMPARE(changes.size(), 0);
}

GLIMMERWICK_TEST_MAIN(tst_DirListBox)
#include "tst_dirlistbox.moc"

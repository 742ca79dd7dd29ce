/*
 * Tests the drive list on whatever file systems the machine has mounted, so it checks rules and
 * not fixed entries: the root comes first, system mounts stay out, and the start drive is the one
 * that holds the current folder. It also checks that Change comes only when the drive really
 * changes, from code or from the keyboard.
 */
#include "browsing/DriveListBox.h"
#include "browsing/MountTable.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace Glimmerwick;
using Glimmerwick::Testing::PictureFolder;

class tst_DriveListBox : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void driveListOnThisSystem();
    void drivePickRaisesChangeOnlyWhenItDiffers();
};

void tst_DriveListBox::driveListOnThisSystem()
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
    QCOMPARE(drives.Drive(), driveOf(QDir::currentPath(), Glimmerwick::userDrives(mountedFileSystems())));
    QCOMPARE(drives.itemData(drives.currentIndex()).toString(), drives.Drive());
}

void tst_DriveListBox::drivePickRaisesChangeOnlyWhenItDiffers()
{
    PictureFolder folder;
    DriveListBox drives(nullptr);
    QSignalSpy changes(&drives, &DriveListBox::Change);
    // The temporary folder need not be a mount point; setDrive takes it and shows it as the
    // current entry.
    drives.setDrive(folder.path());
    QCOMPARE(drives.Drive(), folder.path());
    QCOMPARE(drives.currentText(), folder.path());
    QCOMPARE(changes.count(), 1);
    // The same drive again raises nothing.
    drives.setDrive(folder.path());
    QCOMPARE(changes.count(), 1);

    // The user picks the root with the keyboard.
    QTest::keyClick(&drives, Qt::Key_Home);
    QCOMPARE(drives.Drive(), QStringLiteral("/"));
    QCOMPARE(changes.count(), 2);
    // Home goes to the first entry, already the current one, so the count stays at 2.
    QTest::keyClick(&drives, Qt::Key_Home);
    QCOMPARE(changes.count(), 2);
}

GLIMMERWICK_TEST_MAIN(tst_DriveListBox)
#include "tst_drivelistbox.moc"

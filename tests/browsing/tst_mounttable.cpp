/*
 * Checks, on mount lists written by hand, which entries userDrives offers to a user and to which
 * drive driveOf assigns a path. The machine's own mount table is not read, so the results do not
 * depend on where the test runs. One test splits the picked entries into parallel lists of mount
 * points and devices; the other compares a single mount point.
 */
#include "browsing/MountTable.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Glimmerwick;

namespace {

// Takes the device first, as mount tables list it, while MountEntry is filled with the mount point
// first.
MountEntry mount(const char* device, const char* point, const char* type, const char* label = "")
{
    return {QString::fromUtf8(point), QString::fromUtf8(device), QString::fromUtf8(type), QString::fromUtf8(label)};
}

} // namespace

class tst_MountTable : public QObject {
    Q_OBJECT

private slots:
    void drivesAUserPicks_data();
    void drivesAUserPicks();
    void driveOfPath_data();
    void driveOfPath();
};

void tst_MountTable::drivesAUserPicks_data()
{
    QTest::addColumn<QList<MountEntry>>("mounts");
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<QStringList>("devices");
    // The root is kept although its device is no disk, while proc, tmpfs and cgroup2 entries are
    // dropped.
    QTest::newRow("container") << QList<MountEntry>{mount("proc", "/proc", "proc"), mount("overlay", "/", "overlay"),
                                                     mount("tmpfs", "/dev/shm", "tmpfs"), mount("/dev/vda", "/work", "ext4"),
                                                     mount("tmpfs", "/tmp", "tmpfs"), mount("cgroup2", "/sys/fs/cgroup", "cgroup2")}
                               << QStringList{"/", "/work"} << QStringList{"overlay", "/dev/vda"};
    // A disk file system is not enough: /boot/efi and /run/lock are left out, yet
    // /run/media/u/CARD is kept. The result is ordered by mount point and not by table position,
    // so /home comes before /media/u/STICK.
    QTest::newRow("desktop") << QList<MountEntry>{mount("/dev/sda2", "/", "ext4"), mount("/dev/sdb1", "/media/u/STICK", "vfat", "STICK"),
                                                   mount("/dev/sda3", "/home", "ext4"), mount("/dev/sda1", "/boot/efi", "vfat"),
                                                   mount("tmpfs", "/run/user/1000", "tmpfs"), mount("/dev/loop0", "/snap/core/1", "squashfs"),
                                                   mount("nas:/x", "/mnt/nas", "nfs4"), mount("/dev/sdc1", "/run/media/u/CARD", "exfat"),
                                                   mount("/dev/sda4", "/run/lock", "ext4"), mount("gvfsd-fuse", "/run/user/1000/gvfs", "fuse.gvfsd-fuse")}
                             << QStringList{"/", "/home", "/media/u/STICK", "/mnt/nas", "/run/media/u/CARD"}
                             << QStringList{"/dev/sda2", "/dev/sda3", "/dev/sdb1", "nas:/x", "/dev/sdc1"};
    // The later mount on /data hides the earlier one, so one drive remains, with the later device.
    QTest::newRow("mounted over") << QList<MountEntry>{mount("/dev/sda1", "/", "ext4"), mount("/dev/sdb1", "/data", "ext4"),
                                                        mount("/dev/sdc1", "/data", "xfs")}
                                  << QStringList{"/", "/data"} << QStringList{"/dev/sda1", "/dev/sdc1"};
    // The root is offered even when the table lacks it, with an empty device.
    QTest::newRow("no root in the table") << QList<MountEntry>{mount("/dev/sdb1", "/data", "ext4")}
                                          << QStringList{"/", "/data"} << QStringList{"", "/dev/sdb1"};
}

void tst_MountTable::drivesAUserPicks()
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
    QCOMPARE(points, drives);
    QCOMPARE(sources, devices);
}

void tst_MountTable::driveOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("on a mounted disk") << "/home/u/Pictures" << "/home";
    QTest::newRow("the mount point itself") << "/home" << "/home";
    // "/homer" begins with the text "/home" but goes on with "r" and not a slash, so only the root
    // contains it.
    QTest::newRow("name that only starts alike") << "/homer/x" << "/";
    QTest::newRow("deeper mount wins") << "/home/u/nas/a" << "/home/u/nas";
    QTest::newRow("root") << "/" << "/";
}

void tst_MountTable::driveOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, drive);
    // The deepest mount stands in the middle, so taking either the first or the last entry that
    // contains the path would fail for /home/u/nas/a; the longest has to win.
    const QList<MountEntry> drives = {mount("/dev/a", "/", "ext4"), mount("/dev/b", "/home/u/nas", "nfs"),
                                      mount("/dev/c", "/home", "ext4")};
    QCOMPARE(driveOf(path, drives), drive);
}

GLIMMERWICK_TEST_MAIN(tst_MountTable)
#include "tst_mounttable.moc"

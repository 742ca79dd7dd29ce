/*
 * Reads the mount table of the running process, narrows it to the mounts worth offering, and finds
 * which of those holds a path. The raw entries of mountedFileSystems go through userDrives, whose
 * result driveOf searches. Mount points are decoded with decodeFileName, so a path compared with
 * them has to be decoded the same way.
 */
#include "browsing/MountTable.h"

#include "files/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <mntent.h>

namespace Glimmerwick {

namespace {

const QStringList& pseudoTypes()
{
    // Types are compared whole: "fuse.portal" is left out, while a "fuse." type that is not listed
    // stays.
    static const QStringList types = {
        QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"), QStringLiteral("bpf"),
        QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),     QStringLiteral("configfs"),
        QStringLiteral("debugfs"),    QStringLiteral("devpts"),      QStringLiteral("devtmpfs"),
        QStringLiteral("efivarfs"),   QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.lxcfs"),
        QStringLiteral("fuse.portal"), QStringLiteral("fusectl"),    QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),     QStringLiteral("nsfs"),        QStringLiteral("overlay"),
        QStringLiteral("proc"),       QStringLiteral("pstore"),      QStringLiteral("ramfs"),
        QStringLiteral("rootfs"),     QStringLiteral("rpc_pipefs"),  QStringLiteral("securityfs"),
        QStringLiteral("selinuxfs"),  QStringLiteral("squashfs"),    QStringLiteral("sysfs"),
        QStringLiteral("tmpfs"),      QStringLiteral("tracefs"),
    };
    return types;
}

bool isUnder(const QString& path, const QString& folder)
{
    // The added slash keeps "/run" from claiming "/runtime". For the folder "/" it would look for
    // "//", so only "/" itself matches there; driveOf has "/" as its starting answer instead.
    return path == folder || path.startsWith(folder + u'/');
}

bool isSystemArea(const QString& mountPoint)
{
    static const QStringList areas = {
        QStringLiteral("/proc"), QStringLiteral("/sys"),     QStringLiteral("/dev"),  QStringLiteral("/run"),
        QStringLiteral("/var/run"), QStringLiteral("/var/lock"), QStringLiteral("/boot"), QStringLiteral("/snap"),
    };
    // This has to come before the areas are searched, as "/run" there would also take in
    // "/run/media/usb". The folder "/run/media" itself still counts as a system area.
    if (isUnder(mountPoint, QStringLiteral("/run/media")) && mountPoint != QStringLiteral("/run/media"))
        return false; // where removable media are mounted on some systems
    return std::any_of(areas.cbegin(), areas.cend(), [&](const QString& area) { return isUnder(mountPoint, area); });
}

// Device to label, from the links that udev keeps; names there escape bytes as \xHH.
QHash<QString, QString> deviceLabels()
{
    QHash<QString, QString> labels;
    const QDir byLabel(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo& link : byLabel.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // The escapes stand for bytes, not characters, so the label is put together as bytes and
        // decoded only at the end: "\xc3\xa9" becomes one "é".
        QByteArray raw = link.fileName().toUtf8();
        QByteArray label;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            bool ok = false;
            // In "My\x20Disk" the two digits give a space; i moves on by 3 and the loop's own step
            // passes the fourth character. An escape that is cut short or has bad digits leaves ok
            // false, and its backslash is copied as it stands.
            if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
                const char byte = char(raw.mid(i + 2, 2).toInt(&ok, 16));
                if (ok) {
                    label += byte;
                    i += 3;
                }
            }
            if (!ok)
                label += raw[i];
        }
        // The key is the device that the link leads to, the same resolved form in which
        // mountedFileSystems looks it up.
        labels.insert(link.canonicalFilePath(), QString::fromUtf8(label));
    }
    return labels;
}

} // namespace

QList<MountEntry> mountedFileSystems()
{
    QList<MountEntry> mounts;
    const std::unique_ptr<FILE, int (*)(FILE*)> table(::setmntent("/proc/self/mounts", "r"), &::endmntent);
    if (!table)
        return mounts;
    const QHash<QString, QString> labels = deviceLabels();
    // The entry's fields point into `strings`, which the next call overwrites, so each is turned
    // into a QString before the loop goes on.
    mntent buffer {};
    char strings[4096];
    while (const mntent* entry = ::getmntent_r(table.get(), &buffer, strings, sizeof strings)) {
        MountEntry mount{decodeFileName(entry->mnt_dir), decodeFileName(entry->mnt_fsname),
                         QString::fromLatin1(entry->mnt_type), {}};
        // A source such as "tmpfs" or "host:/share" is no device path and gets no label. Resolving
        // the path lets a device named through a link find its label too.
        if (mount.device.startsWith(u'/'))
            mount.label = labels.value(QFileInfo(mount.device).canonicalFilePath());
        mounts.append(mount);
    }
    return mounts;
}

QList<MountEntry> userDrives(const QList<MountEntry>& mounts)
{
    QList<MountEntry> drives;
    for (const MountEntry& mount : mounts) {
        const bool root = mount.mountPoint == QStringLiteral("/");
        // The root is exempt from both tests: a system whose root is an "overlay" would otherwise
        // lose it.
        if (!root && (pseudoTypes().contains(mount.type) || isSystemArea(mount.mountPoint)))
            continue;
        const auto same = std::find_if(drives.begin(), drives.end(),
                                       [&](const MountEntry& d) { return d.mountPoint == mount.mountPoint; });
        // The table lists mounts in order, so a later one at the same place hides the earlier and
        // takes over its entry.
        if (same != drives.end())
            *same = mount;
        else
            drives.append(mount);
    }
    // Even an empty table gives one drive, the root, with no device, type or label.
    if (std::none_of(drives.cbegin(), drives.cend(), [](const MountEntry& d) { return d.mountPoint == u"/"; }))
        drives.append(MountEntry{QStringLiteral("/"), {}, {}, {}});
    std::sort(drives.begin(), drives.end(), [](const MountEntry& a, const MountEntry& b) {
        const bool aRoot = a.mountPoint == u"/", bRoot = b.mountPoint == u"/";
        return aRoot != bRoot ? aRoot : a.mountPoint < b.mountPoint;
    });
    return drives;
}

QString driveOf(const QString& path, const QList<MountEntry>& drives)
{
    QString best = QStringLiteral("/");
    for (const MountEntry& drive : drives) {
        // With "/mnt" and "/mnt/usb", the path "/mnt/usb/a" gets "/mnt/usb" (8 characters over 4)
        // in whichever order they come, and "/mnt/usb2/a" gets "/mnt".
        if (drive.mountPoint.size() > best.size() && isUnder(path, drive.mountPoint))
            best = drive.mountPoint;
    }
    return best;
}

} // namespace Glimmerwick

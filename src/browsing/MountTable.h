#pragma once

#include <QList>
#include <QString>

namespace Glimmerwick {

// One mounted file system.
struct MountEntry {
    QString mountPoint;
    QString device;
    QString type;
    QString label; // empty where it has none
    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// The system's mount table, with labels, in the system's order.
QList<MountEntry> mountedFileSystems();
// The mounts a user picks from: the root first, then the others by mount point; pseudo and
// system file systems left out, and a mount point mounted over keeps its last mount.
QList<MountEntry> userDrives(const QList<MountEntry>& mounts);
// The mount point among `drives` that holds `path`: the longest that contains it.
QString driveOf(const QString& path, const QList<MountEntry>& drives);

} // namespace Glimmerwick

/*
 * Lists the mounted file systems in a combo box, each item carrying its mount point as data, and
 * keeps the picked mount point in m_picked, apart from the current row. fill rebuilds the items
 * when the box is built, when the popup opens and when setDrive gets a drive not yet listed. A
 * user's pick and setDrive both end in picked, which raises Change if the drive differs.
 */
#include "browsing/DriveListBox.h"

#include "browsing/PickKeys.h"
#include "files/FileNames.h"

#include <QDir>
#include <QStyle>
#include <sys/stat.h>

namespace Glimmerwick {

namespace {

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(encodeFileName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QList<MountEntry> systemDrives()
{
    QList<MountEntry> drives;
    for (const MountEntry& drive : userDrives(mountedFileSystems())) {
        // Files bound over files (as containers do for /etc/hosts) are no drives.
        if (drive.mountPoint == u"/" || isFolder(drive.mountPoint))
            drives.append(drive);
    }
    return drives;
}

QString entryText(const MountEntry& drive)
{
    const QString shown = QDir::toNativeSeparators(displayFileName(drive.mountPoint));
    // Both markers are replaced in one pass, so a "%2" within a mount point stays as it is.
    return drive.label.isEmpty() ? shown : QStringLiteral("%1  [%2]").arg(shown, drive.label);
}

} // namespace

DriveListBox::DriveListBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    const QList<MountEntry> drives = systemDrives();
    m_picked = driveOf(currentFolder(), drives);
    fill(drives, m_picked);
    connect(this, &QComboBox::activated, this, &DriveListBox::picked);
    pickWithKeys(this);
}

QString DriveListBox::Drive() const
{
    return m_picked;
}

void DriveListBox::setDrive(const QString& drive)
{
    if (indexOf(drive) < 0)
        fill(systemDrives(), drive);
    picked(indexOf(drive));
}

void DriveListBox::showPopup()
{
    fill(systemDrives(), m_picked);
    QComboBox::showPopup();
}

void DriveListBox::fill(const QList<MountEntry>& drives, const QString& keep)
{
    // clear and addItem move the current index; the blocker keeps those passing states from
    // reaching listeners.
    const QSignalBlocker quiet(this);
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const MountEntry& drive : drives)
        addItem(icon, entryText(drive), drive.mountPoint);
    // The drive just picked stays listed even once it has gone.
    if (indexOf(keep) < 0)
        addItem(icon, entryText(MountEntry{keep, {}, {}, {}}), keep);
    setCurrentIndex(indexOf(m_picked));
}

int DriveListBox::indexOf(const QString& drive) const
{
    return findData(drive);
}

void DriveListBox::picked(int index)
{
    const QString drive = itemData(index).toString();
    // For a user's pick the row is already current; setDrive needs this line. It does not raise
    // activated, so picked is not entered again.
    setCurrentIndex(index);
    if (drive == m_picked)
        return;
    // Stored before the signal, so that a slot calling Drive gets the new one.
    m_picked = drive;
    emit Change();
}

} // namespace Glimmerwick

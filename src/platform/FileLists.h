#pragma once

#include "platform/FileNames.h"

#include <QComboBox>
#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>

namespace Glimmerwick {

class FolderListModel;
class FolderWatch;
class NameListModel;

// Roles through which the folder and file lists give more than their shown text.
enum ListRole {
    NameRole = Qt::UserRole, // the entry's own name, decoded (see FileNames.h)
    PathRole,                // folder list: the entry's full path
    DepthRole,               // folder list: how far the entry is indented
};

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

// Whether a file name matches a pattern such as "*.bmp*;*.gif*": one of the semicolon-separated
// wildcards, '*' standing for any run of characters, letters compared regardless of case.
bool matchesPattern(const QString& name, const QString& pattern);

// The drive list: the mounted file systems a user picks from. Drive is the mount point
// picked; a pick that differs from the one before raises Change.
class DriveListBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveListBox(QWidget* parent);

    QString Drive() const;
    // Picks the drive of that mount point, listing it first if it is not listed.
    void setDrive(const QString& drive);

signals:
    void Change();

protected:
    // The list is read again whenever it opens, so that media mounted meanwhile show.
    void showPopup() override;

private:
    void fill(const QList<MountEntry>& drives, const QString& keep);
    int indexOf(const QString& drive) const;
    void picked(int index);

    QString m_picked;
};

// The folder list: the open folder's ancestors, the open folder and its subfolders, each
// indented one step deeper. Path is the open folder; opening another (double-click or
// Enter) sets Path and raises Change. A folder that cannot be listed leaves the list as it
// was: setPath throws a RuntimeError, and an open by the user raises OpenFailed instead.
// Subfolders made, removed or renamed in the open folder show by themselves, with the
// current entry and the scroll position kept; that raises no Change.
class DirListBox : public QListView {
    Q_OBJECT

public:
    explicit DirListBox(QWidget* parent);

    QString Path() const { return m_path; }
    void setPath(const QString& path);
    // Why the user's last open failed.
    QString openError() const { return m_openError; }

signals:
    void Change();
    void OpenFailed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(const QModelIndex& index);
    void showFolder(const QString& path, const QStringList& subfolders);
    void follow(const QString& path, const QStringList& subfolders);

    FolderListModel* m_model;
    FolderWatch* m_watch;
    QString m_path;
    int m_openRow = 0;
    QString m_openError;
};

// The file list: the files of Path whose names match Pattern, sorted by name; hidden files
// are left out. FileName is the selected name, or empty. Setting Path to a folder that
// cannot be listed throws a RuntimeError and leaves the list as it was. Files added,
// removed or renamed in Path show by themselves, read away from the user-interface thread
// and coalesced; the selection is kept by name, the scroll position as it was, and a
// selected file that has gone leaves nothing selected.
class FileListBox : public QListView {
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent, const QString& pattern = QStringLiteral("*.*"));

    QString Path() const { return m_path; }
    void setPath(const QString& path);
    QString Pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    QString FileName() const;
    // Selects the listed file of that name, or clears the selection.
    void setFileName(const QString& name);

    int count() const;

signals:
    void DblClick();

protected:
    // Enter takes the file with the focus as a double-click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void list(const QString& path, const QString& pattern);
    void showNames(QStringList names);
    void follow(const QString& path, const QString& pattern, const QStringList& names, int widest);

    NameListModel* m_model;
    FolderWatch* m_watch;
    QString m_path;
    QString m_pattern;
};

} // namespace Glimmerwick

#pragma once

#include <QListView>
#include <QString>
#include <QStringList>

namespace Glimmerwick {

class FolderListModel;
class FolderWatch;

// The folder list: the open folder's ancestors, the open folder and its subfolders, each
// indented one step deeper. Path is the open folder; opening another (double-click or
// Enter) sets Path and raises Change. A folder that cannot be listed leaves the list as it
// was: setPath throws a RuntimeError, and an open by the user raises OpenFailed instead.
// Subfolders made, removed or renamed in the open folder show by themselves, with the
// current entry and the scroll position kept; that raises no Change. When the open folder
// itself is renamed or moved within the folders above it, the list opens it where it is now;
// when it is removed or moved out of their sight, the nearest folder above it that can be
// listed. Both raise Change, as an open by the user does. An open folder that can no longer
// be read shows no subfolders until it can again.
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
    void folderGone(const QString& now);

    FolderListModel* m_model;
    FolderWatch* m_watch;
    QString m_path;
    int m_openRow = 0;
    QString m_openError;
};

} // namespace Glimmerwick

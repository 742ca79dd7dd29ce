#pragma once

#include <QListView>
#include <QString>
#include <QStringList>

namespace Glimmerwick {

class FolderWatch;
class NameListModel;

// The file list: the files of Path whose names match Pattern, sorted by name; hidden files
// are left out. FileName is the selected name, or empty. Setting Path to a folder that
// cannot be listed throws a RuntimeError and leaves the list as it was. Files added,
// removed or renamed in Path show by themselves, read away from the user-interface thread
// and coalesced; the selection is kept by name, the scroll position as it was, and a
// selected file that has gone leaves nothing selected. When Path itself is renamed or moved
// within the folders above it, the list follows it there; when it is removed or moved out of
// their sight, it lists the nearest folder above it that can be listed; nothing is selected
// then. A Path that can no longer be read lists nothing until it can again.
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
    // With the focus and no current file (the selected one has gone), the list itself wears
    // the focus frame.
    void paintEvent(QPaintEvent* event) override;

private:
    void list(const QString& path, const QString& pattern);
    void showNames(QStringList names);
    void follow(const QString& path, const QString& pattern, const QStringList& names, int widest);
    void folderGone(const QString& now);

    NameListModel* m_model;
    FolderWatch* m_watch;
    QString m_path;
    QString m_pattern;
};

} // namespace Glimmerwick

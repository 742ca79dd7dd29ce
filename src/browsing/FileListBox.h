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

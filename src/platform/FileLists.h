#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>

namespace Glimmerwick {

// The drive list: the mounted file systems a user picks from. Drive is the one picked.
class DriveListBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveListBox(QWidget* parent);

    QString Drive() const;
    void setDrive(const QString& drive);

signals:
    void Change();
};

// The folder list: the open folder, its ancestors and its subfolders. Path is the open
// folder; setting it to a folder that cannot be listed raises a RuntimeError and leaves
// the list where it was.
class DirListBox : public QListWidget {
    Q_OBJECT

public:
    explicit DirListBox(QWidget* parent);

    QString Path() const { return m_path; }
    void setPath(const QString& path);

signals:
    void Change();

private:
    QString m_path;
};

// The file list: the files of Path whose names match Pattern ("*.bmp;*.gif", letters
// compared regardless of case). FileName is the selected name, or empty.
class FileListBox : public QListWidget {
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent);

    QString Path() const { return m_path; }
    void setPath(const QString& path);
    QString Pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    QString FileName() const;
    // Selects the listed file of that name, or clears the selection.
    void setFileName(const QString& name);

signals:
    void DblClick();

private:
    void refresh();

    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
};

} // namespace Glimmerwick

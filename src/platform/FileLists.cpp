#include "platform/FileLists.h"

#include "platform/RuntimeError.h"

#include <QDir>

namespace Glimmerwick {

DriveListBox::DriveListBox(QWidget* parent)
    : QComboBox(parent)
{
    addItem(QDir::rootPath());
    connect(this, &QComboBox::activated, this, &DriveListBox::Change);
}

QString DriveListBox::Drive() const
{
    return currentText();
}

void DriveListBox::setDrive(const QString& drive)
{
    int index = findText(drive);
    if (index < 0) {
        addItem(drive);
        index = count() - 1;
    }
    setCurrentIndex(index);
    emit Change();
}

DirListBox::DirListBox(QWidget* parent)
    : QListWidget(parent)
{
    setPath(QDir::currentPath());
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        setPath(item->data(Qt::UserRole).toString());
    });
}

void DirListBox::setPath(const QString& path)
{
    const QDir dir(path);
    if (!dir.exists())
        throw RuntimeError(QStringLiteral("Path not found: %1").arg(QDir::toNativeSeparators(path)));
    m_path = QDir::cleanPath(dir.absolutePath());
    clear();
    auto* open = new QListWidgetItem(m_path, this);
    open->setData(Qt::UserRole, m_path);
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        auto* item = new QListWidgetItem(QStringLiteral("  ") + sub.fileName(), this);
        item->setData(Qt::UserRole, sub.absoluteFilePath());
    }
    emit Change();
}

FileListBox::FileListBox(QWidget* parent)
    : QListWidget(parent)
{
    connect(this, &QListWidget::itemDoubleClicked, this, &FileListBox::DblClick);
    setPath(QDir::currentPath());
}

void FileListBox::setPath(const QString& path)
{
    m_path = path;
    refresh();
}

void FileListBox::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    refresh();
}

QString FileListBox::FileName() const
{
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void FileListBox::setFileName(const QString& name)
{
    const QList<QListWidgetItem*> found = findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) {
        setCurrentItem(nullptr);
        clearSelection();
        return;
    }
    setCurrentItem(found.first());
}

void FileListBox::refresh()
{
    clear();
    QDir dir(m_path);
    const QStringList filters = m_pattern.split(u';', Qt::SkipEmptyParts);
    for (const QString& name : dir.entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase))
        addItem(name);
}

} // namespace Glimmerwick

/*
 * Shows the matching files of one folder and keeps them up to date. The first reading and the
 * setters read on the calling thread through list; later changes arrive through the FolderWatch,
 * whose job reads and measures on a worker and hands the names to follow on the user-interface
 * thread. m_path and m_pattern say what is shown: setters change them only after a successful
 * read, and follow compares them with what its job read. Each setter ends by calling watch again.
 */
#include "browsing/FileListBox.h"

#include "browsing/FolderReading.h"
#include "browsing/FolderWatch.h"
#include "browsing/FolderWorkers.h"
#include "browsing/ListDelegate.h"
#include "browsing/ListRole.h"
#include "browsing/NameListModel.h"
#include "browsing/WidestRow.h"
#include "browsing/Wildcards.h"
#include "files/FileNames.h"
#include "files/RuntimeError.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>

namespace Glimmerwick {

FileListBox::FileListBox(QWidget* parent, const QString& pattern)
    : QListView(parent), m_model(new NameListModel(this)), m_watch(nullptr), m_pattern(pattern)
{
    setUpList(this);
    setModel(m_model);
    setItemDelegate(new ListDelegate(this, [this] { return m_model->widestRow(); }));
    m_path = absoluteFolderPath(currentFolder());
    try {
        list(m_path, m_pattern);
    } catch (const RuntimeError&) {
        // A current folder that has gone lists nothing.
    }
    connect(this, &QAbstractItemView::doubleClicked, this, &FileListBox::DblClick);
    m_watch = new FolderWatch(
        this,
        [this]() -> FolderRead {
            // The job takes copies of the path, pattern and font here, on the user-interface
            // thread, so the worker reads no member that a setter could be changing. It carries
            // `this` only for the call to follow.
            return [this, path = m_path, pattern = m_pattern, font = font()]() -> std::function<void()> {
                const Wildcards wildcards(pattern);
                QStringList names;
                try {
                    names = readFiles(path, wildcards);
                } catch (const RuntimeError&) {
                    // Unreadable for now: no names that could not be opened.
                }
                // Measuring a long list takes time as well, so it is done on the worker, with the
                // copied font.
                const int widest = widestName(QFontMetrics(font), names);
                return [this, path, pattern, names = std::move(names), widest] { follow(path, pattern, names, widest); };
            };
        },
        [this](const QString& now) { folderGone(now); });
    m_watch->watch(m_path);
}

void FileListBox::setPath(const QString& path)
{
    const QString folder = absoluteFolderPath(path);
    // list throws before m_path changes, so a failed call leaves path, names and watch as they
    // were.
    list(folder, m_pattern);
    m_path = folder;
    m_watch->watch(m_path);
}

void FileListBox::setPattern(const QString& pattern)
{
    list(m_path, pattern);
    m_pattern = pattern;
    // The folder is the same, but watching again starts a new generation: a read still under way
    // with the old pattern is dropped when it comes back.
    m_watch->watch(m_path);
}

QString FileListBox::FileName() const
{
    // The selection is asked, not the current index: a file can have the focus without being
    // selected, and then the name is empty.
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? QString() : selected.first().data(NameRole).toString();
}

void FileListBox::setFileName(const QString& name)
{
    const qsizetype row = m_model->names().indexOf(name);
    if (row < 0) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model->index(int(row), 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentIndex().isValid()) {
        // Selected first, so that a slot of DblClick finds the file through FileName even if it
        // only had the focus.
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        emit DblClick();
        return;
    }
    QListView::keyPressEvent(event);
}

void FileListBox::folderGone(const QString& now)
{
    // Climbs until a folder can be listed. With /a/b/c removed, `now` is empty and the tries are
    // /a/b, /a and "/"; if even "/" fails, the loop ends with path and list unchanged. After a
    // move the first try is the new path.
    for (QString path = now.isEmpty() ? parentPath(m_path) : now;; path = parentPath(path)) {
        try {
            setPath(path);
            return;
        } catch (const RuntimeError&) {
            if (path == u'/')
                return;
        }
    }
}

void FileListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!hasFocus() || currentIndex().isValid())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height. In a viewport 100
    // wide the frame covers columns 1 to 98, which leaves a free pixel on both sides.
    painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
}

int FileListBox::count() const
{
    return int(m_model->names().size());
}

void FileListBox::list(const QString& path, const QString& pattern)
{
    const Wildcards wildcards(pattern);
    showNames(readFiles(path, wildcards));
}

void FileListBox::showNames(QStringList names)
{
    // Measured before the move on the next line empties names.
    const int widest = widestName(fontMetrics(), names);
    m_model->setNames(std::move(names), widest);
}

void FileListBox::follow(const QString& path, const QString& pattern, const QStringList& names, int widest)
{
    // Drops a result read for another path or pattern. Equal names stop here too, so a change that
    // does not touch the list leaves selection and scrolling alone.
    if (path != m_path || pattern != m_pattern || names == m_model->names())
        return;
    // Names are kept, not rows: a file added above the selected one shifts its row by one.
    const QString selected = FileName();
    const QString current = currentIndex().data(NameRole).toString();
    const int across = horizontalScrollBar()->value(), down = verticalScrollBar()->value();
    // Freeing a long list of names takes milliseconds: the worker threads do it.
    FolderWorkers::instance().run([old = m_model->setNames(names, widest)] { return std::function<void()>(); });
    const qsizetype selectedRow = selected.isEmpty() ? -1 : names.indexOf(selected);
    const qsizetype currentRow = names.indexOf(current);
    // A selected file still listed is selected again at its new row. With nothing selected,
    // NoUpdate gives back just the focus. If the file in question has gone, neither branch applies
    // and both selection and focus are cleared.
    if (selectedRow >= 0)
        selectionModel()->setCurrentIndex(m_model->index(int(selectedRow), 0), QItemSelectionModel::ClearAndSelect);
    else if (currentRow >= 0 && selected.isEmpty())
        selectionModel()->setCurrentIndex(m_model->index(int(currentRow), 0), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->clear(); // the selected file has gone: nothing is selected
    // Laid out now, so that the scroll bars have the ranges of the new rows; setValue would
    // otherwise be clamped to the old ones.
    doItemsLayout();
    horizontalScrollBar()->setValue(across);
    verticalScrollBar()->setValue(down);
}

} // namespace Glimmerwick

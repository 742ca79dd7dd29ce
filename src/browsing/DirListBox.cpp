/*
 * Shows a folder as the chain of its ancestors from the root down, with its subfolders one level
 * deeper, and opens the row that is double-clicked or entered with Return. Both ways lead through
 * open() to setPath(), which reads the folder and has showFolder() replace the rows. The watch
 * reports later changes on disk to follow() and a vanished folder to folderGone(). m_path and
 * m_openRow describe the rows in the model, so showFolder() sets them together.
 */
#include "browsing/DirListBox.h"

#include "browsing/FolderListModel.h"
#include "browsing/FolderReading.h"
#include "browsing/FolderWatch.h"
#include "browsing/ListDelegate.h"
#include "browsing/ListRole.h"
#include "browsing/WidestRow.h"
#include "files/FileNames.h"
#include "files/RuntimeError.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <vector>

namespace Glimmerwick {

DirListBox::DirListBox(QWidget* parent)
    : QListView(parent),
      m_model(new FolderListModel(this, style()->standardIcon(QStyle::SP_DirOpenIcon),
                                  style()->standardIcon(QStyle::SP_DirClosedIcon))),
      m_watch(nullptr)
{
    setUpList(this);
    setModel(m_model);
    setItemDelegate(new ListDelegate(this, [this] { return m_model->widestRow(); }));
    const QString start = absoluteFolderPath(currentFolder());
    try {
        showFolder(start, readSubfolders(start));
    } catch (const RuntimeError&) {
        showFolder(start, {}); // a current folder that has gone: its ancestors still lead on
    }
    connect(this, &QAbstractItemView::doubleClicked, this, &DirListBox::open);
    m_watch = new FolderWatch(
        this,
        [this]() -> FolderRead {
            // The path is copied here so that follow() can recognise a result for a folder that
            // has been left since.
            return [this, path = m_path]() -> std::function<void()> {
                QStringList subfolders;
                try {
                    subfolders = readSubfolders(path);
                } catch (const RuntimeError&) {
                    // Unreadable for now: no names that could not be opened.
                }
                return [this, path, subfolders = std::move(subfolders)] { follow(path, subfolders); };
            };
        },
        [this](const QString& now) { folderGone(now); });
    // The first showFolder() ran while m_watch was still null, so the watch is started here.
    m_watch->watch(m_path);
}

void DirListBox::setPath(const QString& path)
{
    const QString folder = absoluteFolderPath(path);
    // A throw from readSubfolders() comes before any change: the old rows and m_path stay, and
    // Change is not emitted.
    showFolder(folder, readSubfolders(folder));
    emit Change();
}

void DirListBox::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        open(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void DirListBox::open(const QModelIndex& index)
{
    const QString path = index.data(PathRole).toString();
    try {
        setPath(path);
    } catch (const RuntimeError& error) {
        m_openError = error.description();
        // The old folder is still shown, so the highlight returns to its row.
        setCurrentIndex(m_model->index(m_openRow, 0));
        emit OpenFailed();
    }
}

void DirListBox::showFolder(const QString& path, const QStringList& subfolders)
{
    std::vector<FolderListModel::Row> rows;
    rows.push_back({QStringLiteral("/"), QStringLiteral("/"), 0, true});
    QString ancestor;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        ancestor += u'/' + part;
        rows.push_back({part, ancestor, int(rows.size()), true});
    }
    // For "/usr/share" the rows so far are "/", "usr" and "share" at depths 0 to 2, so m_openRow
    // is 2 and the subfolders get depth 3. For "/" it is 0.
    m_openRow = int(rows.size()) - 1;
    for (const QString& name : subfolders)
        rows.push_back({name, childPath(path, name), m_openRow + 1, false});
    const int widest = WidestRow(fontMetrics()).find(
        int(rows.size()), [&](int row) { return rows[size_t(row)].name; },
        [&, metrics = fontMetrics()](int row) { return indentOf(metrics, rows[size_t(row)].depth); });
    // Compared before m_path is overwritten; showing the same folder again leaves its watch alone.
    const bool sameFolder = path == m_path;
    m_path = path;
    m_model->setRows(std::move(rows), widest);
    setCurrentIndex(m_model->index(m_openRow, 0));
    scrollTo(currentIndex());
    if (!sameFolder && m_watch)
        m_watch->watch(path);
}

void DirListBox::folderGone(const QString& now)
{
    // Climbs one parent at a time until a folder opens; if even "/" fails, the list stays as it
    // is.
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

void DirListBox::follow(const QString& path, const QStringList& subfolders)
{
    const std::vector<FolderListModel::Row>& rows = m_model->rows();
    // The sizes are compared first because std::equal reads one row for each name: with m_openRow
    // 2 and 4 subfolders there must be 7 rows.
    if (path != m_path || (rows.size() == size_t(m_openRow + 1 + subfolders.size())
                           && std::equal(subfolders.cbegin(), subfolders.cend(), rows.cbegin() + m_openRow + 1,
                                         [](const QString& name, const FolderListModel::Row& row) { return name == row.name; })))
        return;
    // showFolder() selects the open folder and scrolls to it, so both are noted first, the
    // selection by path because row numbers may shift.
    const QString current = currentIndex().data(PathRole).toString();
    const int across = horizontalScrollBar()->value(), down = verticalScrollBar()->value();
    showFolder(path, subfolders);
    // If the selected folder is no longer listed, the open folder stays selected.
    for (int row = 0; row < m_model->rowCount({}); ++row) {
        if (m_model->index(row, 0).data(PathRole).toString() == current) {
            setCurrentIndex(m_model->index(row, 0));
            break;
        }
    }
    // Lays out the new rows now, since the scroll bars clamp a value to the range they have at
    // that moment.
    doItemsLayout();
    horizontalScrollBar()->setValue(across);
    verticalScrollBar()->setValue(down);
}

} // namespace Glimmerwick

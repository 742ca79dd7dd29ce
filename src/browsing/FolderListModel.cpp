/*
 * Keeps the folder list's rows in one vector, which setRows replaces as a whole within a model
 * reset, and answers each role from it.
 */
#include "browsing/FolderListModel.h"

#include "browsing/ListRole.h"
#include "files/FileNames.h"

#include <utility>

namespace Glimmerwick {

FolderListModel::FolderListModel(QObject* parent, QIcon openIcon, QIcon closedIcon)
    : QAbstractListModel(parent), m_openIcon(std::move(openIcon)), m_closedIcon(std::move(closedIcon))
{
}

void FolderListModel::setRows(std::vector<Row> rows, int widestRow)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_widestRow = widestRow;
    endResetModel();
}

int FolderListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    // The rows can have been replaced by fewer since the index was made, so its row is checked.
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    // Only the shown text goes through displayFileName; NameRole and PathRole give the stored
    // strings, fit for opening the folder.
    case Qt::DisplayRole: return displayFileName(row.name);
    case Qt::DecorationRole: return row.open ? m_openIcon : m_closedIcon;
    case NameRole: return row.name;
    case PathRole: return row.path;
    case DepthRole: return row.depth;
    default: return {};
    }
}

} // namespace Glimmerwick

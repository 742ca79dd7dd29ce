/*
 * Holds one list of names and serves each in two forms: displayFileName's text for the view, and
 * the stored name, from which encodeFileName can make the file's bytes.
 */
#include "browsing/NameListModel.h"

#include "browsing/ListRole.h"
#include "files/FileNames.h"

#include <utility>

namespace Glimmerwick {

QStringList NameListModel::setNames(QStringList names, int widestRow)
{
    beginResetModel();
    // Swapping leaves the old names in the argument, to be returned without a copy. The widest row
    // changes within the same reset, so it matches the names once views read again.
    std::swap(m_names, names);
    m_widestRow = widestRow;
    endResetModel();
    return names;
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    if (role == Qt::DisplayRole)
        return displayFileName(m_names[index.row()]);
    if (role == NameRole)
        return m_names[index.row()];
    return {};
}

} // namespace Glimmerwick

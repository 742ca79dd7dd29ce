#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace Glimmerwick {

// The file list's names, shown as a person reads them; NameRole gives each name as it is.
class NameListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Gives back the names it held, for the caller to let go of where it suits.
    QStringList setNames(QStringList names, int widestRow);
    const QStringList& names() const { return m_names; }
    int widestRow() const { return m_widestRow; }

    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList m_names;
    int m_widestRow = 0;
};

} // namespace Glimmerwick

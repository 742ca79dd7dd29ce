#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
#include <vector>

namespace Glimmerwick {

// The folder list's rows: the open folder's ancestors, the open folder and its subfolders,
// with the open ones drawn by one icon and the others by another (see ListRole).
class FolderListModel final : public QAbstractListModel {
public:
    struct Row {
        QString name;
        QString path;
        int depth;
        bool open; // the open folder or one of its ancestors
    };

    FolderListModel(QObject* parent, QIcon openIcon, QIcon closedIcon);

    void setRows(std::vector<Row> rows, int widestRow);
    int widestRow() const { return m_widestRow; }
    const std::vector<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Row> m_rows;
    int m_widestRow = 0;
    QIcon m_openIcon;
    QIcon m_closedIcon;
};

} // namespace Glimmerwick

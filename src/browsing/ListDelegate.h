#pragma once

#include <QStyledItemDelegate>
#include <functional>

class QFontMetrics;
class QListView;

namespace Glimmerwick {

// Draws each entry indented by its depth (DepthRole), and gives every row the size of the
// widest, so that a long list is laid out at once (uniform item sizes) and still scrolls
// sideways to the end of its longest name.
class ListDelegate final : public QStyledItemDelegate {
public:
    ListDelegate(QObject* parent, std::function<int()> widestRow);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<int()> m_widestRow;
};

// How far an entry of that depth is indented.
int indentOf(const QFontMetrics& metrics, int depth);

// What the folder and the file list share: one entry picked at a time, none edited, and the
// uniform, unelided rows that the delegate sizes.
void setUpList(QListView* view);

} // namespace Glimmerwick

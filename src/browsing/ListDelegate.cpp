/*
 * Painting shifts the item's rectangle right and lets the base class draw in what is left; sizing
 * measures one row, named by the callback, in place of the row asked about. Both take the shift
 * from indentOf, so the width reserved for a row agrees with where its text is drawn.
 */
#include "browsing/ListDelegate.h"

#include "browsing/ListRole.h"

#include <QListView>
#include <QPainter>
#include <QPen>
#include <utility>

namespace Glimmerwick {

ListDelegate::ListDelegate(QObject* parent, std::function<int()> widestRow)
    : QStyledItemDelegate(parent), m_widestRow(std::move(widestRow))
{
}

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem indented(option);
    indented.rect.setLeft(option.rect.left() + indentOf(option.fontMetrics, index.data(DepthRole).toInt()));
    QStyledItemDelegate::paint(painter, indented, index);
    // The style's focus frame vanishes into the highlight of a selected entry, where the
    // folder list's open folder always is: a dotted frame in the highlight's text colour.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected)) {
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::HighlightedText), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence -2:
        // in a row 100 wide it runs from 1 to 98.
        painter->drawRect(indented.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A row outside the model gives an invalid index, and the row asked about is measured instead.
    const QModelIndex widest = index.model()->index(m_widestRow(), 0);
    const QModelIndex& row = widest.isValid() ? widest : index;
    QSize size = QStyledItemDelegate::sizeHint(option, row);
    size.rwidth() += indentOf(option.fontMetrics, row.data(DepthRole).toInt());
    return size;
}

int indentOf(const QFontMetrics& metrics, int depth)
{
    // Two average letters a level: depth 3 at 7 pixels gives 42.
    return depth * metrics.averageCharWidth() * 2;
}

void setUpList(QListView* view)
{
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);
    view->setTextElideMode(Qt::ElideNone);
}

} // namespace Glimmerwick

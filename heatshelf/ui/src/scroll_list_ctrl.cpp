/*
 * Gives a tree view list pixel scrolling, so that thumb codes from a classic scroll state can be
 * turned into pixel offsets and applied through the Qt bars. It also shows a cell's whole text as
 * a tooltip when the column cuts it. BarInfo supplies the classic state, either from a skinned bar
 * or rebuilt from a plain one, and ScrollCode combines it with the viewport extent.
 */
#include "heatshelf/scroll_list_ctrl.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace heatshelf {

CScrollListCtrl::CScrollListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // Per-pixel modes make the bars' values pixels, which ScrollCode relies on when it adds pixels
    // to them.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

int CScrollListCtrl::ThumbScrollPixels(const ScrollInfo& info, int newPos, int clientExtent)
{
    // 64-bit arithmetic keeps units × client from overflowing.
    const long long units = static_cast<long long>(info.nMax) + 1;
    if (units <= 0)
        return 0;
    const long long content = info.nPage == 0 ? clientExtent : units * clientExtent / info.nPage;
    // For example, with nMax 99, nPage 25 and a client of 200, the content is 100 × 200 / 25 =
    // 800, and a thumb move from 10 to 20 scrolls 10 × 800 / 100 = 80 pixels.
    return static_cast<int>(static_cast<long long>(newPos - info.nPos) * content / units);
}

CScrollListCtrl::ScrollInfo CScrollListCtrl::BarInfo(Qt::Orientation o) const
{
    const QScrollBar* bar = o == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    if (const auto* skinned = qobject_cast<const CSkinScrollBar*>(bar))
        return skinned->GetScrollInfo();
    ScrollInfo info;
    info.nMin = bar->minimum();
    info.nPage = bar->pageStep();
    // The classic maximum includes the page: a Qt maximum of 600 with page 200 becomes nMax 799. A
    // zero page counts as 1.
    info.nMax = bar->maximum() + std::max(info.nPage, 1) - 1;
    info.nPos = bar->value();
    return info;
}

bool CScrollListCtrl::ScrollCode(Qt::Orientation o, int code, int newPos)
{
    if (code != SB_THUMBTRACK && code != SB_THUMBPOSITION)
        return false;
    const ScrollInfo info = BarInfo(o);
    const int client = o == Qt::Vertical ? viewport()->height() : viewport()->width();
    const int pixels = ThumbScrollPixels(info, newPos, client);
    // The bars count pixels here, so the list moves by moving its bar.
    QScrollBar* bar = o == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    bar->setValue(bar->value() + pixels);
    return true;
}

QString CScrollListCtrl::CutText(const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = visualRect(index);
    if (text.isEmpty() || !cell.isValid())
        return QString();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    // What the cell would need to show its icon and text whole.
    const int wanted = itemDelegateForIndex(index)->sizeHint(option, index).width();
    return wanted > cell.width() ? text : QString();
}

bool CScrollListCtrl::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? CutText(index) : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // With no cut text, any showing tip is hidden and the event is ignored, but it is
            // still reported as handled so the base view shows no tooltip of its own.
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        }
        return true;
    }
    return QTreeWidget::viewportEvent(e);
}

} // namespace heatshelf

#include "folder_name_delegate.h"

namespace heatshelf {
namespace {

// Enough for every name of many large folders; beyond it the sizes are
// asked anew.
constexpr qsizetype kMostSizes = 50000;

} // namespace

QSize CFolderNameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (option.font != m_font || option.decorationSize != m_decorationSize || m_sizes.size() >= kMostSizes) {
        m_sizes.clear();
        m_font = option.font;
        m_decorationSize = option.decorationSize;
    }
    const QString key = index.data(Qt::DisplayRole).toString();
    if (const auto it = m_sizes.constFind(key); it != m_sizes.constEnd())
        return *it;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    m_sizes.insert(key, size);
    return size;
}

} // namespace heatshelf

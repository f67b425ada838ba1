// The folder tree's delegate: draws as the standard one and remembers the
// size each name asks for. The tree's one column is as wide as its widest
// name, so every layout asks the size of up to a thousand rows; shaping
// their texts again each time made a branch of thousands of folders hold the
// window at every step of its filling.
#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QStyledItemDelegate>

namespace heatshelf {

class CFolderNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // By the text, for the font and icon size below: all that decides the
    // size of a folder's row (the tree adds the indentation). Another font
    // or icon size starts anew.
    mutable QHash<QString, QSize> m_sizes;
    mutable QFont m_font;
    mutable QSize m_decorationSize;
};

} // namespace heatshelf

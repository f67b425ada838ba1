// NameOrderProxy: puts a QFileSystemModel's entries (a file dialog's) in the
// browser's one name order (NameCollation), folders first, as the folder
// tree and the image view list them. The other columns keep the model's
// own order.
#pragma once

#include "heatshelf/name_collation.h"

#include <QSortFilterProxyModel>

namespace heatshelf {

class NameOrderProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit NameOrderProxy(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    NameCollation m_order;
};

} // namespace heatshelf

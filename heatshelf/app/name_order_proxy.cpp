/*
 * Sorts a file system model's name column by NameCollation, with folders before files; other
 * columns, and any source model that is not a QFileSystemModel, use the base proxy's comparison.
 */
#include "name_order_proxy.h"

#include <QFileSystemModel>

namespace heatshelf {

NameOrderProxy::NameOrderProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

bool NameOrderProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || left.column() != 0)
        return QSortFilterProxyModel::lessThan(left, right);
    const bool leftDir = files->isDir(left);
    // A folder against a file: the folder sorts first.
    if (leftDir != files->isDir(right))
        return leftDir;
    return m_order(files->fileName(left), files->fileName(right));
}

} // namespace heatshelf

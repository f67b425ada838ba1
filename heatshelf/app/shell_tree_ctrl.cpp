#include "shell_tree_ctrl.h"

#include "folder_name_delegate.h"
#include "resource_ids.h"

#include "platform/file_names.h"

#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSet>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>

namespace heatshelf {
namespace {

const QFileIconProvider& icons()
{
    static const QFileIconProvider provider;
    return provider;
}

// The icon of a subfolder: the folder icon, asked once (asking per folder
// looks at each folder again on the window's thread).
const QIcon& folderIcon()
{
    static const QIcon icon = icons().icon(QAbstractFileIconProvider::Folder);
    return icon;
}

} // namespace

CShellTreeCtrl::CShellTreeCtrl(QWidget* parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QString::number(res::IDC_SHELL_TREE));
    setModel(m_model);
    setItemDelegate(new CFolderNameDelegate(this));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // The one column is as wide as its widest shown name: a long name gets
    // the horizontal scroll bar instead of an ellipsis.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_roots = {QDir::homePath(), QStringLiteral("/")};
    connect(this, &QTreeView::expanded, this, &CShellTreeCtrl::onExpanding);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) { Refresh(path); });
    connect(&m_reader, &SubfolderReader::read, this, &CShellTreeCtrl::onRead);
    m_fillTurn.setSingleShot(true);
    m_fillTurn.setInterval(0);
    connect(&m_fillTurn, &QTimer::timeout, this, &CShellTreeCtrl::onFillTurn);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CShellTreeCtrl::onRowsRemoved);
}

QStandardItem* CShellTreeCtrl::makeItem(const QString& path, const QString& name, const QIcon& icon,
                                        bool hasSubfolders) const
{
    auto* item = new QStandardItem(icon, platform::ShownFileName(name));
    item->setData(path, kPathRole);
    item->setData(name, kNameRole);
    item->setData(false, kFilledRole);
    // A branch with subfolders shows its button before it is filled.
    if (hasSubfolders)
        item->appendRow(new QStandardItem());
    return item;
}

void CShellTreeCtrl::FillRoot()
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_followTarget.clear();
    m_fills.clear();
    m_model->clear();
    for (const QString& root : m_roots) {
        if (!platform::FolderExists(root))
            continue;
        const QString path = QDir(root).absolutePath();
        const QString name = path == QLatin1String("/") ? path : path.section(QLatin1Char('/'), -1);
        // Its button until its first read says whether it has subfolders.
        // A root named in foreign bytes gets the plain folder icon: Qt
        // cannot look at it.
        m_model->appendRow(makeItem(path, name.isEmpty() ? path : name,
                                    platform::IsForeignFileName(path) ? folderIcon() : icons().icon(QFileInfo(path)),
                                    true));
    }
    if (m_model->rowCount() == 0)
        return;
    const QModelIndex first = m_model->index(0, 0);
    expand(first);
    setCurrentIndex(first);
}

void CShellTreeCtrl::InsertChildren(QStandardItem* item)
{
    if (item == nullptr || item->data(kFilledRole).toBool())
        return;
    // Watched before it is listed: a folder made after the listing, before
    // its names reach the tree, is read again, not missed until the next
    // change.
    const QString path = item->data(kPathRole).toString();
    watch(path);
    m_reader.Read(path);
}

void CShellTreeCtrl::watch(const QString& path)
{
    if (!path.isEmpty() && !m_watcher.directories().contains(path))
        m_watcher.addPath(path);
}

void CShellTreeCtrl::Refresh(const QString& path)
{
    if (!path.isEmpty()) {
        m_reader.ReadAgain(path);
        return;
    }
    // Every filled branch.
    visitFilled([this](QStandardItem* item) {
        if (item->data(kFilledRole).toBool())
            m_reader.ReadAgain(item->data(kPathRole).toString());
        return true;
    });
}

void CShellTreeCtrl::visitFilled(const std::function<bool(QStandardItem*)>& visit) const
{
    // Children of an unfilled branch are only its placeholder.
    std::vector<QStandardItem*> pending;
    for (int i = 0; i < m_model->rowCount(); ++i)
        pending.push_back(m_model->item(i));
    while (!pending.empty()) {
        QStandardItem* item = pending.back();
        pending.pop_back();
        if (!visit(item) || !item->data(kFilledRole).toBool())
            continue;
        for (int i = 0; i < item->rowCount(); ++i)
            pending.push_back(item->child(i));
    }
}

std::vector<QStandardItem*> CShellTreeCtrl::itemsFor(const QString& path) const
{
    // The same folder may stand under both roots; only branches on the way
    // to path can hold it.
    std::vector<QStandardItem*> found;
    visitFilled([&](QStandardItem* item) {
        const QString folder = item->data(kPathRole).toString();
        if (folder == path) {
            found.push_back(item);
            return false;
        }
        return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    });
    return found;
}

void CShellTreeCtrl::onRead(const QString& path, const SubfolderList& list)
{
    // Folders made or removed above the current one move its row; one the
    // tree showed whole stays in view.
    const bool shownWhole = currentRowShownWhole();
    for (QStandardItem* item : itemsFor(path)) {
        // A filled folder that cannot be read is gone: its parent's read
        // drops it.
        if (item->data(kFilledRole).toBool() && !list.ok)
            continue;
        bringInLine(item, path, list);
    }
    if (!m_followTarget.isEmpty())
        continueFollow();
    else if (shownWhole && !currentRowShownWhole())
        showCurrent();
}

void CShellTreeCtrl::bringInLine(QStandardItem* item, const QString& path, const SubfolderList& list)
{
    if (!item->data(kFilledRole).toBool()) {
        item->setData(true, kFilledRole);
        watch(path);
    } else {
        // Drop the children whose folders have gone (both lists keep one
        // order, so those left stand in the list's order).
        QSet<QString> names;
        for (const Subfolder& f : list.folders)
            names.insert(f.name);
        for (int row = item->rowCount() - 1; row >= 0; --row) {
            QStandardItem* child = item->child(row);
            if (!names.contains(child->data(kNameRole).toString())) {
                forgetBranch(child);
                item->removeRow(row);
            }
        }
    }
    // Rows going in for an earlier read of this branch give way to these.
    const QPersistentModelIndex index(item->index());
    std::erase_if(m_fills, [&](const Fill& f) { return f.index == index; });
    m_fills.push_back(Fill{index, path, list.folders, 0});
    if (!m_fillTurn.isActive())
        m_fillTurn.start();
}

bool CShellTreeCtrl::stepFill(Fill& fill)
{
    QStandardItem* item = m_model->itemFromIndex(fill.index);
    if (item == nullptr)
        return true; // gone from the tree meanwhile
    const qsizetype end = std::min(fill.done + kRowsPerTurn, fill.folders.size());
    // An unfilled branch's placeholder (a child without a path) leaves once
    // the first rows are in, so that an open branch never stands empty (and
    // closes) in between.
    int placeholders = 0;
    while (placeholders < item->rowCount() && item->child(placeholders)->data(kPathRole).toString().isEmpty())
        ++placeholders;
    const QDir dir(fill.path);
    int row = placeholders + int(fill.done);
    for (qsizetype i = fill.done; i < end;) {
        const Subfolder& f = fill.folders[i];
        QStandardItem* child = item->child(row);
        if (child == nullptr || child->data(kNameRole).toString() != f.name) {
            // The run of folders missing here goes in at once.
            QList<QStandardItem*> rows;
            for (; i < end && (child == nullptr || child->data(kNameRole).toString() != fill.folders[i].name); ++i) {
                const Subfolder& g = fill.folders[i];
                // Not checked yet: its button comes with its check.
                rows.push_back(makeItem(dir.filePath(g.name), g.name, folderIcon(), g.checked && g.hasSubfolders));
            }
            item->insertRows(row, rows);
            row += int(rows.size());
            continue;
        }
        // An unfilled folder shows its button exactly while it has
        // subfolders (as far as its last check says).
        if (f.checked && !child->data(kFilledRole).toBool()) {
            if (f.hasSubfolders && child->rowCount() == 0)
                child->appendRow(new QStandardItem());
            else if (!f.hasSubfolders && child->rowCount() > 0)
                child->removeRows(0, child->rowCount());
        }
        ++row;
        ++i;
    }
    if (placeholders > 0)
        item->removeRows(0, placeholders);
    fill.done = end;
    return fill.done >= fill.folders.size();
}

bool CShellTreeCtrl::currentRowShownWhole() const
{
    const QRect row = visualRect(currentIndex());
    return row.isValid() && row.top() >= 0 && row.bottom() <= viewport()->rect().bottom();
}

void CShellTreeCtrl::onFillTurn()
{
    const bool shownWhole = currentRowShownWhole();
    // One branch's rows a turn: the rows of several would add up.
    if (!m_fills.empty() && stepFill(m_fills.front()))
        m_fills.erase(m_fills.begin());
    if (!m_fills.empty())
        m_fillTurn.start();
    if (!m_followTarget.isEmpty())
        continueFollow();
    else if (shownWhole && !currentRowShownWhole())
        showCurrent();
}

bool CShellTreeCtrl::isFilling(const QStandardItem* item) const
{
    const QModelIndex index = item->index();
    return std::any_of(m_fills.begin(), m_fills.end(), [&](const Fill& f) { return f.index == index; });
}

void CShellTreeCtrl::forgetBranch(QStandardItem* item)
{
    // A branch being read is watched before it is filled.
    const QString path = item->data(kPathRole).toString();
    if (!item->data(kFilledRole).toBool()) {
        if (!path.isEmpty() && m_watcher.directories().contains(path))
            m_watcher.removePath(path);
        return;
    }
    m_watcher.removePath(path);
    for (int i = 0; i < item->rowCount(); ++i)
        forgetBranch(item->child(i));
}

void CShellTreeCtrl::onExpanding(const QModelIndex& index) { InsertChildren(m_model->itemFromIndex(index)); }

QString CShellTreeCtrl::PathOf(const QModelIndex& index) const
{
    return index.isValid() ? index.data(kPathRole).toString() : QString();
}

void CShellTreeCtrl::SetBackground(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colour);
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    viewport()->update();
}

void CShellTreeCtrl::mousePressEvent(QMouseEvent* e)
{
    // A click on the folder already chosen shows it again (its files may
    // have changed); a click on its expand button only opens or closes it.
    const QPoint at = e->position().toPoint();
    const QModelIndex before = currentIndex();
    const bool onChosen = e->button() == Qt::LeftButton && before.isValid() && indexAt(at) == before &&
                          visualRect(before).contains(at);
    m_byMouse = true;
    QTreeView::mousePressEvent(e);
    m_byMouse = false;
    if (onChosen && currentIndex() == before) {
        const QString path = PathOf(before);
        if (platform::FolderExists(path))
            emit folderSelected(path);
    }
}

bool CShellTreeCtrl::viewportEvent(QEvent* e)
{
    if (e->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(e);
    // A folder whose name the pane cuts shows it whole as its tooltip.
    const auto* help = static_cast<QHelpEvent*>(e);
    const QModelIndex index = indexAt(help->pos());
    const QRect name = NameRect(index);
    if (name.isValid() && (name.left() < 0 || name.right() >= viewport()->width()))
        QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

bool CShellTreeCtrl::event(QEvent* e)
{
    // Back from another program: folders may have been made or removed
    // where no watch reaches (inside a branch not yet filled). The window
    // passes its activation on to its children as WindowActivate; a tree
    // that is a window of its own is told by ActivationChange.
    if (e->type() == QEvent::WindowActivate ||
        (e->type() == QEvent::ActivationChange && isWindow() && isActiveWindow()))
        Refresh();
    return QTreeView::event(e);
}

bool CShellTreeCtrl::FollowFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    if (PathOf(currentIndex()) == target) {
        m_followTarget.clear();
        // The user may have scrolled it away, or the pane been hidden.
        showCurrent();
        return true;
    }
    m_followTarget = target;
    return continueFollow();
}

bool CShellTreeCtrl::continueFollow()
{
    const QString target = m_followTarget;
    // The root holding the folder, the deepest when roots nest.
    QStandardItem* item = nullptr;
    QString at;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStandardItem* root = m_model->item(r);
        const QString rootPath = root->data(kPathRole).toString();
        const QString prefix = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
        if ((target == rootPath || target.startsWith(prefix)) && rootPath.size() > at.size()) {
            item = root;
            at = rootPath;
        }
    }
    if (item == nullptr) {
        m_followTarget.clear();
        return false;
    }
    bool waiting = false;
    for (const QString& part : target.mid(at.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!item->data(kFilledRole).toBool()) {
            // Its subfolders are being read: the walk goes on when they come.
            InsertChildren(item);
            waiting = true;
            break;
        }
        const QString childPath = QDir(at).filePath(part);
        QStandardItem* next = nullptr;
        for (int i = 0; i < item->rowCount() && next == nullptr; ++i) {
            if (item->child(i)->data(kPathRole).toString() == childPath)
                next = item->child(i);
        }
        if (next == nullptr) {
            // Not in yet while the branch fills; else hidden: its parent
            // stays current.
            waiting = isFilling(item);
            break;
        }
        expand(item->index());
        item = next;
        at = childPath;
    }
    if (!waiting)
        m_followTarget.clear();
    // The nearest folder shown so far is current meanwhile.
    m_following = true;
    setCurrentIndex(item->index());
    m_following = false;
    showCurrent();
    return at == target;
}

void CShellTreeCtrl::showCurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // The column's width and the bars' ranges as they are about to be: a
    // branch just opened or a pane just shown has not been laid out yet.
    executeDelayedItemsLayout();
    updateGeometries();
    scrollTo(current);
    // The view scrolls by whole columns and puts a column wider than the
    // pane at its start: a deep folder's name can still sit past the right
    // edge. Its icon and text are brought into view, their start when they
    // are wider than the pane.
    const QRect name = NameRect(current);
    const int width = viewport()->width();
    if (name.isEmpty() || width <= 0)
        return;
    int shift = 0;
    if (name.left() < 0 || name.width() > width)
        shift = name.left();
    else if (name.right() >= width)
        shift = name.right() + 1 - width;
    if (shift != 0) {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() + shift);
    }
}

QRect CShellTreeCtrl::NameRect(const QModelIndex& index) const
{
    const QRect cell = visualRect(index);
    if (!cell.isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int wanted = itemDelegateForIndex(index)->sizeHint(option, index).width();
    return QRect(cell.left(), cell.top(), std::min(cell.width(), wanted), cell.height());
}

bool CShellTreeCtrl::currentNameShownWhole() const
{
    const QRect name = NameRect(currentIndex());
    return name.isValid() && name.left() >= 0 && (name.right() < viewport()->width() || name.left() == 0);
}

void CShellTreeCtrl::resizeEvent(QResizeEvent* e)
{
    QTreeView::resizeEvent(e);
    // The pane's last layout (the window shown at start, the side scroll bar
    // a deep name brings in) can leave the current folder's row half under
    // the pane's edge: it is brought back whole. A row scrolled wholly out
    // of view stays where the user put it.
    if (visualRect(currentIndex()).intersects(viewport()->rect()) &&
        (!currentRowShownWhole() || !currentNameShownWhole()))
        showCurrent();
}

void CShellTreeCtrl::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // The current folder, or a folder above it, is going: left alone, the
    // view would pick the row beside it (another folder, shown as if chosen)
    // or nothing at all (the pictures of a folder that is gone staying on
    // screen). The parent of the rows going is what is left of the way to
    // it; it becomes current once they are out.
    QModelIndex at = currentIndex();
    while (at.isValid() && at.parent() != parent)
        at = at.parent();
    if (at.isValid() && parent.isValid() && at.row() >= start && at.row() <= end) {
        m_following = true;
        setCurrentIndex(parent);
        m_following = false;
        m_chooseAfterRemoval = true;
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void CShellTreeCtrl::onRowsRemoved()
{
    if (!m_chooseAfterRemoval)
        return;
    m_chooseAfterRemoval = false;
    m_followTarget.clear();
    const QString path = PathOf(currentIndex());
    if (platform::FolderExists(path))
        emit folderSelected(path);
}

void CShellTreeCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (m_following)
        return; // the tree follows the folder shown; nothing is chosen
    // The user's choice ends a walk to a followed folder still being read.
    m_followTarget.clear();
    const QString path = PathOf(current);
    if (!platform::FolderExists(path))
        return;
    // A branch chosen with the mouse is filled, as opening it would.
    if (m_byMouse)
        InsertChildren(m_model->itemFromIndex(current));
    emit folderSelected(path);
}

} // namespace heatshelf

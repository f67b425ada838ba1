// CShellTreeCtrl: the folder tree (control 190). Two roots, the home
// folder and "/"; folders only (hidden ones left out), each branch filled
// the first time it opens or is chosen with the mouse, with its subfolders
// read off the window's thread (a branch shows their names once read, and
// their buttons as each is checked for subfolders); names in the browser's
// order (NameCollation); the system's folder icons; the background in the theme's
// base shade. A filled branch follows the file system: a watcher on its
// folder adds folders made and drops folders removed while the program
// runs, and the whole tree is brought up to date when its window becomes
// active again. The column is as wide as its longest name: long names get a
// horizontal scroll bar instead of being cut, and the folder the tree follows
// is scrolled sideways until its name shows. A click on the chosen folder
// chooses it again. When the current folder goes (removed, renamed, its card
// pulled out), or a folder above it does, the nearest folder still in the
// tree above it is chosen.
#pragma once

#include "heatshelf/subfolder_reader.h"

#include <QFileSystemWatcher>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <vector>

namespace heatshelf {

class CShellTreeCtrl : public QTreeView {
    Q_OBJECT
public:
    // Item data: the folder's path, and whether its children are in; its
    // name as the file system holds it (platform/file_names.h: the text
    // shows a name that is not UTF-8 read as GBK).
    static constexpr int kPathRole = Qt::UserRole + 1;
    static constexpr int kFilledRole = Qt::UserRole + 2;
    static constexpr int kNameRole = Qt::UserRole + 3;
    // The most rows a branch gets in one turn of the event loop.
    static constexpr int kRowsPerTurn = 200;

    explicit CShellTreeCtrl(QWidget* parent = nullptr);

    // The roots to show (the home folder and "/" unless a test sets them).
    void SetRoots(const QStringList& roots) { m_roots = roots; }
    // Rebuilds the tree; expands the first root and makes it current.
    void FillRoot();
    // Has the subfolders of item's folder read, and inserted once when they
    // come.
    void InsertChildren(QStandardItem* item);
    // Has the filled branches of folder path (every branch when path is
    // empty) read again and brought in line with the file system when read:
    // subfolders made since are inserted in order, removed ones dropped, and
    // each unfilled subfolder's button follows whether it has subfolders.
    // Branches already there keep their items, expansion and selection.
    void Refresh(const QString& path = {});
    // Folders asked for are still being read, or branches still being
    // filled with what was read.
    bool IsReading() const { return m_reader.Pending() > 0 || !m_fills.empty(); }
    // The folders whose changes are watched (the filled branches).
    QStringList WatchedFolders() const { return m_watcher.directories(); }
    // Makes folder path the tree's current folder without choosing it (no
    // folderSelected): the branches down to it are filled and opened and it
    // is scrolled into view. A folder the tree does not show (hidden, or
    // outside the roots) leaves its nearest shown ancestor current. While
    // branches on the way are read, the nearest folder shown so far is
    // current and the walk goes on as they come (a folder the user chooses
    // meanwhile ends it). True when path itself is current now.
    bool FollowFolder(const QString& path);
    // The folder path of an index; empty for none.
    QString PathOf(const QModelIndex& index) const;
    // Where a folder's icon and name stand in the viewport.
    QRect NameRect(const QModelIndex& index) const;
    QStandardItemModel* Model() const { return m_model; }
    void SetBackground(const QColor& colour);

signals:
    // A folder of the file system was chosen.
    void folderSelected(const QString& path);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // Rows are gone: a folder made current in their place is chosen.
    void onRowsRemoved();
    // Scrolls the current folder's row and its whole name (its start when
    // the name is wider than the pane) into view.
    void showCurrent();
    // Whether the current folder's row lies wholly inside the pane's height.
    bool currentRowShownWhole() const;
    // Whether the current folder's name can be read whole (or from its
    // start, when it is wider than the pane).
    bool currentNameShownWhole() const;
    QStandardItem* makeItem(const QString& path, const QString& name, const QIcon& icon, bool hasSubfolders) const;
    void onExpanding(const QModelIndex& index);
    // A folder's subfolders have been read: the branches showing it are
    // filled or brought up to date, and a followed folder's walk goes on.
    void onRead(const QString& path, const heatshelf::SubfolderList& list);
    // Brings item's children in line with list: those gone are dropped at
    // once, the others go in (or get their buttons) kRowsPerTurn at a time
    // on the turns of the event loop that follow, one branch's rows a turn.
    // An unfilled item is filled so, its placeholder leaving with the first
    // rows.
    void bringInLine(QStandardItem* item, const QString& path, const heatshelf::SubfolderList& list);
    // A branch whose rows are going in.
    struct Fill {
        QPersistentModelIndex index;
        QString path;
        QList<Subfolder> folders;
        qsizetype done = 0; // rows 0 .. done - 1 are in line
    };
    // Takes the next rows of a fill; true when it is complete.
    bool stepFill(Fill& fill);
    // A turn's rows: the next of the first branch under way.
    void onFillTurn();
    bool isFilling(const QStandardItem* item) const;
    // Calls visit for the items from the roots down, and for the children
    // of each filled one for which it returns true.
    void visitFilled(const std::function<bool(QStandardItem*)>& visit) const;
    // The items of folder path (under either root).
    std::vector<QStandardItem*> itemsFor(const QString& path) const;
    bool continueFollow();
    // Stops watching a branch gone from the tree (and those under it).
    void forgetBranch(QStandardItem* item);
    // Follows folder path's changes (once however often asked).
    void watch(const QString& path);

    QStandardItemModel* m_model = nullptr;
    QStringList m_roots;
    bool m_byMouse = false;
    bool m_following = false;          // FollowFolder is moving the current item
    bool m_chooseAfterRemoval = false; // the current folder's row is being removed
    QFileSystemWatcher m_watcher;
    QString m_followTarget; // the folder FollowFolder goes on to once read
    std::vector<Fill> m_fills;
    QTimer m_fillTurn;
    SubfolderReader m_reader;
};

} // namespace heatshelf

// ThumbnailGrid: the image view's thumbnail grid. It finds the files of the
// shown folder that open (FolderScan, off the window's thread), lays them
// out in cells of 100 x 70 in name order, gets their pictures from its
// ThumbnailCache or its ThumbnailWorker (the visible cells first), keeps the
// selection, the place in the grid and the frame's vertical bar, follows
// the folder as it changes, renames a cell's file and paints itself. The
// view it sits in (CHeatshelfView) passes it its mouse, wheel, tooltip and
// resize events while the grid is shown and tells it when to start and stop.
#pragma once

#include "view_state.h"

#include "heatshelf/file_rename.h"
#include "heatshelf/folder_change_watch.h"
#include "heatshelf/folder_scan.h"
#include "heatshelf/thumbnail_cache.h"
#include "heatshelf/thumbnail_worker.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QStaticText>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QHelpEvent;
class QPainter;
class QWheelEvent;

namespace heatshelf {

class CFolderView;
class ImageStepper;
class ImageViewCore;
class OpenTest;
class PaletteTable;
class Theme;

class ThumbnailGrid : public QObject {
    Q_OBJECT
public:
    // Thumbnails' pictures: the grid cell less its frame and name.
    static constexpr QSize kThumbPicture{64, 48};

    // The grid paints into view and scrolls with its frame's vertical bar;
    // its current file is the one of the core stepper shows. relayout lays
    // the frame's right pane out at once (the bar appearing or going).
    ThumbnailGrid(CFolderView& view, const Theme& theme, const PaletteTable& palettes, const QString& programFolder,
                  ImageStepper& stepper, OpenTest& openTest, std::function<void()> relayout);
    ~ThumbnailGrid() override;

    // ---- the view's mode ----
    // The grid is shown (between Activate and Stop).
    bool IsActive() const { return m_active; }
    void Activate() { m_active = true; }
    // The files are found off this thread: the grid starts empty and shows
    // them as their open tests end, in name order, each with the picture
    // kept from an earlier visit or one the worker renders.
    void Start();
    // Leaves the grid: its files and pictures under way are given up.
    void Stop();
    // Leaves the grid, remembering the file heading its top row for the
    // way back.
    void Leave();
    // Forgets where the grid was left (a new folder, a file opened).
    void ForgetPlace();
    // Back from the single image: the file shown there (name, its place
    // among the files that open, -1 while it is being found) is selected
    // once found, the grid where the user left it; until then no cell is.
    void ComeBackTo(const QString& name, int index);
    // The file (its name) the grid selects once its scan finds it: the
    // file shown before the grid (or a selection kept); empty when none
    // waits.
    const QString& WaitingToSelect() const { return m_selectName; }
    // The cell selected when the grid is next made (before its files are
    // found).
    void SetSelectedIndex(int index) { m_nThumbSelected = index; }
    // A grid made anew: no selection.
    void ClearSelection();
    // A grid made again keeps its selection: the selected file is selected
    // again once found.
    void KeepSelection();
    // Drops the cell of a file that no longer opens (name in the grid's
    // folder); the grid and the current file follow.
    void RemoveFile(const QString& name);

    // ---- events of the view while the grid is shown ----
    void Paint(QPainter& p);
    void Resized(QSize oldSize);
    // The frame's bar was moved (the view's IImageViewState::Scroll).
    void Scrolled();
    // The window is active again: its folder may have changed where no
    // watch reaches (a network share).
    void WindowActivated();
    // A cut name shows whole over its cell; false when the event is not
    // the grid's.
    bool ToolTip(QHelpEvent* help);
    // The wheel scrolls the grid a row per notch through the frame's bar;
    // false when the grid has no bar to scroll.
    bool Wheel(QWheelEvent* e);
    // The cell under a point of the view (a double click takes a smaller
    // area), or -1.
    int CellAt(QPoint p, bool doubleClick) const;
    // A left click on a cell.
    void Select(int index) { selectThumb(index); }
    // A right click on a cell: selected, and the cell the context menu's
    // commands act on.
    void ContextClicked(int index);

    // ---- rename ----
    // Command 32775: the rename dialog for the thumbnail last right-clicked;
    // a refused name is said and the dialog stays open.
    void OnRename();
    // Renames thumbnail index to a plain new name of the same folder. A file
    // that no longer opens under its new name (an extension the browser
    // does not show) leaves the grid; the current file moves to the cell
    // that takes its place.
    RenameOutcome RenameThumbnail(int index, const QString& newName);
    // The question asked before a camera file gets an extension the browser
    // does not show (naming the consequence); empty when none is asked.
    static QString ExtensionChangeQuestion(const QString& oldName, const QString& newName);
    // Why a rename to newName was refused, for the user.
    static QString RenameRefusal(RenameOutcome outcome, const QString& newName);
    // The rename dialog; tests replace it. It offers names to tryName, which
    // renames or says why not (empty when the name was taken), until one is
    // taken (true) or the user cancels (false).
    using TryName = std::function<QString(const QString& name)>;
    std::function<bool(const QString& oldName, const TryName& tryName)> askNewName;
    // Told of every file renamed (old and new path), when set.
    std::function<void(const QString& from, const QString& to)> renamed;

    // ---- state, for tests ----
    ThumbnailWorker& Worker() { return *m_worker; }
    ThumbnailCache& ThumbCache() { return m_thumbCache; }
    // The grid's files are still being found (listed and open-tested off
    // this thread); they appear as their tests end.
    bool IsListing() const { return m_listing; }

    struct GridThumb {
        QString name;
        FileStamp stamp; // the file as it was found
        enum State { Pending, Ready, Failed } state = Pending;
        // What painting keeps between paints: the grid repaints whole at
        // every scroll step while it fills.
        QImage picture;    // scaled to the cell, decoded once; null until it arrives
        QStaticText label; // the name as shown, laid out once
    };
    const std::vector<GridThumb>& Thumbs() const { return m_thumbs; }
    int SelectedThumb() const { return m_nThumbSelected; }
    int ThumbMenuItem() const { return m_nThumbMenuItem; }
    // The grid's first shown row (the frame's vertical bar), and the
    // index of the first cell it shows.
    int GridTopRow() const;
    int FirstShownThumb() const;
    // The grid cell of a thumbnail in view coordinates, shrunk by its
    // one-pixel gap.
    QRect ThumbCellRect(int index) const;
    // The selection frame's and the name's rectangles of a thumbnail, in
    // view coordinates.
    QRect ThumbFrameQRect(int index) const;
    QRect ThumbNameQRect(int index) const;
    // The name a thumbnail's cell shows (shortened, and cut to the cell),
    // and its tooltip: the whole name when the cell shows less, else empty.
    QString ThumbLabelText(int index) const;
    QString ThumbToolTip(int index) const;
    // The font of the grid's names: the scale's, smaller where the line of
    // a name holding Latin descenders and Chinese characters (the full
    // height of both faces) would be taller than the name's band.
    QFont ThumbNameFont() const;

signals:
    // Every file of the grid's folder has been found.
    void gridListed();
    // Every file of the grid's folder has been found and every thumbnail
    // has its picture (or has failed).
    void thumbnailsDone();

private:
    ImageViewCore& core();
    const ImageViewCore& core() const;
    QString folderPath(const QString& name) const;
    void clearThumbs();
    void onThumbRendered(int batch, const QString& path, const QByteArray& dib, const QImage& picture);
    void onFilesFound(int batch, const QList<ScannedFile>& files, bool finished);
    // The grid's folder has changed (or the window is active again): its
    // files are found again and the grid brought in line with them.
    void recheckGrid();
    // Brings the grid in line with the files of its folder that open, in
    // order: cells of files gone leave, new files' cells go in, a changed
    // file's picture is made again; the selection stays on its file (or the
    // cell taking its place).
    void bringGridInLine(const QList<ScannedFile>& files);
    // Scrolls the grid the least that shows the cell whole.
    void scrollToThumb(int index);
    void updateGridBar();
    // Scrolls the grid to row as far as its rows reach: whether it got there.
    bool setGridTopRow(int row);
    // The file heading the top row: the anchor while the grid stands at
    // its row, else the first file shown.
    int gridAnchor() const;
    // The rows the view shows whole (at least one).
    int pageRows() const;
    void prioritiseVisible();
    void selectThumb(int index);
    // Drops a thumbnail whose file no longer opens (renamed away, gone):
    // the grid and the current file follow.
    void removeThumb(int index);

    CFolderView& m_view;
    const Theme& m_theme;
    ImageStepper& m_stepper;
    OpenTest& m_openTest;
    std::function<void()> m_relayout;

    bool m_active = false;
    std::unique_ptr<FolderScan> m_scan;
    int m_scanBatch = 0;
    bool m_listing = false;
    ThumbnailCache m_thumbCache;
    QString m_selectName; // the file to select once the grid has found it
    std::unique_ptr<ThumbnailWorker> m_worker;
    int m_thumbBatch = 0;
    std::vector<GridThumb> m_thumbs;
    mutable QFont m_thumbNameFont; // ThumbNameFont, as worked out at this resolution
    mutable int m_thumbNameFontDpi = 0;
    QHash<QString, int> m_thumbIndex; // name -> index in m_thumbs
    int m_thumbsPending = 0;          // thumbnails still Pending
    int m_nThumbSelected = 0;
    int m_wheelRemainder = 0; // wheel movement short of a notch
    int m_nThumbMenuItem = -1;
    // The grid's first file shown when the single image was entered (-1:
    // none), and the file to bring back to the grid's top row once enough
    // files are found: a place that holds when the columns change.
    int m_gridFirstLeft = -1;
    int m_gridFirstWanted = -1;
    // The file that heads the grid's top row, as the user or the grid last
    // put it (-1: none yet): when the columns change with the width, its
    // row becomes the top row again, so a passing width (the grid's bar not
    // shown yet) does not lose the place.
    int m_gridAnchor = -1;
    QRect m_rcThumbSelection;

    // The grid follows its folder: a watch on it (files made, removed,
    // renamed, and written: a file copied in slowly shows once its copy is
    // done), and a check when the window becomes active again (a share the
    // watch does not reach).
    FolderChangeWatch m_gridWatch;
    QTimer m_gridRecheck;
    bool m_rechecking = false;         // the scan under way finds the grid's files again
    QList<ScannedFile> m_recheckFiles; // what it has found so far
};

} // namespace heatshelf

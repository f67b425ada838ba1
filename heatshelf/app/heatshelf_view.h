// CHeatshelfView: the browser's right pane (form 130). It shows the infrared
// files of the current folder one at a time (the picture with its stored
// marks, colour bar and scale, the visible photo, the palette combo 32773,
// the level slider 1002, the category list 1054 and the result list 1005)
// or as a grid of thumbnails. The frame drives it through IImageViewState;
// the headless work (walk, render, level, voice note) is ImageViewCore's,
// the thumbnails' pictures are ThumbnailWorker's.
#pragma once

#include "folder_view.h"
#include "main_frame.h"
#include "view_state.h"

#include "heatshelf/folder_scan.h"
#include "heatshelf/file_rename.h"
#include "heatshelf/image_stepper.h"
#include "heatshelf/image_view_core.h"
#include "heatshelf/thumbnail_cache.h"
#include "heatshelf/thumbnail_worker.h"
#include "heatshelf/view_geometry.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QPixmap>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CFlatComboBox;
class QMenu;

namespace heatshelf {

class CHeaderCtrlCl;
class CRangeSlider;
class CScrollListCtrl;
class CSkinListCtrl;
class PaletteTable;
class Theme;

class CHeatshelfView : public CFolderView, public IImageViewState {
    Q_OBJECT
public:
    // Control ids of the form.
    static constexpr int kLevelSlider = 1002;
    static constexpr int kResultList = 1005;
    static constexpr int kCategoryList = 1054;
    static constexpr int kNoCategory = 5;
    // The level slider: its top below the picture's bottom, its height.
    static constexpr int kSliderTop = 45;
    static constexpr int kSliderHeight = 30;
    // Thumbnails' pictures: the grid cell less its frame and name.
    static constexpr QSize kThumbPicture{64, 48};
    // The palette combo: right of the picture by this much, and its width.
    static constexpr int kComboGap = 6;
    static constexpr int kComboWidth = 90;

    CHeatshelfView(const Theme& theme, const PaletteTable& palettes, const QString& programFolder,
                   QWidget* parent = nullptr);
    ~CHeatshelfView() override;

    // The image view of the running application (its theme, palettes and
    // program folder), for StartupOptions::makeView.
    static CMainFrame::ViewFactory Factory();

    // ---- what the frame asks and tells ----
    CFolderView* View() override { return this; }
    int DisplayBits() const override { return m_displayBits; }
    void SetDisplayBits(int bits) override { m_displayBits = bits; }
    QString CurrentFileName() const override { return core().currentFile(); }
    // The file the next step starts from (it gives up a step under way).
    void SetCurrentFileName(const QString& name) override;
    bool NoFile() const override { return m_bNoFile; }
    bool IsFirst() const override { return m_bAtFirst; }
    bool IsLast() const override { return m_bAtLast; }
    bool Invert() const override { return m_bInvert; }
    void SetInvert(bool on) override { m_bInvert = on; }
    bool ShowMeasureObjects() const override { return m_bShowObjects; }
    void SetShowMeasureObjects(bool on) override { m_bShowObjects = on; }
    bool HasSoundNote() const override;
    bool SoundButton() const override { return m_bSoundChecked; }
    // Message 2024.
    void Step(int what, bool force) override;
    // Message 2029 (posted by the frame).
    void PlayVoiceNote() override { OnPlayVoice(); }
    // File > Open, a recent file: the file is checked, opened and rendered
    // off this thread; the view goes on showing what it shows until then.
    void OpenFile(const QString& path, std::function<void(platform::OpenRefusal)> answered) override;
    void Scroll(bool vertical, int code, int position) override;
    void ApplyTheme() override;

    void SetCurrentFile(const QString& path) { SetCurrentFileName(path); }
    // A step of the single image is under way or waiting (its folder read,
    // its files tested, its file opened off this thread).
    bool IsStepping() const { return m_stepper->IsBusy(); }
    // Message 2025: which 1 the low end, 2 the high end. Nothing happens
    // without a picture.
    void OnLevelSpan(int which, float temperature);
    // Message 2029: the current file's voice note is read off this thread
    // (the selected cell's file opened first in the grid) and played;
    // voiceNotePlayed gives the answer.
    void OnPlayVoice();
    // Rebuild the result list for the selected category.
    void OnCategoryClick();
    void OnCategoryDblClk() { OnCategoryClick(); }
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

    // ---- state, for the frame's timers and for tests ----
    bool IsThumbnails() const { return m_bThumbnails; }
    int CurrentIndex() const { return core().walk().index; }
    int Category() const { return m_nCategory; }
    int Palette() const { return m_nPalette; }
    // The core shown (a step under way works on another).
    ImageViewCore& Core() { return core(); }
    const ImageViewCore& Core() const { return core(); }
    ThumbnailWorker& Worker() { return *m_worker; }
    // The grid's files are still being found (listed and open-tested off
    // this thread); they appear as their tests end.
    bool IsListing() const { return m_listing; }
    ThumbnailCache& ThumbCache() { return m_thumbCache; }
    CFlatComboBox* PaletteCombo() const { return m_cboPalette; }
    CScrollListCtrl* ResultList() const { return m_lstResults; }
    CSkinListCtrl* CategoryList() const { return m_lstCategories; }
    CRangeSlider* LevelSlider() const { return m_sldLevel; }
    CHeaderCtrlCl* ResultHeader() const { return m_hdrResults; }
    // Where the picture goes in the present client area.
    std::optional<Rect> PictureRectangle() const;
    // The temperature scale under the colour bar as it is drawn; none
    // without a picture or temperatures.
    std::optional<Scale> ShownScale() const;
    // The font an end label of the scale is drawn in: the scale's, smaller
    // when the label is wider than its room.
    static QFont ScaleLabelFont(const ScaleLabel& label);
    // Where the photo goes beside the picture: 180 x 144 from 80 pixels
    // right of it, its bottom on the picture's, scaled down (the same shape)
    // to end inside the view; none when there is no room.
    std::optional<QRect> PhotoRectangle() const;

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
    // The scale's unit text.
    static QString UnitText();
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
    // Message 2029's result: the player's answer for the note just read
    // (1 playing); 0 when there is no note (or no current file), -1 when
    // the file does not open.
    void voiceNotePlayed(int result);

protected:
    // Tooltips: a cut name shows whole over its cell.
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The wheel scrolls the grid a row per notch through the frame's bar.
    void wheelEvent(QWheelEvent* e) override;

private:
    // The tags of the steps that open a grid cell's file, a file chosen to
    // be opened, and of a voice note read.
    static constexpr int kOpenCellTag = 1;
    static constexpr int kOpenFileTag = 2;
    static constexpr int kVoiceNoteTag = 3;
    ImageViewCore& core() { return m_stepper->shown(); }
    const ImageViewCore& core() const { return m_stepper->shown(); }
    void OnInitialUpdate();
    // A step of the single image has ended: the new core is shown (or a
    // cell's file was refused).
    void onStepped(const StepAnswer& answer);
    // The voice note asked for is read: played, and the answer given.
    void playVoiceNote(const StepAnswer& answer);
    void RenderCurrent();
    void renderThumbnails();
    void showControls(bool show);
    void fillCategoryList();
    void layoutLists();
    void startTimer1() { m_timer1.start(); }
    void startTimer2() { m_timer2.start(); }
    void clearThumbs();
    // Previous, next and no file from the shown core's walk.
    void takeWalkFlags();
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
    // Leaves the grid: its files and pictures under way are given up.
    void stopGrid();
    // Scrolls the grid the least that shows the cell whole.
    void scrollToThumb(int index);
    void updateGridBar();
    // Scrolls the grid to row as far as its rows reach: whether it got there.
    bool setGridTopRow(int row);
    // The file heading the top row: the anchor while the grid stands at
    // its row, else the first file shown.
    int gridAnchor() const;
    void prioritiseVisible();
    void selectThumb(int index);
    // Drops a thumbnail whose file no longer opens (renamed away, gone):
    // the grid and the current file follow.
    void removeThumb(int index);
    QString folderPath(const QString& name) const;
    // The main frame the view sits in; null outside one.
    CMainFrame* mainFrame() const;

    void paintSingle(QPainter& p);
    void paintThumbnails(QPainter& p);
    // The picture with its board and stored marks, the size of rect.
    QImage composePicture(const Rect& picture) const;
    // The colour bar's colour at column x.
    QColor barColour(int x, const Rect& bar) const;
    // A flat picture's colour: the bar's at its temperature; none for any
    // other picture.
    std::optional<QColor> flatPictureColour(const Rect& picture) const;
    void drawScale(QPainter& p, const Rect& picture);
    void placeControls(const Rect& picture);

    const Theme& m_theme;
    const PaletteTable& m_palettes;

    CFlatComboBox* m_cboPalette = nullptr;
    CScrollListCtrl* m_lstResults = nullptr;
    CSkinListCtrl* m_lstCategories = nullptr;
    CRangeSlider* m_sldLevel = nullptr;
    CHeaderCtrlCl* m_hdrResults = nullptr;

    bool m_bAtLast = true;
    bool m_bAtFirst = true;
    bool m_bNoFile = true;
    bool m_bInvert = false;
    bool m_bThumbnails = false;
    bool m_bSoundChecked = false;
    bool m_bShowObjects = true;
    int m_nCategory = kNoCategory;
    bool m_bRelayout = true;
    bool m_bPaletteChosen = false;
    int m_nPalette = -1;
    int m_displayBits = 0;

    // Whether a file has open (answers shared by the steps and the grid's
    // scan): declared before them, it outlives them.
    std::shared_ptr<OpenTest> m_openTest;
    std::unique_ptr<ImageStepper> m_stepper;
    // The next step starts from the file set by SetCurrentFileName.
    bool m_fileGiven = false;
    // Who asked for the file being opened (OpenFile).
    std::function<void(platform::OpenRefusal)> m_openAnswered;
    std::unique_ptr<FolderScan> m_scan;
    int m_scanBatch = 0;
    bool m_listing = false;
    ThumbnailCache m_thumbCache;
    QString m_selectName; // the file to select once the grid has found it
    QByteArray m_photoDib;  // the current photo as a packed bitmap
    std::unique_ptr<ThumbnailWorker> m_worker;
    int m_thumbBatch = 0;
    std::vector<GridThumb> m_thumbs;
    mutable QFont m_thumbNameFont; // ThumbNameFont, as worked out at this resolution
    mutable int m_thumbNameFontDpi = 0;
    QHash<QString, int> m_thumbIndex;  // name -> index in m_thumbs
    int m_thumbsPending = 0;            // thumbnails still Pending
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

    QTimer m_timer1;  // repaint
    QTimer m_timer2;  // the frame re-lays its right pane out
    // The grid follows its folder: a watch on it, and a check when the
    // window becomes active again (a share the watch does not reach).
    QFileSystemWatcher m_gridWatch;
    QTimer m_gridRecheck;
    bool m_rechecking = false;       // the scan under way finds the grid's files again
    QList<ScannedFile> m_recheckFiles; // what it has found so far
    QMenu* m_menu = nullptr;
};

} // namespace heatshelf

// CHeatshelfView: the browser's right pane (form 130). It shows the infrared
// files of the current folder one at a time (the picture with its stored
// marks, colour bar and scale, the visible photo, the palette combo 32773,
// the level slider 1002, the category list 1054 and the result list 1005)
// or as a grid of thumbnails (ThumbnailGrid). The frame drives it through
// IImageViewState; the headless work (walk, render, level, voice note) is
// ImageViewCore's.
#pragma once

#include "folder_view.h"
#include "main_frame.h"
#include "thumbnail_grid.h"
#include "view_state.h"

#include "heatshelf/folder_change_watch.h"
#include "heatshelf/image_stepper.h"
#include "heatshelf/image_view_core.h"
#include "heatshelf/view_geometry.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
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
    void SetRenameListener(std::function<void(const QString& from, const QString& to)> listener) override;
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

    // ---- state, for the frame's timers and for tests ----
    bool IsThumbnails() const { return m_grid->IsActive(); }
    // The thumbnail grid (shown while IsThumbnails).
    ThumbnailGrid& Grid() { return *m_grid; }
    const ThumbnailGrid& Grid() const { return *m_grid; }
    int CurrentIndex() const { return core().walk().index; }
    int Category() const { return m_nCategory; }
    int Palette() const { return m_nPalette; }
    // The core shown (a step under way works on another).
    ImageViewCore& Core() { return core(); }
    const ImageViewCore& Core() const { return core(); }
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
    // The scale's unit text.
    static QString UnitText();

signals:
    // Message 2029's result: the player's answer for the note just read
    // (1 playing); 0 when there is no note (or no current file), -1 when
    // the file does not open.
    void voiceNotePlayed(int result);

protected:
    // Tooltips and activation: the grid's.
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The wheel scrolls the grid.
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
    // The single image follows its folder: it is watched while shown.
    void watchShownFolder();
    // The shown folder changed (or the window is active again): the file
    // shown finds its place anew, is shown again when written over, or
    // gives way to the file in its place when gone.
    void followFolderChange();
    // The voice note asked for is read: played, and the answer given.
    void playVoiceNote(const StepAnswer& answer);
    void RenderCurrent();
    // The grid made for the shown folder (its controls hidden).
    void renderThumbnails();
    void showControls(bool show);
    void layoutLists();
    void startTimer1() { m_timer1.start(); }
    void startTimer2() { m_timer2.start(); }
    // Previous, next and no file from the shown core's walk.
    void takeWalkFlags();
    QString folderPath(const QString& name) const;
    // The main frame the view sits in; null outside one.
    CMainFrame* mainFrame() const;

    void paintSingle(QPainter& p);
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
    QImage m_photoPicture; // the current photo, opaque, as it is drawn
    std::unique_ptr<ThumbnailGrid> m_grid;

    // The single image's folder; the grid watches its own.
    FolderChangeWatch m_folderWatch;
    QTimer m_folderRecheck; // a burst of changes is looked at once
    QTimer m_timer1;  // repaint
    QTimer m_timer2;  // the frame re-lays its right pane out
    QMenu* m_menu = nullptr;
};

} // namespace heatshelf

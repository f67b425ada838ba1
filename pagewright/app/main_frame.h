// CMainFrame: the report designer's top-level window. It holds the MDI area
// with the report frames, the seven toolbars and the status bar, keeps the
// page and file combos in step with the active report, saves and restores
// the toolbar layout, and routes every command by its numeric id: to the
// active report frame (its view, then its document, then the frame), then
// to itself, then to the application.
#pragma once

#include "skin/cmd_target.h"
#include "skin/icon_menu.h"

namespace skin {
class CaptionBar;
}
class CChildButtons;
class CMdiWindowList;

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <vector>

class CDI_RptApp;
class CColorStatusBar;
class CSplitFrame;
class CTextFormatBar;
class CToolBarEx;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    explicit CMainFrame(CDI_RptApp& app);
    ~CMainFrame() override;

    // Creates the bars, status bar, menus and MDI area; false when the
    // status bar cannot be made.
    bool LoadFrame(int resourceId);

    // The action of a command (shared by menus and toolbars), made on first
    // use; its data is the command id.
    QAction* GetCommandAction(int id);
    // The same, named as a menu item names it (text, "\t", accelerator)
    // when no menu has named it before.
    QAction* GetMenuAction(int id, const QString& text);
    // Runs a command as a menu or button would.
    void ExecuteCommand(int id);
    // Runs every update handler: enables, checks and pane texts.
    void UpdateCommandUI();
    bool RouteCmdMsg(int id, CmdMode mode, CCmdUI* ui);
    bool OnCmdMsg(int id, CmdMode mode, CCmdUI* ui) override;

    // Bars by control id (59392, 32819, 32822, 34006, 210, 34034, 32837).
    CToolBarEx* GetControlBar(int id) const;
    std::vector<CToolBarEx*> GetToolBars() const { return m_bars; }
    CColorStatusBar* GetStatusBar() const { return m_statusBar; }
    QMdiArea* GetMdiClient() const { return m_mdi; }
    // The open reports' part of the Window menu.
    CMdiWindowList* GetWindowList() const { return m_windowList; }

    // Report frames: AddChildFrame attaches the frame to the MDI area and
    // shows it maximised in front; the open of a large report does the two
    // in turns of their own. commandsLater leaves the commands' states as
    // they are, for a later UpdateCommandUI in a turn of its own.
    void AddChildFrame(CSplitFrame* frame);
    void AttachChildFrame(CSplitFrame* frame);
    void ShowChildFrame(CSplitFrame* frame, bool commandsLater = false);
    // The report in front: the active report frame unless it is minimised
    // (a minimised report is a caption the commands do not reach).
    CSplitFrame* MDIGetActive() const;
    // Brings an open report to the front as the user left it: a minimised
    // one comes back as it was before (maximised when it was).
    void BringChildForward(CSplitFrame* frame);
    // The report closing leaves the front to the report most recently in
    // front that is still shown; minimised reports stay minimised, and with
    // none shown no report is in front. OnChildClosed follows the close.
    void OnChildClosing(CSplitFrame* frame);
    void OnChildClosed();

    // Page combo of the page bar and file combo of the play bar.
    QComboBox* GetPageCombo() const;
    QComboBox* GetFileCombo() const;
    void FillPageCombo(int n);
    void SelectPageCombo(int i);
    // The page list of the report in front (emptied by the update handler
    // once no report is).
    void FillPageTitles();
    // The object whose files the play bar's list shows (null: the list is
    // empty); the report in front refills the list when its own selected
    // image is another.
    const void* GetFileComboOwner() const { return m_fileComboOwner; }
    void SetFileComboOwner(const void* owner) { m_fileComboOwner = owner; }
    // The list was refilled by someone (an image selected in any report):
    // whose files it shows is not known, the report in front fills it anew.
    void ForgetFileComboOwner() { m_fileComboOwner = this; }
    int GetCurrentPage() const { return m_currentPage; }

    // Menu images from the toolbars: shared, the report menu's pop-ups (the
    // menu bar shows them while a report is open), else the frame's menu.
    bool LoadMenuImages(QWidget* menu, bool shared);
    void SetCaptionActive(bool active) { m_captionActive = active; }
    bool IsCaptionActive() const { return m_captionActive; }

    // COLORREF of colour button 32981 or 32982 (or 114), -1 when none.
    long GetColorButton(int id) const;
    CTextFormatBar* GetFormatBar() const { return m_formatBar; }

    // The skin colours again (colour style commands).
    void ApplySkin();

    // The skinned caption, and a maximised report's buttons in the menu bar.
    skin::CaptionBar* GetCaption() const { return m_caption; }
    CChildButtons* GetChildButtons() const { return m_childButtons; }
    // Shows the report's buttons while the active report is maximised.
    void UpdateChildButtons();
    // The caption names the program, and while the report in front fills
    // the area, that report too: "program - [report]".
    void UpdateFrameTitle();

    // Toolbar layout in the settings section name ("ControlBarStates").
    void SaveBarState(const QString& section);
    void LoadBarState(const QString& section);
    // Shows the frame maximised, laid out once: at the size of the screen's
    // work area before it shows, not first at its own size. Restored, it
    // takes its own size as a frame first shown unmaximised does.
    void ShowMaximizedAtStart();

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    // Before a key is matched with the shortcuts, the commands' states are
    // brought up to date: a key acts on the report and selection as they
    // are now, not as the last idle update saw them.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    // Files dropped anywhere on the window open as File > Open opens them
    // (main_frame_drop.cpp), each in its own window, once the drop is over.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void createBars();
    void buildMenus();
    void showMenus(bool shared);
    void onChildActivated(QMdiSubWindow* window);
    // A report minimised hands the front to the next shown report (none
    // left: no report is active); one restored comes to the front.
    void onChildStateChanged(CSplitFrame* frame, Qt::WindowStates before, Qt::WindowStates now);
    // A report restored from maximised, and every other restored report
    // the user has not placed, take a new window's place in the area.
    void placeRestoredChildren();
    // The front goes from frame (closing or minimised) to the report most
    // recently in front that is still shown, maximised when frame was.
    // false when no report is shown (none is in front then).
    bool passFront(CSplitFrame* frame, bool wasMaximised);
    // The next (or previous) shown report in the order they were opened
    // comes to the front, maximised when the one in front was; minimised
    // reports are passed by.
    void cycleReports(bool backwards);
    // Whether the report menus stay: some report is open, even minimised.
    bool hasReports() const;
    void toggleBar(int id);
    void onUpdatePageCombo(CCmdUI& ui);
    // The recent-file entries 2 to 4 of a File menu, after the first.
    void addRecentFileEntries(QMenu* menu);
    void onUpdateRecentFile(CCmdUI& ui);
    void onCaptionButton(int button);
    void onChildButton(int button);
    void repaintCaption();

    CDI_RptApp& m_app;
    QString m_programTitle;
    int m_currentPage = 0;
    const void* m_fileComboOwner = nullptr;
    bool m_captionActive = false;
    // Sized to the work area before it was shown maximised.
    bool m_ownSizeOnRestore = false;
    QMdiArea* m_mdi = nullptr;
    CColorStatusBar* m_statusBar = nullptr;
    std::vector<CToolBarEx*> m_bars;
    CTextFormatBar* m_formatBar = nullptr;
    QHash<int, QAction*> m_actions;
    std::vector<QMenu*> m_frameMenus;  // resource 1: no report open
    std::vector<QMenu*> m_sharedMenus; // resource 2: with a report
    bool m_sharedShown = false;
    CIconMenu m_sharedIconMenu;
    CIconMenu m_frameIconMenu;
    QTimer* m_idleTimer = nullptr;
    // Set while a report frame shows whose commands are updated afterwards.
    bool m_commandsLater = false;
    // A report closing with no other shown: the area activates the next
    // report without maximising it, and OnChildClosed takes the front back.
    bool m_frontless = false;
    skin::CaptionBar* m_caption = nullptr;
    CChildButtons* m_childButtons = nullptr;
    CMdiWindowList* m_windowList = nullptr;
};

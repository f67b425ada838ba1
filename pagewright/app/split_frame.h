// CSplitFrame: the child frame of one open report. It is always maximised
// in the main frame's MDI area, carries its own two scroll bars beside the
// view and forwards their scrolling to the view, routes commands to the
// view and its document, and tells the main frame about its pages when it
// gets the focus.
#pragma once

#include "skin/cmd_target.h"
#include "frame_view.h"
#include "skin/my_splitter.h"

#include <QMdiSubWindow>
#include <QPointer>

class CMainFrame;
class CSkinScrollBar;
class CSkinScrollCorner;
namespace skin {
class CaptionBar;
}
class QWidget;

class CSplitFrame : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    // Takes ownership of the view.
    explicit CSplitFrame(CFrameView* view, QWidget* parent = nullptr);

    CFrameView* GetActiveView() const { return m_view; }

    // 0 the horizontal bar (id 59904), 1 the vertical bar (59905), else null.
    CSkinScrollBar* GetScrollBar(int which) const;
    void ShowScrollBars(bool show);
    // Sets a bar the way the view measures it: range min..max with a page
    // of page units (a bar is enabled, and shown, only while max - min + 1
    // exceeds the page).
    void SetScrollInfo(int which, int min, int max, int page, int pos);
    bool IsScrollBarEnabled(int which) const;

    // Activation: a frame that is not maximised is maximised.
    void ActivateFrame();

    // Offers the report's unsaved work for saving, as closing the frame
    // does; false when the user cancelled. Answered, the frame's next close
    // does not ask again (the program's exit asks every report first).
    bool AskToClose();
    // The frame stays open after all: its next close asks again.
    void ForgetCloseAnswer() { m_closeAnswered = false; }

    bool OnCmdMsg(int id, CmdMode mode, CCmdUI* ui) override;

    // The main frame's caption follows this one.
    bool IsCaptionActive() const { return m_captionActive; }
    // The frame's own caption, shown while it is not maximised.
    skin::CaptionBar* GetCaption() const { return m_caption; }

    // Whether the user has given the restored frame a place of its own
    // (moved or resized it, or arranged the reports) since it was last put
    // at a restored window's place.
    bool HasOwnPlace() const { return m_ownPlace; }
    // Puts the restored frame at place, a place of the program's.
    void SetRestoredPlace(const QRect& place);

    // Minimised, the frame is a caption bar this wide.
    static constexpr int kMinimizedWidth = 160;
    QSize minimumSizeHint() const override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onBarCode(Qt::Orientation orientation, int code, int position);
    void onCaptionButton(int button);
    void layoutBars();
    CMainFrame* mainFrame() const;

    QPointer<CFrameView> m_view;
    CMySplitter m_splitter{Qt::Horizontal}; // made with the frame, never shown
    // Null until the constructor makes them: the frame's event filter and
    // resize see events sent while they are being made.
    CSkinScrollBar* m_hBar = nullptr;
    CSkinScrollBar* m_vBar = nullptr;
    CSkinScrollCorner* m_corner = nullptr;
    skin::CaptionBar* m_caption = nullptr;
    QWidget* m_client = nullptr;
    bool m_captionActive = true;
    bool m_closeAnswered = false;
    bool m_barsShown = true;
    // Restored-place bookkeeping: placed by the program at least once, the
    // user's own place since, and moves the program or a state change makes.
    bool m_placed = false;
    bool m_ownPlace = false;
    bool m_placing = false;
};

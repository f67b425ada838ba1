#include "skin/file_dialog_first_frame.h"

#include "skin/window_first_paint.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <vector>

namespace skin {

namespace {

// Past this, the lists paint though the window has not been exposed (a
// window system slow to map it, or one that never tells).
constexpr int kLongestHoldMs = 500;

constexpr char kObjectName[] = "skinFirstFrame";

// Holds the paints of the dialog's lists until the turn after the window's
// first exposure; a list keeps its background (its viewport fills it
// before the paint is sent), so the frame shows empty lists, never a hole.
class FirstFrame : public QObject {
public:
    FirstFrame(QFileDialog& dialog, QWindow& window)
        : QObject(&dialog), m_dialog(&dialog), m_window(&window)
    {
        setObjectName(QLatin1String(kObjectName));
        for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
            // A combo box's list is a window of its own, shown later; the
            // list's column titles are in the first frame.
            if (view->window() != &dialog || qobject_cast<QHeaderView*>(view) != nullptr)
                continue;
            QWidget* viewport = view->viewport();
            m_viewports.emplace_back(viewport);
            viewport->installEventFilter(this);
        }
        window.installEventFilter(this);
        dialog.installEventFilter(this);
        // A timer of the event loop's, not a posted call: the lists paint
        // once the loop has gone round, not among the events the frame's
        // turn still handles (the folder's files arriving, the repaint
        // they ask for).
        m_next.setSingleShot(true);
        m_next.setInterval(0);
        connect(&m_next, &QTimer::timeout, this, [this] { release(); });
        QTimer::singleShot(kLongestHoldMs, this, [this] { release(); });
    }

    ~FirstFrame() override { removeFilters(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_window) {
            // The window's first frame is painted while this event is
            // handled; the lists follow in the next turn.
            if (type == QEvent::Expose && m_window->isExposed() && !m_next.isActive())
                m_next.start();
            return false;
        }
        if (watched == m_dialog) {
            if (type == QEvent::Hide)
                release();
            return false;
        }
        if (type == QEvent::Paint) {
            m_held = true;
            return true;
        }
        return false;
    }

private:
    void removeFilters()
    {
        for (const QPointer<QWidget>& viewport : m_viewports)
            if (viewport != nullptr)
                viewport->removeEventFilter(this);
        if (m_window != nullptr)
            m_window->removeEventFilter(this);
        if (m_dialog != nullptr)
            m_dialog->removeEventFilter(this);
    }

    void release()
    {
        if (m_released)
            return;
        m_released = true;
        removeFilters();
        if (m_held)
            for (const QPointer<QWidget>& viewport : m_viewports)
                if (viewport != nullptr)
                    viewport->update();
        deleteLater();
    }

    // A widget: it is asked for while the dialog is being deleted.
    QPointer<QWidget> m_dialog;
    QPointer<QWindow> m_window;
    std::vector<QPointer<QWidget>> m_viewports;
    QTimer m_next;
    bool m_released = false;
    bool m_held = false;
};

} // namespace

void LightenFileDialogFirstFrame(QFileDialog& dialog)
{
    QWindow* window = dialog.windowHandle();
    // A dialog shown inside another window, or one whose last first frame
    // is still under way, is left as it is.
    if (window == nullptr || !dialog.isWindow() ||
        dialog.findChild<QObject*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    PrepareWindowFirstPaint(dialog);
    new FirstFrame(dialog, *window);
}

} // namespace skin

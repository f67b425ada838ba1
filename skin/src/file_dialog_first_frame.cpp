#include "skin/file_dialog_first_frame.h"

#include <QAbstractItemView>
#include <QBackingStore>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstddef>
#include <future>
#include <vector>

#include <unistd.h>

namespace skin {

namespace {

// Past this, the lists paint though the window has not been exposed (a
// window system slow to map it, or one that never tells).
constexpr int kLongestHoldMs = 500;

constexpr char kObjectName[] = "skinFirstFrame";

// Makes the window's paint memory now and touches one byte of each of its
// pages on a thread: the first paint finds them in place. Nothing paints
// into the memory, nor frees or replaces it, before Wait() returns: the
// caller waits before every event that could (Qt paints a window, and
// sizes its memory to it, only once the window is exposed).
class PageToucher {
public:
    explicit PageToucher(QWidget& window)
    {
        // Only memory made now: a window shown again at its size keeps
        // what it showed, and its pages are in place.
        QBackingStore* store = window.backingStore();
        if (store == nullptr || store->size() == window.size())
            return;
        store->resize(window.size());
        auto* image = dynamic_cast<QImage*>(store->paintDevice());
        if (image == nullptr || image->isNull() || image->size() != window.size() * window.devicePixelRatio())
            return;
        // Nothing is in it that a paint left: the first paint of a window
        // of a new size fills it whole.
        auto* bytes = const_cast<uchar*>(image->constBits());
        const auto size = size_t(image->sizeInBytes());
        const auto page = size_t(::sysconf(_SC_PAGESIZE));
        m_done = std::async(std::launch::async, [bytes, size, page] {
            for (size_t at = 0; at < size; at += page)
                static_cast<volatile uchar*>(bytes)[at] = 0;
        });
    }
    ~PageToucher() { Wait(); }
    PageToucher(const PageToucher&) = delete;
    PageToucher& operator=(const PageToucher&) = delete;

    void Wait()
    {
        if (m_done.valid())
            m_done.get();
    }

private:
    std::future<void> m_done;
};

// Holds the paints of the dialog's lists until the turn after the window's
// first exposure; a list keeps its background (its viewport fills it
// before the paint is sent), so the frame shows empty lists, never a hole.
class FirstFrame : public QObject {
public:
    FirstFrame(QFileDialog& dialog, QWindow& window)
        : QObject(&dialog), m_dialog(&dialog), m_window(&window), m_pages(dialog)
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
        // What paints the window, resizes its memory or ends it. Before its
        // first exposure a window is not painted (nor its memory resized):
        // the dialog's first turns do not wait for the pages.
        const bool exposed = m_window != nullptr && m_window->isExposed();
        if (watched == m_window) {
            if (type == QEvent::Expose || type == QEvent::PlatformSurface || (type == QEvent::Resize && exposed))
                m_pages.Wait();
            // The window's first frame is painted while this event is
            // handled; the lists follow in the next turn.
            if (type == QEvent::Expose && m_window->isExposed() && !m_next.isActive())
                m_next.start();
            return false;
        }
        if (watched == m_dialog) {
            if (type == QEvent::Hide || (type == QEvent::UpdateRequest && exposed))
                m_pages.Wait();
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
        m_pages.Wait();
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
    PageToucher m_pages;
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
    new FirstFrame(dialog, *window);
}

} // namespace skin

/*
 * Answers whether the application clipboard offers text or a given format, and keeps that answer
 * until the clipboard reports a change. While any window handed to AskClipboardAfterFirstPaint has
 * not finished its first paint, every query gets an empty offer and the clipboard is not read.
 * FirstPaintWait adds one to the shared count when it is built and watches its window for a Paint
 * event. One event-loop turn later it leaves the count, calls the callback and deletes itself.
 */
#include "skin/clipboard_offer.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace skin {

namespace {

struct Offer {
    bool known = false;
    bool text = false;
    QStringList formats;
};

// The windows not yet painted whose first look the clipboard waits for.
int g_unpaintedWindows = 0;

// Holds the clipboard back until its window's first paint is over.
class FirstPaintWait : public QObject {
public:
    // Parented to the window, so it is destroyed with it; the destructor then releases the count,
    // and a window closed before painting does not hold the clipboard back.
    FirstPaintWait(QWidget* window, std::function<void()> asked) : QObject(window), m_asked(std::move(asked))
    {
        ++g_unpaintedWindows;
        window->installEventFilter(this);
    }
    ~FirstPaintWait() override { Release(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the parent window's own paint counts; the filter is removed at once, so a second
        // paint cannot schedule a second release.
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            // Once the paint is through the event loop.
            QTimer::singleShot(0, this, [this] {
                Release();
                if (m_asked)
                    m_asked();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Release()
    {
        // Release runs from both the timer and the destructor; the flag keeps the count lowered
        // once per wait.
        if (m_released)
            return;
        m_released = true;
        --g_unpaintedWindows;
    }

    std::function<void()> m_asked;
    bool m_released = false;
};

// The offer of the application's clipboard, asked anew after a change.
const Offer& CurrentOffer()
{
    // The empty offer has known and text false and no formats.
    if (g_unpaintedWindows > 0) {
        static const Offer nothing;
        return nothing;
    }
    static Offer offer;
    static QPointer<QClipboard> followed;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The QPointer turns null if the clipboard object is destroyed, so a new clipboard is followed
    // and read afresh.
    if (followed != clipboard) {
        followed = clipboard;
        offer.known = false;
        if (clipboard != nullptr)
            QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { offer.known = false; });
    }
    if (!offer.known) {
        const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
        offer.text = data != nullptr && data->hasText();
        offer.formats = data != nullptr ? data->formats() : QStringList();
        offer.known = true;
    }
    return offer;
}

} // namespace

bool ClipboardOffers(const QString& format) { return CurrentOffer().formats.contains(format); }

bool ClipboardOffersText() { return CurrentOffer().text; }

void AskClipboardAfterFirstPaint(QWidget* window, std::function<void()> asked)
{
    new FirstPaintWait(window, std::move(asked));
}

} // namespace skin

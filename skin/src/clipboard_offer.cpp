#include "skin/clipboard_offer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QStringList>

namespace skin {

namespace {

struct Offer {
    bool known = false;
    bool text = false;
    QStringList formats;
};

// The offer of the application's clipboard, asked anew after a change.
const Offer& CurrentOffer()
{
    static Offer offer;
    static QPointer<QClipboard> followed;
    QClipboard* clipboard = QGuiApplication::clipboard();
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

} // namespace skin

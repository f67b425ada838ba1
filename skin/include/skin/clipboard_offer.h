// What the clipboard offers, for the states of the paste commands. The
// clipboard is asked once each time it changes: another program's
// clipboard answers through the window system, a round trip that waits
// while the system or that program is busy, too slow for the command
// states of every idle turn.
#pragma once

#include <QString>

namespace skin {

// The clipboard holds data of this MIME type.
bool ClipboardOffers(const QString& format);
// The clipboard holds text (QMimeData::hasText).
bool ClipboardOffersText();

} // namespace skin

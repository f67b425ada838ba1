// What the clipboard offers, for the states of the paste commands. The
// clipboard is asked once each time it changes: another program's
// clipboard answers through the window system, a round trip that waits
// while the system or that program is busy, too slow for the command
// states of every idle turn.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace skin {

// The clipboard holds data of this MIME type.
bool ClipboardOffers(const QString& format);
// The clipboard holds text (QMimeData::hasText).
bool ClipboardOffersText();

// Until window's first paint is over the clipboard is not asked: the paste
// commands of the window's first look read as having nothing to paste (the
// clipboard's connection to the window system, and another program's
// answer, are round trips the first look need not wait for). Then asked is
// called, on the window's thread, to ask anew. A window destroyed before
// it is painted ends the wait too.
void AskClipboardAfterFirstPaint(QWidget* window, std::function<void()> asked);

} // namespace skin

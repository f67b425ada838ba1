// The notice that shows how far long work beside the window is: made hidden
// in a turn of its own, before the turn that shows it, so that its making
// and its first paint are two turns, not one.
#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// A notice over parent, laid out and not shown: caption is the program's
// own, as on its message boxes; the bar runs from 0 to maximum. Not modal:
// a modal notice would run the event loop inside its value's change (the
// caller holds the input from the other windows).
std::unique_ptr<QProgressDialog> MakeProgressNotice(QWidget* parent, const QString& caption, const QString& label,
                                                    const QString& cancel, int maximum);

// A batch run on a thread of its own while the window answers: reading,
// rendering and saving a few hundred camera files would otherwise hold the
// window for seconds (far longer from a slow card).
#pragma once

#include "batch_run.h"

#include <QString>

#include <functional>
#include <optional>

class DocumentEnvironment;
class QWidget;

// The notice of a run that lasts: label's "%1" stands for the files done,
// "%2" for the files in all; caption is the program's own, as on its
// message boxes.
struct BatchNotice {
    QWidget* parent = nullptr;
    QString caption;
    QString label;
    QString cancel;
    int noticeAfterMs = 500;
};

using BatchWork = std::function<BatchOutcome(DocumentEnvironment& env, const BatchProgress& progress)>;
// Ends a run from the window's thread while it runs, for what cannot wait
// for its end (a recovery copy of its result, the session's end): stops it
// before its next file when stop is true, else lets it finish; returns
// once its thread has ended, its questions answered meanwhile.
using BatchEndNow = std::function<void(bool stop)>;

struct BatchHooks {
    // Handed the run's BatchEndNow once its thread runs; it must not be
    // used once RunBatchAside has returned.
    std::function<void(const BatchEndNow&)> started;
    // On the window's thread once the work has ended, however it ended,
    // while the environment it was given still lives: what the work made
    // in that environment is taken from it here.
    std::function<void()> ended;
};

// Runs work on a thread of its own. The environment it is given asks env,
// on this thread (the window's), whatever the work asks of the program (its
// texts, palettes and settings, a message to the user), the work waiting
// for each answer. Meanwhile the window paints and answers the window
// system, the user's input held from all but the notice, which a run
// lasting over noticeAfterMs shows: how many of total files are done, and a
// Cancel that stops the run before its next file. Returns the work's outcome
// once its thread has ended; nothing when the program's loops were told to
// end meanwhile (the session ends): the run then stopped before its next
// file, and nothing more is to be said.
std::optional<BatchOutcome> RunBatchAside(DocumentEnvironment& env, int total, const BatchNotice& notice,
                                          const BatchWork& work, const BatchHooks& hooks = {});

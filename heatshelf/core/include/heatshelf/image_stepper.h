// Steps the image view from file to file off the window's thread. A step
// lists the folder, open-tests its files up to the one chosen, opens and
// renders it: on a slow memory card or a network share each of those waits
// on the disk. The stepper runs each step on a thread of its own, into a
// second ImageViewCore made ready from the shown one; when the step is done
// the two change places and stepped() tells the view, which shows the new
// core. The shown core is the view's alone between steps.
//
// Steps asked for while one runs are kept, the newest winning: a step from
// a given file (a folder chosen, a file picked) gives up the step under way
// and everything waiting; a step relative to the file shown (previous,
// next, again) runs after the one under way (or one from a given file
// waiting), and replaces a relative step waiting before it; previous or
// next pressed again while one waits adds a file to its way.
//
// A file given that must open (chosen to be opened, a cell of the grid), or
// that is to be shown first (back to the single image), is shown as soon as
// it opens, before the files before it are tested: its place among them is
// found by a second step, queued at once, whose answer (place) the view
// takes without showing anything anew.
//
// The voice note of a file is read on the same thread (the file opened, a
// sequence's note read from it): it waits its turn behind the steps asked
// for before it and changes nothing shown.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "heatshelf/image_view_core.h"
#include "heatshelf/worker_threads.h"
#include "platform/open_refusal.h"

namespace heatshelf {

struct StepRequest {
    int what = kWalkFirst;
    // Previous and next: how many files.
    int steps = 1;
    // The palette the user chose, or -1 for the file's own.
    int palette = -1;
    bool invert = false;
    QString folder;
    // A step from this file (its full path); none: from the file shown
    // when the step starts.
    std::optional<QString> file;
    // The file must open itself: when it does not, the shown core stays
    // and the answer says why (a cell of the grid double-clicked, a file
    // chosen to be opened).
    bool fileMustOpen = false;
    // The file given is shown as soon as it opens, before the files before
    // it are tested, as a file that must open is (back from a grid that has
    // not found it yet); one that does not open is stepped from as without
    // this.
    bool showFirst = false;
    // The caller's own mark, given back with the answer.
    int tag = 0;
    // No step: the voice note of file is written to a file of the
    // stepper's own, to be played.
    bool voiceNote = false;
    // No step: where file stands among the files of folder that open.
    bool placeOnly = false;
    // The folder changed on disk (files came, went or were written): the
    // file shown, when it is still the one that was shown, only finds its
    // place anew (answered with place: nothing is opened or rendered, the
    // level and palette stay); one written over is shown again, one gone
    // gives the file in its place, and a folder that showed nothing shows
    // its first file. Runs after the step under way; a relative step
    // waiting makes it needless (it lists the folder anew), and one asked
    // for while it waits takes its place.
    bool folderChanged = false;
};

struct StepAnswer {
    int tag = 0;
    // The file given did not open (fileMustOpen): the shown core did not
    // change. Why, and the file.
    bool refused = false;
    platform::OpenRefusal why = platform::OpenRefusal::None;
    QString file;
    // The answer to a voice note asked for: 1 with the note's file (not
    // empty), 0 when the file has no note, -1 when it does not open.
    bool voiceNote = false;
    int voiceResult = 0;
    QString voicePath;
    // The answer to a place asked for (the shown core did not change).
    std::optional<WalkResult> place;
    // The answer to a folder change (folderChanged).
    bool folderChanged = false;
};

class ImageStepper : public QObject {
    Q_OBJECT
public:
    // Both cores share one OpenTest (answers kept across steps).
    ImageStepper(std::unique_ptr<ImageViewCore> shown, std::unique_ptr<ImageViewCore> spare);
    ~ImageStepper() override;
    ImageStepper(const ImageStepper&) = delete;
    ImageStepper& operator=(const ImageStepper&) = delete;

    ImageViewCore& shown() { return *m_shown; }
    const ImageViewCore& shown() const { return *m_shown; }

    void Request(const StepRequest& request);
    // Gives up the step under way and those waiting: nothing of them is
    // shown.
    void Cancel();
    // A step runs or waits.
    bool IsBusy() const { return m_running || !m_waiting.empty(); }

signals:
    // A step has ended: the shown core is the new one (unless the answer
    // says the file was refused, or answers a voice note).
    void stepped(const heatshelf::StepAnswer& answer);

protected:
    // The stepping thread's wake-up: finished().
    bool event(QEvent* e) override;

private:
    void startNext();
    // The step under way (if any) is neither shown nor answered, and its
    // walk stops.
    void giveUpRunning();
    void run();
    // On this object's thread: the step that ended.
    void finished();

    std::unique_ptr<ImageViewCore> m_shown;
    std::unique_ptr<ImageViewCore> m_spare;  // the thread's while a step runs

    // This object's thread only.
    std::vector<StepRequest> m_waiting;
    bool m_running = false;
    bool m_runningGivenUp = false;

    // Between this object's thread and the stepping thread.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    StepRequest m_current;  // the step to run
    // The core of the step to run (m_spare), handed over here: the thread
    // never reads the two owners, which change places on this object's
    // thread.
    ImageViewCore* m_work = nullptr;
    bool m_done = false;  // the step has ended
    // The step under way is given up: its walk tests no more files (on a
    // slow card the next step would wait for every test left).
    std::atomic<bool> m_giveUp{false};
    StepAnswer m_answer;
    // The stepping thread; its wake-up is made here, posted by the thread
    // when a step is done.
    WorkerThreads m_thread{*this};
};

}  // namespace heatshelf

Q_DECLARE_METATYPE(heatshelf::StepAnswer)

#include "heatshelf/image_stepper.h"

#include <QFileInfo>

#include <algorithm>

#include <utility>

namespace heatshelf {

ImageStepper::ImageStepper(std::unique_ptr<ImageViewCore> shown, std::unique_ptr<ImageViewCore> spare)
    : m_shown(std::move(shown)), m_spare(std::move(spare)) {
    qRegisterMetaType<heatshelf::StepAnswer>();
    // The holders open files on the stepping thread: the program-wide frame
    // record is the window's, and the view gives no window.
    m_shown->holder().SetSharesFrameRecord(false);
    m_spare->holder().SetSharesFrameRecord(false);
    m_shown->SetGiveUpFlag(&m_giveUp);
    m_spare->SetGiveUpFlag(&m_giveUp);
    m_thread.Start(1, "image-stepper", false, WorkerThreads::Priority::AsWindow, [this](int) { run(); });
}

ImageStepper::~ImageStepper() {
    m_thread.Stop(m_mutex, m_changed, [this] { m_stop = true; });
}

namespace {

// A step relative to the file shown: previous, next, again.
bool isRelative(const StepRequest& request) {
    return !request.voiceNote && !request.placeOnly && !request.file.has_value() &&
           request.what != kWalkFirst;
}

// Why the file given to a step that must open it does not: the file
// system's reason, a name the browser does not show, or the library's.
platform::OpenRefusal refusalOf(const QString& file, OpenTest& opens) {
    if (const platform::OpenRefusal why = platform::CheckReadable(file); why != platform::OpenRefusal::None)
        return why;
    if (!IsInfraredName(file)) return platform::OpenRefusal::NotCameraFile;
    return opens(file) ? platform::OpenRefusal::None : platform::OpenFailureCause(file);
}

}  // namespace

void ImageStepper::Request(const StepRequest& request) {
    if (request.folderChanged) {
        // A relative step waiting lists the folder anew anyway.
        const bool needless = std::any_of(m_waiting.begin(), m_waiting.end(), [](const StepRequest& waiting) {
            return !waiting.voiceNote && !waiting.placeOnly;
        });
        if (!needless) m_waiting.push_back(request);
    } else if (request.voiceNote) {
        m_waiting.push_back(request);
    } else if (!isRelative(request)) {
        // From a given file: what runs or waits is given up.
        m_waiting.clear();
        giveUpRunning();
        m_waiting.push_back(request);
    } else if (!m_waiting.empty() && isRelative(m_waiting.back()) && m_waiting.back().folderChanged) {
        m_waiting.back() = request;
    } else if (!m_waiting.empty() && isRelative(m_waiting.back())) {
        // None of the presses is lost: previous or next again goes one
        // file further.
        const StepRequest& waiting = m_waiting.back();
        StepRequest merged = request;
        if (waiting.what == request.what && (request.what == kWalkNext || request.what == kWalkPrevious))
            merged.steps = waiting.steps + request.steps;
        m_waiting.back() = merged;
    } else {
        m_waiting.push_back(request);
    }
    startNext();
}

void ImageStepper::Cancel() {
    m_waiting.clear();
    giveUpRunning();
}

void ImageStepper::giveUpRunning() {
    m_runningGivenUp = m_running;
    if (m_running) m_giveUp = true;
}

void ImageStepper::startNext() {
    if (m_running || m_waiting.empty()) return;
    const StepRequest next = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    m_running = true;
    m_runningGivenUp = false;
    // The thread does not touch the spare core until told under the lock.
    m_spare->TakeStepStateFrom(*m_shown);
    {
        std::lock_guard lock(m_mutex);
        m_current = next;
        m_work = m_spare.get();
        m_giveUp = false;
        m_thread.Rearm();
    }
    m_changed.notify_all();
}

void ImageStepper::run() {
    for (;;) {
        StepRequest request;
        ImageViewCore* work = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_work != nullptr; });
            if (m_stop) return;
            work = std::exchange(m_work, nullptr);
            request = m_current;
        }
        ImageViewCore& core = *work;
        StepAnswer answer;
        answer.tag = request.tag;
        core.SetFolder(request.folder);
        core.SetInvert(request.invert);
        if (request.file) {
            core.SetCurrentFile(*request.file);
            answer.file = *request.file;
        }
        if (request.voiceNote) {
            answer.voiceNote = true;
            QString path;
            const int result = core.ExtractVoiceNote(&path);
            if (result < 0 && core.holder().handle() == nullptr) {
                answer.voiceResult = -1;
            } else if (result == 1 && !path.isEmpty() && QFileInfo(path).size() > 0) {
                answer.voiceResult = 1;
                answer.voicePath = path;
            }
        } else if (request.placeOnly) {
            answer.place = core.PlaceOfCurrent();
        } else if (request.folderChanged) {
            answer.folderChanged = true;
            if (core.ShownFileUnchanged())
                answer.place = core.PlaceOfCurrent();
            else
                core.ChooseFile(core.currentFile().isEmpty() ? kWalkFirst : kWalkAgain, request.palette);
        } else if ((request.fileMustOpen || request.showFirst) && request.file) {
            // Shown first; its place is found next.
            const platform::OpenRefusal why = refusalOf(*request.file, core.openTest());
            if (why == platform::OpenRefusal::None) {
                core.ShowCurrentUnplaced(request.palette);
            } else if (request.fileMustOpen) {
                answer.why = why;
                answer.refused = true;
            } else {
                core.ChooseFile(request.what, request.palette, request.steps);
            }
        } else {
            core.ChooseFile(request.what, request.palette, request.steps);
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            m_answer = std::move(answer);
            m_done = true;
            m_thread.PostWake();
        }
    }
}

bool ImageStepper::event(QEvent* e) {
    if (!WorkerThreads::IsWake(e)) return QObject::event(e);
    finished();
    return true;
}

void ImageStepper::finished() {
    StepAnswer answer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_done) return;
        m_done = false;
        answer = std::move(m_answer);
    }
    m_running = false;
    const bool givenUp = m_runningGivenUp;
    m_runningGivenUp = false;
    if (!givenUp && !answer.refused && !answer.voiceNote && !answer.place) std::swap(m_shown, m_spare);
    // A file shown before its place was known: the place is found before
    // any step asked for meanwhile (which goes on from it).
    if (!givenUp && !answer.refused && !answer.voiceNote && !answer.place && !m_shown->walk().placed) {
        StepRequest place;
        place.placeOnly = true;
        place.folder = m_shown->folder();
        place.file = m_shown->currentFile();
        place.tag = answer.tag;
        m_waiting.insert(m_waiting.begin(), place);
    }
    // The next step goes on from what is shown now.
    if (!givenUp) emit stepped(answer);
    startNext();
}

}  // namespace heatshelf

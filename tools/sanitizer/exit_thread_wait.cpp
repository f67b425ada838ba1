// Linked into every program of the AddressSanitizer build: at exit, lets
// the threads that are still ending finish before the leak check runs.
//
// Qt's threads are detached: QThread::wait() and the thread pool's
// waitForDone() return once a thread has said it is done, while the thread
// itself still runs its thread-local destructors, where Qt lets go of the
// thread's data (a 152-byte QThreadData). The leak checker runs from its
// own exit handler; when it comes while such a thread is still on its way
// out (a loaded machine can keep the thread waiting for a processor), it
// finds that data held by no one and reports it as a leak, or fails to
// stop the thread at all and gives up with an error. Neither is a leak of
// the program's.
//
// This handler is registered when the program loads, after the leak
// checker's, so it runs before it: it waits until the number of the
// process's threads has stopped falling (a thread that ends leaves
// /proc/self/task), at most a second. Threads that live on (a library's
// worker) only cost the short settling time.
#include <dirent.h>
#include <time.h>

#include <cstdlib>

namespace {

int ThreadCount()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(tasks);
    return count;
}

void Sleep(long nanoseconds)
{
    timespec wait{0, nanoseconds};
    while (::nanosleep(&wait, &wait) != 0) {}
}

void WaitForEndingThreads()
{
    constexpr long kStepNs = 1000 * 1000; // 1 ms
    constexpr int kSettledSteps = 20;     // no thread ended for 20 ms
    constexpr int kMostSteps = 1000;      // a second in all
    int count = ThreadCount();
    int unchanged = 0;
    for (int step = 0; count > 1 && unchanged < kSettledSteps && step < kMostSteps; ++step) {
        Sleep(kStepNs);
        const int now = ThreadCount();
        unchanged = now < count ? 0 : unchanged + 1;
        count = now;
    }
}

struct Registration {
    Registration() { std::atexit(WaitForEndingThreads); }
} registration;

} // namespace

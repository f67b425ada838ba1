#include "document/parallel_work.h"

#include <exception>
#include <future>
#include <system_error>

namespace {

void RunCatching(const std::function<void()>& work)
{
    try {
        if (work)
            work();
    } catch (const std::exception&) {
        // Left unmade; see the header.
    }
}

// The work started on a thread of its own, or run here when no thread can
// be had.
std::future<void> Start(const std::function<void()>& work)
{
    try {
        return std::async(std::launch::async, [&work] { RunCatching(work); });
    } catch (const std::system_error&) {
        RunCatching(work);
        return {};
    }
}

} // namespace

void RunBeside(const std::function<void()>& work, const std::function<void()>& here)
{
    std::future<void> done = work ? Start(work) : std::future<void>();
    here();
    if (done.valid())
        done.wait();
}

void RunTogether(const std::vector<std::function<void()>>& work)
{
    std::vector<std::future<void>> running;
    for (std::size_t i = 0; i + 1 < work.size(); ++i)
        running.push_back(Start(work[i]));
    if (!work.empty())
        RunCatching(work.back());
    for (std::future<void>& done : running) {
        if (done.valid())
            done.wait();
    }
}

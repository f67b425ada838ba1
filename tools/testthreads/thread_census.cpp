// Which tests start threads: linked into every test program of the
// AddressSanitizer builds. The program counts the threads it starts (its own
// pthread_create in front of the sanitizer's) and the suite's programs it
// starts (platform/tests/support/program_starts.h: they may start threads of
// their own), and when SUITE_THREAD_CENSUS names a folder, writes there, in
// <program>.<pid>, a line for every test and for the starts outside tests:
//
//   Suite.Case <starts while the test ran>
//   Suite.* <starts in the suite's set-up and tear-down> (when not 0)
//   * <starts outside any test suite> (when not 0)
//
// CI runs its ThreadSanitizer build over the tests that start threads only;
// tools/thread-census checks these lines against that selection
// (scripts/tsan-tests.txt), so a new test that starts a thread is not left out.
//
// A thread that outlives its test and picks up work in a later one (a
// pool) would escape the count: which later test hands it work depends on
// the order the tests run in. So the census also watches the threads it
// counts run: one still running when the next test starts is recorded as
//
//   kept Suite.Case <threads still running after it>
//
// which tools/thread-census fails. Threads of a suite's set-up may run
// through the suite's tests (its tests run together under ThreadSanitizer).
// Code that keeps threads for later work ends them with each test in the
// test programs (pagewright/document/tests/support/work_pool_per_test.cpp).
#include "program_starts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<unsigned long> g_started{0};

// The counted threads still running, and their end announced.
struct Running {
    std::mutex lock;
    std::condition_variable ended;
    long threads = 0;
};

Running& TheRunning()
{
    static Running* const running = new Running; // never destroyed: threads may end after main()
    return *running;
}

// Whether at most allowed counted threads run, waiting a while for those
// ending (joined threads have ended already; others may be on their way out).
long RunningAfterWaiting(long allowed)
{
    Running& running = TheRunning();
    std::unique_lock<std::mutex> hold(running.lock);
    running.ended.wait_for(hold, std::chrono::seconds(3), [&] { return running.threads <= allowed; });
    return running.threads;
}

// A counted thread's start routine, run through Watched so that its end is
// seen however the thread ends (return or pthread_exit).
struct WatchedStart {
    void* (*start)(void*) = nullptr;
    void* argument = nullptr;
};

struct EndNotice {
    ~EndNotice()
    {
        Running& running = TheRunning();
        {
            const std::lock_guard<std::mutex> hold(running.lock);
            --running.threads;
        }
        running.ended.notify_all();
    }
};

void* Watched(void* raw)
{
    const WatchedStart start = *static_cast<WatchedStart*>(raw);
    delete static_cast<WatchedStart*>(raw);
    thread_local EndNotice notice;
    (void)notice;
    return start.start(start.argument);
}

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The sanitizer's pthread_create: its runtime must see every thread start.
// Both compilers' runtimes export it under this name; without a sanitizer,
// the C library's.
CreateFunction NextCreate()
{
    static const CreateFunction next = [] {
        void* found = ::dlsym(RTLD_DEFAULT, "__interceptor_pthread_create");
        if (!found)
            found = ::dlsym(RTLD_NEXT, "pthread_create");
        return reinterpret_cast<CreateFunction>(found);
    }();
    return next;
}

// Qt's own threads (its thread pool converting and scaling large images,
// kept for later work) are not counted: they hand work over under Qt's
// uninstrumented locks, which ThreadSanitizer is told to ignore, and whether
// a test starts one depends on what ran before it. The suite's code starts
// its threads through the C++ library.
bool StartedByQt(void* caller)
{
    Dl_info info;
    return ::dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "/libQt6") != nullptr;
}

class Census : public testing::EmptyTestEventListener {
public:
    explicit Census(int file) : m_file(file), m_mark(Starts()) {}
    ~Census() override { ::close(m_file); }
    Census(const Census&) = delete;
    Census& operator=(const Census&) = delete;

    void OnTestSuiteStart(const testing::TestSuite&) override
    {
        Write("*", Since(m_mark));
        NoteKept(0);
        m_suiteStarted = 0;
        m_suiteRunning = -1;
        m_mark = Starts();
    }
    void OnTestStart(const testing::TestInfo&) override
    {
        m_suiteStarted += Since(m_mark);
        // What the suite's set-up left running may serve all its tests.
        if (m_suiteRunning < 0)
            m_suiteRunning = RunningAfterWaiting(0);
        else
            NoteKept(m_suiteRunning);
        m_mark = Starts();
    }
    void OnTestEnd(const testing::TestInfo& test) override
    {
        m_last = std::string(test.test_suite_name()) + "." + test.name();
        Write(m_last, Since(m_mark));
        m_mark = Starts();
    }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        Write(std::string(suite.name()) + ".*", m_suiteStarted + Since(m_mark));
        m_mark = Starts();
    }
    void OnTestProgramEnd(const testing::UnitTest&) override { Write("*", Since(m_mark)); }

private:
    // Threads of the last test still running when the next one starts.
    void NoteKept(long allowed)
    {
        if (m_last.empty())
            return;
        const long running = RunningAfterWaiting(allowed);
        if (running > allowed)
            Write("kept " + m_last, static_cast<unsigned long>(running - allowed));
        m_last.clear();
    }

    static unsigned long Starts() { return g_started.load() + suite::test::ProgramStarts().load(); }
    static unsigned long Since(unsigned long mark) { return Starts() - mark; }
    // One write a line, appended: a line is never torn by another process.
    void Write(const std::string& name, unsigned long started)
    {
        if (started == 0 && name.back() == '*')
            return;
        const std::string line = name + " " + std::to_string(started) + "\n";
        if (::write(m_file, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::fprintf(stderr, "thread census: cannot write its record\n");
    }

    int m_file;
    unsigned long m_mark;
    unsigned long m_suiteStarted = 0;
    long m_suiteRunning = -1; // threads the suite's set-up left running; -1 before its first test
    std::string m_last;       // the test that ended last
};

// The listener joins the program's before main() runs, when the census is
// asked for. A folder that cannot take the record, or thread starts that do
// not reach the count, end the program: a census with holes would pass tests
// that start threads as tests that do not.
[[maybe_unused]] const bool g_registered = [] {
    const char* folder = std::getenv("SUITE_THREAD_CENSUS");
    if (!folder || !*folder)
        return false;
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string("unknown");
    program = program.substr(program.rfind('/') + 1);
    ::mkdir(folder, 0755); // the first program of a run makes it
    const std::string path = std::string(folder) + "/" + program + "." + std::to_string(::getpid());
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) {
        std::fprintf(stderr, "thread census: cannot write %s\n", path.c_str());
        std::exit(2);
    }
    // A thread started through the C++ library, as the code under test
    // starts them, must be counted.
    std::thread([] {}).join();
    if (g_started.load() == 0) {
        std::fprintf(stderr, "thread census: the program's thread starts are not counted\n");
        std::exit(2);
    }
    testing::UnitTest::GetInstance()->listeners().Append(new Census(file));
    return true;
}();

} // namespace

extern "C" __attribute__((visibility("default"))) int
pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument)
{
    if (StartedByQt(__builtin_return_address(0)))
        return NextCreate()(thread, attributes, start, argument);
    Running& running = TheRunning();
    {
        const std::lock_guard<std::mutex> hold(running.lock);
        ++running.threads;
    }
    auto* watched = new WatchedStart{start, argument};
    const int result = NextCreate()(thread, attributes, Watched, watched);
    if (result == 0) {
        g_started.fetch_add(1);
        return result;
    }
    delete watched;
    {
        const std::lock_guard<std::mutex> hold(running.lock);
        --running.threads;
    }
    running.ended.notify_all();
    return result;
}

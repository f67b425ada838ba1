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
// pool) would escape the count; the suite's code starts its threads anew
// for each piece of work and joins them.
#include "program_starts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<unsigned long> g_started{0};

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
        m_suiteStarted = 0;
        m_mark = Starts();
    }
    void OnTestStart(const testing::TestInfo&) override
    {
        m_suiteStarted += Since(m_mark);
        m_mark = Starts();
    }
    void OnTestEnd(const testing::TestInfo& test) override
    {
        Write(std::string(test.test_suite_name()) + "." + test.name(), Since(m_mark));
        m_mark = Starts();
    }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        Write(std::string(suite.name()) + ".*", m_suiteStarted + Since(m_mark));
        m_mark = Starts();
    }
    void OnTestProgramEnd(const testing::UnitTest&) override { Write("*", Since(m_mark)); }

private:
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
    const int result = NextCreate()(thread, attributes, start, argument);
    if (result == 0 && !StartedByQt(__builtin_return_address(0)))
        g_started.fetch_add(1);
    return result;
}

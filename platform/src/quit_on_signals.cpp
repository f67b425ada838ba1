#include "platform/quit_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <array>
#include <atomic>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The pair's write end for the handler; -1 while no object is installed.
// The kernel runs the handler on any thread of the program that does not
// block the signal (one of Qt's own threads as often as the main one), so
// the handler and the object's end meet across threads: the descriptor is
// atomic, and the handlers still writing to it are counted, so that the
// end closes it only after the last of them has left (a descriptor closed
// under a handler would be taken by the next file opened, and the byte
// written into that file).
std::atomic<int> g_writeFd{-1};
std::atomic<int> g_handlersRunning{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
int g_readFd = -1;
std::array<struct sigaction, kSignals.size()> g_previous{};

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    g_handlersRunning.fetch_add(1);
    if (const int fd = g_writeFd.load(); fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    g_handlersRunning.fetch_sub(1);
    errno = savedErrno;
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent)
{
    if (g_writeFd.load() >= 0)
        return; // another object holds the signals
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    g_readFd = fds[1];
    g_writeFd.store(fds[0]);
    m_notifier = std::make_unique<QSocketNotifier>(qintptr(g_readFd), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitOnSignals::onReadable);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // The handlers stay until this object goes: a signal that took the
    // default action while the program winds down would leave its
    // temporary files behind.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

QuitOnSignals::~QuitOnSignals()
{
    if (m_notifier == nullptr)
        return;
    // After a request to end, the program is on its way out: the signals are
    // ignored to its end rather than killing it halfway through its exit.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], m_received != 0 ? &ignore : &g_previous[i], nullptr);
    m_notifier.reset();
    // A handler that came before this reads -1 or is counted: wait for the
    // counted ones (each is one non-blocking write) before the close.
    const int writeFd = g_writeFd.exchange(-1);
    while (g_handlersRunning.load() != 0)
        QThread::yieldCurrentThread();
    ::close(writeFd);
    ::close(g_readFd);
    g_readFd = -1;
}

void QuitOnSignals::onReadable()
{
    unsigned char byte = 0;
    if (::read(g_readFd, &byte, 1) != 1 || m_received != 0)
        return;
    m_received = byte;
    if (m_onSignal)
        m_onSignal(m_received);
    if (m_inMainLoop) {
        // Every running loop ends, the modal ones inside the main one too.
        QCoreApplication::exit(exitCode());
    } else {
        // A start-up dialog's loop, before the main loop: the application
        // ends only loops inside its own, the thread every one of its loops
        // (and any later one returns at once, until a main loop starts).
        QThread::currentThread()->exit(exitCode());
    }
}

int QuitOnSignals::exec()
{
    if (m_received != 0)
        return exitCode();
    m_inMainLoop = true;
    const int result = QCoreApplication::exec();
    m_inMainLoop = false;
    return result;
}

} // namespace platform

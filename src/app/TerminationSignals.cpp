#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace tarnova {
namespace {

// The pipe from the handler to the GUI thread. Made once and never closed,
// so that a handler still running on another thread as the handlers are
// given back never writes to a number that names something else by then.
struct SignalPipe {
    int readEnd = -1;
    int writeEnd = -1;
    SignalPipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            readEnd = fds[0];
            writeEnd = fds[1];
        }
    }
};

SignalPipe& signalPipe()
{
    static SignalPipe pipe;
    return pipe;
}

// Where the handler writes: the pipe's write end while an instance is
// installed, -1 otherwise.
std::atomic<int> signalWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// The last signal that arrived since the last read, 0 when none did.
int readLastSignal(int readEnd)
{
    int last = 0;
    unsigned char bytes[64];
    for (;;) {
        const ssize_t count = ::read(readEnd, bytes, sizeof bytes);
        if (count > 0)
            last = bytes[count - 1];
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return last;
    }
}

// Only async-signal-safe calls: one byte naming the signal, the rest is the
// GUI thread's. A full pipe drops the byte, but the ones already in it
// carry the request.
void noteTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = signalWriteEnd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// The dispositions replaced, to give back.
std::map<int, struct sigaction>& replacedActions()
{
    static std::map<int, struct sigaction> actions;
    return actions;
}

} // namespace

const QList<int>& TerminationSignals::handledSignals()
{
    static const QList<int> handled{SIGTERM, SIGHUP, SIGINT};
    return handled;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    const SignalPipe& pipe = signalPipe();
    if (pipe.readEnd < 0 || signalWriteEnd.load() >= 0)
        return;
    readEnd_ = pipe.readEnd;
    // Whatever came while no instance was installed is nobody's request.
    readLastSignal(readEnd_);
    signalWriteEnd.store(pipe.writeEnd);

    struct sigaction action {};
    action.sa_handler = &noteTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handledSignals()) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signalNumber, &action, &previous) == 0)
            replacedActions()[signalNumber] = previous;
    }

    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    for (const auto& [signalNumber, previous] : replacedActions())
        ::sigaction(signalNumber, &previous, nullptr);
    replacedActions().clear();
    signalWriteEnd.store(-1);
}

void TerminationSignals::readSignals()
{
    const int last = readLastSignal(readEnd_);
    if (last == 0 || requestPending_)
        return;
    requestPending_ = true;
    // Answered from a timer rather than from inside this notifier's own
    // activation, where the event loop would hold every socket notifier
    // back (a `brew` run's output among them) while the quit question is
    // open.
    QTimer::singleShot(0, this, [this, last] {
        Q_EMIT terminationRequested(last);
        // Signals that came while the request was answered were part of it.
        readLastSignal(readEnd_);
        requestPending_ = false;
    });
}

} // namespace tarnova

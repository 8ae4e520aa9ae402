/*
 * Opens a handle on one process, signals it and tells when it has ended, through a process
 * descriptor where one could be had and by number otherwise. open() probes that the process
 * exists, while ofChild() relies on the caller for that. signal(), waitForExit() and reapIfEnded()
 * share reapLock_ and reaped_: once the flag is set, no signal goes out. hasEnded() reads the flag
 * without the lock, so it never waits behind a reap.
 */
#include "ProcessHandle.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

namespace tarnova {

namespace {

#if defined(__linux__) && defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
constexpr bool hasProcessDescriptors = true;

int openProcessDescriptor(pid_t pid)
{
    // pidfd_open gives a descriptor that closes on exec by itself.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int sendThroughDescriptor(int descriptor, int signalNumber)
{
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, descriptor, signalNumber, nullptr, 0));
}
#else
constexpr bool hasProcessDescriptors = false;

int openProcessDescriptor(pid_t)
{
    // ENOSYS differs from ESRCH, so open() goes on to probe by number instead of taking the
    // process for gone.
    errno = ENOSYS;
    return -1;
}

int sendThroughDescriptor(int, int)
{
    errno = ENOSYS;
    return -1;
}
#endif

} // namespace

ProcessHandle::ProcessHandle(qint64 pid, UniqueFileDescriptor descriptor) : pid_(pid), descriptor_(std::move(descriptor))
{
}

std::shared_ptr<ProcessHandle> ProcessHandle::open(qint64 pid)
{
    // 0 and negative numbers address process groups or every process.
    if (pid <= 0 || pid != static_cast<pid_t>(pid))
        return nullptr;
    // Only ESRCH rejects the number. A probe that fails with EPERM still shows that the process
    // exists.
    UniqueFileDescriptor descriptor;
    if (hasProcessDescriptors) {
        descriptor.reset(openProcessDescriptor(static_cast<pid_t>(pid)));
        if (!descriptor.isValid() && errno == ESRCH)
            return nullptr;
    }
    // Without a descriptor (another system, or one that refuses them) the
    // number is all there is.
    if (!descriptor.isValid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return nullptr;
    return std::shared_ptr<ProcessHandle>(new ProcessHandle(pid, std::move(descriptor)));
}

std::shared_ptr<ProcessHandle> ProcessHandle::ofChild(qint64 pid)
{
    // The cast must give the same number back: with a 32-bit pid_t, 4294967297 would become 1 and
    // name another process.
    if (pid <= 0 || pid != static_cast<pid_t>(pid))
        return nullptr;
    UniqueFileDescriptor descriptor;
    if (hasProcessDescriptors)
        descriptor.reset(openProcessDescriptor(static_cast<pid_t>(pid)));
    return std::shared_ptr<ProcessHandle>(new ProcessHandle(pid, std::move(descriptor)));
}

bool ProcessHandle::signal(int signalNumber)
{
    const std::lock_guard lock(reapLock_);
    if (reaped_)
        return false;
    if (descriptor_.isValid())
        return sendThroughDescriptor(descriptor_.get(), signalNumber) == 0;
    return ::kill(static_cast<pid_t>(pid_), signalNumber) == 0;
}

bool ProcessHandle::hasEnded() const
{
    if (reaped_)
        return true;
    if (descriptor_.isValid()) {
        pollfd ready{descriptor_.get(), POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0 && (ready.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
    // An ended child that nobody has reaped still counts as running here, because kill() finds its
    // number until then.
    return ::kill(static_cast<pid_t>(pid_), 0) != 0 && errno == ESRCH;
}

std::optional<int> ProcessHandle::waitForExit()
{
    // Waits without reaping, so that the number stays taken until the lock
    // below keeps every signal away from it.
    siginfo_t info{};
    int waited;
    do
        waited = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    while (waited < 0 && errno == EINTR);

    // Taken only after the blocking wait, so signal() can still reach the running child. The flag
    // is set before waitpid() frees the number, which keeps hasEnded() from probing a reused one.
    const std::lock_guard lock(reapLock_);
    reaped_ = true;
    if (waited != 0)
        return std::nullopt; // not ours, or collected elsewhere
    int status = 0;
    pid_t reaped;
    do
        reaped = ::waitpid(static_cast<pid_t>(pid_), &status, 0);
    while (reaped < 0 && errno == EINTR);
    if (reaped != static_cast<pid_t>(pid_))
        return std::nullopt;
    return status;
}

std::optional<int> ProcessHandle::reapIfEnded()
{
    const std::lock_guard lock(reapLock_);
    if (reaped_)
        return -1;
    int status = 0;
    pid_t reaped;
    do
        reaped = ::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
    while (reaped < 0 && errno == EINTR);
    // 0 means the child still runs; reaped_ stays false, so signals and later calls go on working.
    if (reaped == 0)
        return std::nullopt;
    reaped_ = true;
    return reaped == static_cast<pid_t>(pid_) ? status : -1;
}

} // namespace tarnova

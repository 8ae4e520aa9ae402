#include "ChildOutputHandOff.h"

#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace tarnova {
namespace {

QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

// Each read end, and whether a helper holds a copy of it already.
std::map<int, bool>& registry()
{
    static std::map<int, bool> readEnds;
    return readEnds;
}

// Everything from here on runs in the forked helper: async-signal-safe calls only.
[[noreturn]] void drain(std::vector<pollfd>& ends) noexcept
{
    // Nothing but the read ends stays open, so the helper holds no window
    // system connection, socket or lock file of the program that ended.
    int next = 0;
    for (const pollfd& end : ends) {
        if (end.fd > next)
            ::close_range(unsigned(next), unsigned(end.fd - 1), 0);
        next = end.fd + 1;
    }
    ::close_range(unsigned(next), UINT_MAX, 0);
    ::setsid();

    char buffer[4096];
    std::size_t open = ends.size();
    while (open > 0) {
        if (::poll(ends.data(), ends.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            ::_exit(1);
        }
        for (pollfd& end : ends) {
            if (end.fd < 0 || end.revents == 0)
                continue;
            const ssize_t n = ::read(end.fd, buffer, sizeof buffer);
            if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)))
                continue;
            // The end of the output (a pseudo-terminal reports EIO once the
            // run's last holder of its other side is gone).
            ::close(end.fd);
            end.fd = -1;
            --open;
        }
    }
    ::_exit(0);
}

} // namespace

void registerChildOutput(int readEnd)
{
    const QMutexLocker lock(&registryMutex());
    registry().insert_or_assign(readEnd, false);
}

void unregisterChildOutput(int readEnd)
{
    const QMutexLocker lock(&registryMutex());
    registry().erase(readEnd);
}

std::optional<pid_t> keepChildrenRunningAfterExit()
{
    // Held across the fork, so that no read end is closed (and its number
    // reused) between the list being taken and the helper holding copies.
    const QMutexLocker lock(&registryMutex());
    std::vector<pollfd> ends;
    for (const auto& [fd, handedOff] : registry())
        if (!handedOff)
            ends.push_back(pollfd{fd, POLLIN, 0});
    if (ends.empty())
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0)
        drain(ends);
    if (pid < 0)
        return std::nullopt;
    for (const pollfd& end : ends)
        registry()[end.fd] = true;
    return pid;
}

} // namespace tarnova

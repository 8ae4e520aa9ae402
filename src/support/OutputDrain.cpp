/*
 * Waits on a set of descriptors with no time limit and discards what they deliver, closing each
 * one at its end or on a lasting read error.
 */
#include "OutputDrain.h"

#include <cerrno>
#include <unistd.h>

namespace tarnova {

int drainUntilEnd(pollfd* ends, std::size_t count) noexcept
{
    char buffer[4096];
    std::size_t open = count;
    while (open > 0) {
        if (::poll(ends, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        for (std::size_t i = 0; i < count; ++i) {
            pollfd& end = ends[i];
            if (end.fd < 0 || end.revents == 0)
                continue;
            const ssize_t n = ::read(end.fd, buffer, sizeof buffer);
            if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)))
                continue;
            ::close(end.fd);
            // poll() passes over negative descriptors, so a closed entry can stay in the array.
            end.fd = -1;
            --open;
        }
    }
    return 0;
}

} // namespace tarnova

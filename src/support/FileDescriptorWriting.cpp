/*
 * Repeats write() from the first unwritten byte until none remain; empty input succeeds at once.
 */
#include "FileDescriptorWriting.h"

#include <cerrno>
#include <unistd.h>

namespace tarnova {

bool writeAllBytes(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace tarnova

#include "RegularFileReading.h"

#include "UniqueFileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {

std::optional<QByteArray> readRegularFileAt(int folder, const QString& relative, qint64 maxBytes,
                                            FinalLink finalLink)
{
    if (relative.isEmpty())
        return std::nullopt;
    // Non-blocking open: a fifo with no writer must not stall the reader.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
        | (finalLink == FinalLink::notFollowed ? O_NOFOLLOW : 0);
    const UniqueFileDescriptor fd(::openat(folder, QFile::encodeName(relative).constData(), flags));
    if (!fd.isValid())
        return std::nullopt;
    // The size of what was opened, not of whatever the path names by now.
    struct stat info;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, count);
            // A file that grows while it is read is held to the same limit.
            if (bytes.size() > maxBytes)
                return std::nullopt;
        } else if (count == 0) {
            return bytes;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, FinalLink finalLink)
{
    return readRegularFileAt(AT_FDCWD, path, maxBytes, finalLink);
}

} // namespace tarnova

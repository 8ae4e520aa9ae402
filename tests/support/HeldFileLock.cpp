/*
 * Takes a flock lock through a descriptor of its own and drops it by closing that descriptor.
 */
#include "HeldFileLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarnova::test {

HeldFileLock::HeldFileLock(const QString& path)
    : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
{
}

HeldFileLock::~HeldFileLock()
{
    release();
}

bool HeldFileLock::tryLock()
{
    return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

void HeldFileLock::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second release, such as the destructor's, do nothing.
    fd_ = -1;
}

bool fileLockIsFree(const QString& path)
{
    // The temporary's destructor gives a lock won here straight back.
    return HeldFileLock(path).tryLock();
}

} // namespace tarnova::test

#pragma once

#include <QString>

namespace tarnova::test {

// A lock file (flock) taken through an open of its own, so that it counts
// as another process's lock against any other open of the file, in this
// process as in others.
class HeldFileLock {
public:
    // Opens the file, making it when it is missing.
    explicit HeldFileLock(const QString& path);
    ~HeldFileLock();
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

    // Takes the lock unless somebody else holds it; whether it did.
    bool tryLock();
    // Lets go of the lock and the file.
    void release();

private:
    int fd_ = -1;
};

// Whether nobody holds the lock on the file at `path` right now.
bool fileLockIsFree(const QString& path);

} // namespace tarnova::test

/*
 * Ties a file descriptor's lifetime to one object: moves hand it on, leaving -1 behind, and
 * copying is ruled out so that it is not closed twice.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace tarnova {

// Owns one POSIX file descriptor and closes it when released.
class UniqueFileDescriptor {
public:
    UniqueFileDescriptor() = default;
    explicit UniqueFileDescriptor(int fd) : fd_(fd) {}
    UniqueFileDescriptor(UniqueFileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFileDescriptor& operator=(UniqueFileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }
    UniqueFileDescriptor(const UniqueFileDescriptor&) = delete;
    UniqueFileDescriptor& operator=(const UniqueFileDescriptor&) = delete;
    ~UniqueFileDescriptor() { reset(); }

    int get() const { return fd_; }
    bool isValid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it; closing becomes the caller's duty.
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        // The old descriptor is closed before the new one is stored, so fd must not be the one
        // already held.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

} // namespace tarnova

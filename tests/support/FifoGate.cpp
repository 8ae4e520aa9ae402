/*
 * Creates three kinds of named pipe that let a test and a script wait for each other. Each
 * constructor makes its pipe with mkfifo, which also fails on a path that already exists, and ends
 * the process through qFatal on failure. The gate and the signal keep one descriptor open for
 * reading and writing, so their own open needs no partner; the trap instead parks a thread in an
 * open for writing. The destructors leave the pipe's file on disk.
 */
#include "FifoGate.h"

#include <QFile>

#include <QDeadlineTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova::test {

FifoGate::FifoGate(const QString& path, std::chrono::milliseconds safetyRelease) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0)
        qFatal("cannot create the gate %s", name.constData());
    fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0)
        qFatal("cannot open the gate %s", name.constData());
    safety_.setSingleShot(true);
    // Needs the event loop of the thread that made the gate. One line serves one reader, so eight
    // of them free up to eight, and releases() counts them too.
    QObject::connect(&safety_, &QTimer::timeout, [this] {
        for (int i = 0; i < 8; ++i)
            release();
    });
    safety_.start(safetyRelease);
}

FifoGate::~FifoGate()
{
    // Whoever still waits goes on, so that nothing is left blocked.
    for (int i = 0; i < 8; ++i)
        release();
    ::close(fd_);
}

void FifoGate::release()
{
    // Counts calls, not readers: a line written while nobody waits stays in the pipe and lets the
    // next reader straight through.
    ++releases_;
    ssize_t written = ::write(fd_, "go\n", 3);
    (void)written;
}

FifoSignal::FifoSignal(const QString& path) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0)
        qFatal("cannot create the signal %s", name.constData());
    // Without O_NONBLOCK the read in wait() would block on an empty pipe and outlast the timeout.
    fd_ = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        qFatal("cannot open the signal %s", name.constData());
}

FifoSignal::~FifoSignal()
{
    ::close(fd_);
}

bool FifoSignal::wait(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        char byte = 0;
        const ssize_t read = ::read(fd_, &byte, 1);
        if (read == 1 && byte == '\n')
            return true;
        // Bytes before the newline are dropped: "ready\n" ends the wait at its sixth byte, and a
        // second line stays for the next wait.
        if (read == 1)
            continue;
        pollfd readable{fd_, POLLIN, 0};
        // A poll broken off by a signal returns -1, not 0, and so goes round again with the time
        // that is left.
        if (deadline.hasExpired() || ::poll(&readable, 1, int(deadline.remainingTime())) == 0)
            return false;
    }
}

FifoTrap::FifoTrap(const QString& path) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0)
        qFatal("cannot create the trap %s", name.constData());
    watch_ = std::thread([this, name] {
        for (;;) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0 && errno == EINTR)
                continue;
            // The destructor sets ending_ before it opens its reader, so that open ends the thread
            // and is not taken for a caught reader.
            if (ending_ || fd < 0) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            opened_ = true;
            // Closed without a byte: the reader reads the end of the pipe.
            ::close(fd);
        }
    });
}

FifoTrap::~FifoTrap()
{
    ending_ = true;
    // A reader of its own lets the watch's open return; it is held until the
    // watch has ended, so that the watch's next open cannot wait either.
    const QByteArray name = QFile::encodeName(path_);
    // Opened with O_NONBLOCK, the reading end does not wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        qFatal("the trap %s went before its end", name.constData());
    watch_.join();
    ::close(fd);
}

} // namespace tarnova::test

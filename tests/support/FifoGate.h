#pragma once

#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace tarnova::test {

// A named pipe that a fake script waits on ("read go < gate") until the test
// lets it go on. The test holds both ends, so releasing never blocks.
// A safety release after a long while keeps a failing test from leaving a
// blocked script behind.
class FifoGate {
public:
    explicit FifoGate(const QString& path, std::chrono::milliseconds safetyRelease = std::chrono::seconds(30));
    ~FifoGate();
    FifoGate(const FifoGate&) = delete;
    FifoGate& operator=(const FifoGate&) = delete;

    QString path() const { return path_; }
    // Lets one waiting reader go on.
    void release();
    int releases() const { return releases_; }

private:
    QString path_;
    int fd_ = -1;
    int releases_ = 0;
    QTimer safety_;
};

// The other way round: a named pipe a fake script writes a line into once it
// has reached a point ("echo > signal"), and the test waits for that line
// without running its event loop, so that nothing the loop would deliver (a
// time limit running out) comes before it. The test holds both ends, so the
// script's write never blocks.
class FifoSignal {
public:
    explicit FifoSignal(const QString& path);
    ~FifoSignal();
    FifoSignal(const FifoSignal&) = delete;
    FifoSignal& operator=(const FifoSignal&) = delete;

    QString path() const { return path_; }
    // Blocks until a line has come, or the timeout has passed; true for a line.
    bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));

private:
    QString path_;
    int fd_ = -1;
};

// A named pipe that nothing should open. A reader that opens it finds it
// empty and at its end at once, so that a faulty reader cannot hold the test
// up, and the test can tell that it did. The pipe must still be there when
// the trap ends.
class FifoTrap {
public:
    explicit FifoTrap(const QString& path);
    ~FifoTrap();
    FifoTrap(const FifoTrap&) = delete;
    FifoTrap& operator=(const FifoTrap&) = delete;

    QString path() const { return path_; }
    // Whether anything has opened the pipe to read.
    bool wasOpened() const { return opened_; }

private:
    QString path_;
    std::atomic<bool> ending_{false};
    std::atomic<bool> opened_{false};
    // Holds an open for writing, which waits until a reader opens the pipe.
    std::thread watch_;
};

} // namespace tarnova::test

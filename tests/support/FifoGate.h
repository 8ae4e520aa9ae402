#pragma once

#include <QString>
#include <QTimer>

#include <chrono>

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

} // namespace tarnova::test

#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace tarnova::test {

// Holds every thread of the pool until it ends, so that work handed to the
// pool meanwhile waits in its queue.
class PoolHold {
public:
    explicit PoolHold(QThreadPool& pool);
    ~PoolHold();
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

private:
    int threads_;
    // Shared with the held threads, which still touch them as they go.
    std::shared_ptr<QSemaphore> started_ = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> release_ = std::make_shared<QSemaphore>();
};

} // namespace tarnova::test

/*
 * Occupies a thread pool with one waiting task per thread until the object ends.
 */
#include "PoolHold.h"

namespace tarnova::test {

PoolHold::PoolHold(QThreadPool& pool) : threads_(pool.maxThreadCount())
{
    for (int i = 0; i < threads_; ++i)
        pool.start([started = started_, release = release_] {
            started->release();
            release->acquire();
        });
    // Waits until the tasks run, since a queued one holds no thread.
    started_->acquire(threads_);
}

PoolHold::~PoolHold()
{
    release_->release(threads_);
}

} // namespace tarnova::test

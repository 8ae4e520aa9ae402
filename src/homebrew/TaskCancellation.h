#pragma once

#include <memory>

namespace tarnova {

// A cancellation flag a caller hands to the work it starts: the caller (or
// whoever it shares the flag with) sets it; the work looks at it where
// stopping is allowed. Copies share one flag. GUI thread only.
class TaskCancellation {
public:
    void cancel() { *flag_ = true; }
    bool isCancelled() const { return *flag_; }

private:
    std::shared_ptr<bool> flag_ = std::make_shared<bool>(false);
};

} // namespace tarnova

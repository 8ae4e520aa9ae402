#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tarnova {

// The wait between the last keystroke and the search it applies. One wait
// at a time: starting again replaces the pending one.
class SearchDebounceTimer {
public:
    virtual ~SearchDebounceTimer() = default;
    // Calls `fire` once after `interval` on the GUI thread, unless cancelled
    // or started again first.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Waits on the event loop's monotonic clock.
class SystemSearchDebounceTimer final : public SearchDebounceTimer {
public:
    SystemSearchDebounceTimer();

    void start(std::chrono::milliseconds interval, std::function<void()> fire) override;
    void cancel() override;
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

} // namespace tarnova

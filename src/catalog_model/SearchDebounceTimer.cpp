#include "SearchDebounceTimer.h"

namespace tarnova {

SystemSearchDebounceTimer::SystemSearchDebounceTimer()
{
    timer_.setSingleShot(true);
    // A keystroke pause of 0.2 s must not stretch by a coarse timer's 5 %.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The callback may start the next wait; it must not lose its own function meanwhile.
        const std::function<void()> fire = std::move(fire_);
        fire_ = nullptr;
        if (fire)
            fire();
    });
}

void SystemSearchDebounceTimer::start(std::chrono::milliseconds interval, std::function<void()> fire)
{
    fire_ = std::move(fire);
    timer_.start(interval);
}

void SystemSearchDebounceTimer::cancel()
{
    timer_.stop();
    fire_ = nullptr;
}

} // namespace tarnova

#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace tarnova::test {

// While it lives, each turn of the calling thread's event loop spends
// `perTurn` busy, as building a window does on the GUI thread: whatever
// reaches the thread waits for the next turn. `eachTurn` runs before each.
class BusyTurns {
public:
    explicit BusyTurns(std::chrono::milliseconds perTurn, std::function<void()> eachTurn = {});

private:
    QTimer turns_;
};

} // namespace tarnova::test

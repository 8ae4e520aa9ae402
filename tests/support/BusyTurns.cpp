/*
 * Holds up the event loop with a zero-interval timer whose handler spins, rather than sleeps,
 * until perTurn has passed on the steady clock.
 */
#include "BusyTurns.h"

namespace tarnova::test {

BusyTurns::BusyTurns(std::chrono::milliseconds perTurn, std::function<void()> eachTurn)
{
    QObject::connect(&turns_, &QTimer::timeout, [perTurn, eachTurn = std::move(eachTurn)] {
        if (eachTurn)
            eachTurn();
        const auto end = std::chrono::steady_clock::now() + perTurn;
        while (std::chrono::steady_clock::now() < end) {
        }
    });
    turns_.start(0);
}

} // namespace tarnova::test

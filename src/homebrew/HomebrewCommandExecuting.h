#pragma once

#include "BrewProcessRunning.h"
#include "TaskCancellation.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tarnova {

// One `brew` run of a cask operation.
struct HomebrewCommandRequest {
    // The cask token: the key under which the running process is registered and cancelled.
    QString token;
    QString executableURL;
    // The command line after the executable ("install", "--cask", token).
    QStringList arguments;
    // The child's complete environment.
    BrewEnvironment environment;
    // A later step of an operation under way, which goes on while the
    // program quits; a first step is new work (see HomebrewGlobalTurn).
    bool furtherStep = false;

    bool operator==(const HomebrewCommandRequest&) const = default;
};

// Runs the `brew` commands of cask operations one at a time and cancels them.
class HomebrewCommandExecuting {
public:
    using StartHandler = std::function<void()>;
    using OutputHandler = BrewProcessRunning::OutputHandler;

    virtual ~HomebrewCommandExecuting() = default;

    // Waits for the global turn, then runs the request. `onStart` is called
    // once the process runs and can be cancelled; `onOutput` gets every
    // cleaned chunk before the task completes. Throws CancellationError when
    // `cancellation` was set before the launch or the turn refused the
    // request as new work while the program quits, the launch error when the
    // process cannot start, and InvalidHomebrewTokenError (before waiting)
    // for a token or argument that is not in Homebrew's token form.
    virtual QCoro::Task<BrewProcessResult> execute(HomebrewCommandRequest request, StartHandler onStart,
                                                   OutputHandler onOutput, TaskCancellation cancellation = {}) = 0;

    // Interrupts the process tree running for `token`. False, doing nothing,
    // when no process is registered for it.
    virtual bool cancel(const QString& token) = 0;
};

} // namespace tarnova

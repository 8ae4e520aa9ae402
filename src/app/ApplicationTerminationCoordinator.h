#pragma once

#include "QuitQuestion.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tarnova {

// The answer to "may the application quit now?".
enum class TerminateReply { terminateCancel = 0, terminateNow = 1 };

// The application's delegate: asks before quitting while cask operations
// or maintenance commands are queued or running, and tells the crash
// reporter when the application becomes active or inactive, so that hang
// tracking runs only while it is active and no modal dialog is open. Every
// way of quitting ends in applicationShouldTerminate. GUI thread only.
class ApplicationTerminationCoordinator : public QObject {
    Q_OBJECT
public:
    explicit ApplicationTerminationCoordinator(QObject* parent = nullptr);

    // Replaceable actions. Until the main window shows, nothing counts as active.
    std::function<bool()> hasActiveOperations;
    // What the question names as running; read again at runningWorkChanged.
    std::function<RunningWork()> runningWork;
    // Asks the application to quit, which comes back here for the answer.
    std::function<void()> requestApplicationTermination;
    // Shows the quit question; true when the user chose to quit. The
    // windows put theirs in place with the main window; before that
    // nothing is active, so nothing asks.
    std::function<bool()> presentQuitConfirmation;

    TerminateReply applicationShouldTerminate();
    void applicationDidBecomeActive();
    void applicationWillResignActive();

Q_SIGNALS:
    // The work runningWork describes may have changed.
    void runningWorkChanged();
};

} // namespace tarnova

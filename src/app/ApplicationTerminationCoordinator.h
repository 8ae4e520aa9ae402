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
// way of quitting ends in applicationShouldTerminate. A quit that a signal
// asked for goes on by itself once nothing runs any more: whoever sent the
// signal (a logout, a service manager, a script) waits for the end, and
// nobody may be there to answer. GUI thread only.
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

    // Asks to quit for a signal by which the system or a terminal asks the
    // program to end; the request holds until an answer declines it.
    void requestTerminationForSignal();
    // A signal asked to quit, and no answer has declined it since.
    bool signalAskedToQuit() const { return signalAskedToQuit_; }

    TerminateReply applicationShouldTerminate();
    void applicationDidBecomeActive();
    void applicationWillResignActive();

Q_SIGNALS:
    // The work runningWork describes may have changed.
    void runningWorkChanged();
    void signalAskedToQuitChanged();

private:
    void setSignalAskedToQuit(bool asked);

    bool signalAskedToQuit_ = false;
};

} // namespace tarnova

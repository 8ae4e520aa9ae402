#include "ApplicationTerminationCoordinator.h"

#include "ApplicationLifecycle.h"

#include "support/CrashReporter.h"

namespace tarnova {

ApplicationTerminationCoordinator::ApplicationTerminationCoordinator(QObject* parent)
    : QObject(parent),
      hasActiveOperations([] { return false; }),
      runningWork([] { return RunningWork{}; }),
      requestApplicationTermination([] { terminateApplication(); }),
      presentQuitConfirmation([] { return true; })
{
}

void ApplicationTerminationCoordinator::requestTerminationForSignal()
{
    // Noted first: with the question already open, the request below is
    // dropped, and the open question follows the note instead.
    setSignalAskedToQuit(true);
    requestApplicationTermination();
}

TerminateReply ApplicationTerminationCoordinator::applicationShouldTerminate()
{
    if (!hasActiveOperations())
        return TerminateReply::terminateNow;
    if (presentQuitConfirmation())
        return TerminateReply::terminateNow;
    // "Keep Running" answers a signal's request as well; a later signal asks anew.
    setSignalAskedToQuit(false);
    return TerminateReply::terminateCancel;
}

void ApplicationTerminationCoordinator::setSignalAskedToQuit(bool asked)
{
    if (signalAskedToQuit_ == asked)
        return;
    signalAskedToQuit_ = asked;
    Q_EMIT signalAskedToQuitChanged();
}

void ApplicationTerminationCoordinator::applicationDidBecomeActive()
{
    noteApplicationDidBecomeActive();
}

void ApplicationTerminationCoordinator::applicationWillResignActive()
{
    noteApplicationWillResignActive();
}

} // namespace tarnova

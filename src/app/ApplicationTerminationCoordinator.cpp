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

TerminateReply ApplicationTerminationCoordinator::applicationShouldTerminate()
{
    if (!hasActiveOperations())
        return TerminateReply::terminateNow;
    return presentQuitConfirmation() ? TerminateReply::terminateNow : TerminateReply::terminateCancel;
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

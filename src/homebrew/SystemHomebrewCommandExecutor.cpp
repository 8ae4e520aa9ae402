/*
 * Runs each request through the process runner while holding the global turn, and stops a run by
 * its token. A token sits in launching_ once the turn is held, moves to runningProcesses_ when the
 * runner reports the process, and leaves both when the run ends. cancel() starts a ProcessTreeStop
 * on a registered process, or files the token in pendingCancels_ for registerProcess() to act on.
 * Once execute() has the turn, it has to release it on each way out, or other work keeps waiting.
 */
#include "SystemHomebrewCommandExecutor.h"

#include "DiagnosticLineFilter.h"
#include "HomebrewToken.h"
#include "SystemBrewProcessRunner.h"

#include "support/Error.h"
#include "support/ProcessHandle.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace tarnova {

namespace {

// Refused before anything waits or starts: the token and every word that
// is not an option must have Homebrew's token form.
void checkRequest(const HomebrewCommandRequest& request)
{
    if (!isHomebrewTokenForm(request.token))
        throw InvalidHomebrewTokenError(request.token);
    for (const QString& argument : request.arguments) {
        if (!argument.startsWith(u'-') && !isHomebrewTokenForm(argument))
            throw InvalidHomebrewTokenError(argument);
    }
}

} // namespace

SystemHomebrewCommandExecutor::SystemHomebrewCommandExecutor(std::shared_ptr<BrewProcessRunning> processRunner,
                                                             ProcessTreeSignalling signalling,
                                                             HomebrewGlobalTurn& globalTurn, QObject* parent)
    : QObject(parent),
      processRunner_(processRunner ? std::move(processRunner) : std::make_shared<SystemBrewProcessRunner>()),
      signalling_(std::move(signalling)),
      globalTurn_(globalTurn)
{
}

SystemHomebrewCommandExecutor::~SystemHomebrewCommandExecutor()
{
    // A cancel's later steps end with the executor.
    qDeleteAll(std::exchange(cancels_, {}));
}

std::optional<qint64> SystemHomebrewCommandExecutor::runningProcess(const QString& token) const
{
    const auto it = runningProcesses_.constFind(token);
    // The entry stays until execute() unregisters it, so a reaped process can still be listed
    // here.
    if (it == runningProcesses_.cend() || (*it)->hasEnded())
        return std::nullopt;
    return (*it)->pid();
}

QCoro::Task<BrewProcessResult> SystemHomebrewCommandExecutor::execute(HomebrewCommandRequest request,
                                                                      StartHandler onStart, OutputHandler onOutput,
                                                                      TaskCancellation cancellation)
{
    checkRequest(request);
    // The frame may outlive this executor; keep what the end of the run needs.
    QPointer<SystemHomebrewCommandExecutor> self(this);
    HomebrewGlobalTurn& turn = globalTurn_;
    const std::shared_ptr<BrewProcessRunning> runner = processRunner_;

    auto acquiring = turn.acquire(request.furtherStep ? TurnRequest::furtherStep : TurnRequest::newWork);
    // Refused as new work while the program quits: it never starts.
    if (!co_await acquiring)
        throw CancellationError();
    // Cancelled while waiting: the turn has been granted by now and has to go back before the
    // throw.
    if (cancellation.isCancelled()) {
        turn.release();
        throw CancellationError();
    }

    // Until here cancel() finds nothing under this token for this run; while it waits for its
    // turn, it is stopped through the TaskCancellation flag alone.
    if (self)
        self->launching_.insert(request.token);
    // Clears all three registries, since a launch that fails never reaches registerProcess() and
    // is still in launching_.
    const auto unregister = [&self, &request] {
        if (!self)
            return;
        self->launching_.remove(request.token);
        self->pendingCancels_.remove(request.token);
        self->runningProcesses_.remove(request.token);
    };
    try {
        auto running = runner->run(
            request.executableURL, request.arguments, request.environment,
            [self, token = request.token, onStart](const std::shared_ptr<ProcessHandle>& process) {
                if (self)
                    self->registerProcess(token, process);
                if (onStart)
                    onStart();
            },
            onOutput);
        BrewProcessResult result = co_await running;
        // Before the release: the next run may carry the same token, and its fresh entries must
        // not be the ones removed.
        unregister();
        turn.release();
        co_return result;
    } catch (...) {
        unregister();
        turn.release();
        throw;
    }
}

void SystemHomebrewCommandExecutor::registerProcess(const QString& token, const std::shared_ptr<ProcessHandle>& process)
{
    launching_.remove(token);
    runningProcesses_.insert(token, process);
    // remove() is true only if a cancel was waiting, so it is applied once, after the process is
    // registered.
    if (pendingCancels_.remove(token))
        startCancel(process);
}

bool SystemHomebrewCommandExecutor::cancel(const QString& token)
{
    if (const auto it = runningProcesses_.constFind(token); it != runningProcesses_.cend()) {
        // Once reaped, the run is over; its number may already be another's.
        if ((*it)->hasEnded()) {
            runningProcesses_.erase(it);
            return false;
        }
        startCancel(*it);
        return true;
    }
    // Output can arrive before the launched process is registered; a cancel
    // in between waits for the registration instead of being lost.
    if (launching_.contains(token)) {
        // A set, so repeated cancels during one launch start a single stop.
        pendingCancels_.insert(token);
        return true;
    }
    return false;
}

void SystemHomebrewCommandExecutor::startCancel(const std::shared_ptr<ProcessHandle>& process)
{
    // Compared by handle, not by token or number. A second cancel of the same process leaves the
    // stop under way alone, so its delays do not start over.
    const bool underWay = std::any_of(cancels_.cbegin(), cancels_.cend(),
                                      [&process](const ProcessTreeStop* cancel) { return cancel->top() == process; });
    if (underWay)
        return;
    auto* cancel = new ProcessTreeStop(process, signalling_, this);
    cancels_.append(cancel);
    // deleteLater, because this runs inside the stop's own signal; it is connected before start(),
    // so a finish cannot be missed.
    connect(cancel, &ProcessTreeStop::finished, this, [this, cancel] {
        cancels_.removeOne(cancel);
        cancel->deleteLater();
    });
    cancel->start();
}

} // namespace tarnova

/*
 * Runs the `brew` steps of one cask request in order and turns their course into store events,
 * analytics, crash reports and an outcome. A run first asks the store whether it may start and
 * checks the `brew` path, then publishes its start and goes through the steps. Each step launches
 * one process through the executor; its output passes through the aggregator and comes back as
 * progress for the store. An error from a step is sorted into cancelled, recovered or failed, and
 * only a failure is thrown on to the caller. All of this shares one set of collaborators, which a
 * run holds for itself.
 */
#include "HomebrewMutationCoordinator.h"

#include "AskpassScript.h"

#include "installed/HomebrewLocator.h"
#include "support/Analytics.h"
#include "support/CrashReporter.h"
#include "support/Localizable.h"
#include "support/Platform.h"

#include <QProcessEnvironment>

namespace tarnova {

namespace {

// Stands for a thrown exception that is not one of the program's errors
// wherever an error must be reported.
class UnexpectedError final : public Error {
public:
    explicit UnexpectedError(QString description) : description_(std::move(description)) {}

    QString typeName() const override { return QStringLiteral("UnexpectedError"); }
    QString domain() const override { return QStringLiteral("Tarnova.UnexpectedError"); }
    qint64 code() const override { return 0; }
    QString errorDescription() const override { return description_; }
    // Copies through the concrete type, so a report that keeps the clone does not depend on the
    // lifetime of the caught exception.
    std::unique_ptr<Error> clone() const override { return std::make_unique<UnexpectedError>(*this); }

private:
    QString description_;
};

// The thrown object behind a caught exception; it lives as long as the pointer does.
const std::exception* exceptionOf(const std::exception_ptr& pointer)
{
    // An exception_ptr cannot be inspected directly; rethrowing it and catching by reference gives
    // access to the object.
    try {
        std::rethrow_exception(pointer);
    } catch (const std::exception& exception) {
        return &exception;
    } catch (...) {
        // Something thrown that is no std::exception, an int for instance, has no usable base.
        // Callers must expect null; handleStepError() puts an empty UnexpectedError in its place.
        return nullptr;
    }
}

// An exception as one of the program's errors, for spans and reports.
std::unique_ptr<Error> reportableError(const std::exception& exception)
{
    // clone() keeps the concrete type of a program error. Of a foreign exception only the what()
    // text survives.
    if (const auto* error = dynamic_cast<const Error*>(&exception))
        return error->clone();
    return std::make_unique<UnexpectedError>(QString::fromLocal8Bit(exception.what()));
}

const HomebrewCommandFailure* commandFailureOf(const std::exception& error)
{
    // Null has two causes: the error is not a LocalHomebrewError, or it is one without a command
    // result, such as a missing `brew`. A non-null answer therefore means that a `brew` command
    // ran and failed.
    const auto* local = dynamic_cast<const LocalHomebrewError*>(&error);
    return local ? local->commandFailure() : nullptr;
}

bool isCancellation(const std::exception* error)
{
    // dynamic_cast of a null pointer gives null, so the null that exceptionOf() may return counts
    // as no cancellation.
    return dynamic_cast<const CancellationError*>(error) != nullptr;
}

bool isCancellationRequested(const std::optional<CaskOperationState>& state)
{
    // An absent state, or one that is no longer running, counts as not requested. The question
    // must therefore be asked before a fail or clear event replaces the running state.
    const CaskOperationState::Running* running = state ? state->asRunning() : nullptr;
    return running && running->cancellationRequested;
}

// Kinds that come from the user's machine, network or choices rather than
// from a defect; the askpass list differs from the step list in one member.
bool isUncapturedKind(HomebrewFailureKind kind, bool askpass)
{
    // True means that the failure is not sent as a crash report. Kinds that are not listed fall to
    // the default and are reported, so a newly added kind is reported until it is listed here.
    switch (kind) {
    case HomebrewFailureKind::checksumMismatch:
    case HomebrewFailureKind::dmgReadOnly:
    case HomebrewFailureKind::homebrewRuntimeIncompatible:
    case HomebrewFailureKind::networkFailure:
    case HomebrewFailureKind::platformUnsupported:
    case HomebrewFailureKind::quarantineInvalid:
    case HomebrewFailureKind::requireSHAPolicy:
    case HomebrewFailureKind::storageFull:
    case HomebrewFailureKind::sudoNotAdmin:
    case HomebrewFailureKind::sudoPolicyDenied: return true;
    // A declined password prompt is an ordinary choice when a command fails by it, but it is
    // reported when it comes up while the askpass script is being prepared.
    case HomebrewFailureKind::sudoDeclined: return !askpass;
    default: return false;
    }
}

QString firstArgument(const QStringList& arguments)
{
    // constFirst() must not be called on an empty list. The empty string returned instead equals
    // none of the subcommands it is compared with.
    return arguments.isEmpty() ? QString() : arguments.constFirst();
}

} // namespace

// Everything a run needs apart from its request and hooks. It is held by shared_ptr, both by the
// coordinator and by each run's coroutine frames, while callbacks handed to others hold it weakly.
struct HomebrewMutationCoordinator::Collaborators {
    // Not owned. The pointer turns null when the store is destroyed; from then on apply() does
    // nothing and state() gives nullopt, so a run under way can still finish its process and
    // cleanup.
    QPointer<CaskOperationStore> store;
    std::shared_ptr<HomebrewCommandExecuting> executor;
    BrewBinaryProvider brewBinaryProvider;
    AskpassProvider askpassProvider;
    std::shared_ptr<const FileManager> fileManager;
    std::shared_ptr<BrewOutputAggregator> aggregator;

    void apply(const CaskOperationEvent& event, const QString& token) const
    {
        if (store)
            store->apply(event, token);
    }

    std::optional<CaskOperationState> state(const QString& token) const
    {
        return store ? store->state(token) : std::nullopt;
    }

    QString validateBrewBinary() const
    {
        // The provider is asked anew at each call and nothing is cached. An unset provider and one
        // that finds nothing end in the same error.
        const std::optional<QString> brew = brewBinaryProvider ? brewBinaryProvider() : std::nullopt;
        if (!brew)
            throw LocalHomebrewError::brewBinaryNotFound();
        // The path has to suit the machine's architecture too, so a `brew` that exists can still
        // be rejected here.
        if (!isBrewPathCompatible(*brew, isArm64Machine()))
            throw LocalHomebrewError::incompatibleBrewPath();
        return *brew;
    }

    void applyProgressUpdate(const BrewOutputProgressUpdate& update, const QString& token) const
    {
        const std::optional<CaskOperationState> current = state(token);
        const CaskOperationState::Running* running = current ? current->asRunning() : nullptr;
        // Parses arrive late: a finished, failed or cancelling operation keeps its state.
        if (!running || running->progress.phase == CaskOperationPhase::canceling)
            return;
        // Starts from a copy of the current progress, so whatever the update leaves out, such as
        // the byte counts during a mere phase change, stays as it was.
        CaskOperationProgress progress = running->progress;
        // A new download check makes the counts of the previous download stale. Only the counts
        // are dropped here; the phase itself is set further down.
        if (update.phase == CaskOperationPhase::checkingDownload) {
            progress.completedBytes.reset();
            progress.totalBytes.reset();
        }
        // Byte counts imply the downloading phase, but an explicit phase in the same update is
        // applied after this and wins.
        if (update.byteProgress) {
            progress.phase = CaskOperationPhase::downloading;
            progress.completedBytes = update.byteProgress->completed;
            progress.totalBytes = update.byteProgress->total;
        }
        if (update.phase == CaskOperationPhase::usingCachedDownload) {
            // A cached file counts as fully downloaded.
            progress.completedBytes = update.cachedDownloadSize;
            // With both counts equal the status shows a full amount: a cached file of 3,000,000
            // bytes reads "3 / 3 MB".
            progress.totalBytes = update.cachedDownloadSize;
            progress.phase = CaskOperationPhase::usingCachedDownload;
        } else if (update.phase) {
            // Once `brew` changes the installation the operation may no longer be cancelled. This
            // event goes out before the progress event, so the performing phase never shows while
            // cancelling is still offered.
            if (*update.phase == CaskOperationPhase::performing)
                apply(CaskOperationEvent::setCancellable(false), token);
            progress.phase = *update.phase;
        }
        apply(CaskOperationEvent::progress(progress), token);
    }

    StringDictionary crashReportTags(const HomebrewMutationSequenceRequest& request) const
    {
        // The context's tags come first and the facts of the request are added to them.
        StringDictionary tags = request.context.crashReportTags();
        tags.insert(QStringLiteral("brew.action"), actionKey(request.action));
        tags.insert(QStringLiteral("brew.cask"), request.token);
        tags.insert(QStringLiteral("brew.origin"), rawValue(request.origin));
        // Read from the live state, so the tag appears only while the operation still counts as
        // running. Without a request the tag is left out rather than set to "false".
        if (isCancellationRequested(state(request.token)))
            tags.insert(QStringLiteral("brew.cancellation_requested"), QStringLiteral("true"));
        return tags;
    }
};

namespace {

CaskOperationProgress progressAt(const HomebrewMutationSequenceRequest& request, CaskOperationPhase phase)
{
    // Both byte counts start unknown, so a step never shows the amounts of the step before it.
    return {request.token, request.displayName, request.action, phase, std::nullopt, std::nullopt};
}

} // namespace

// A null file manager or aggregator is replaced by a default one. The executor and the askpass
// provider have no such fallback: they are used without a check and must be set.
HomebrewMutationCoordinator::HomebrewMutationCoordinator(CaskOperationStore* operationStore,
                                                         std::shared_ptr<HomebrewCommandExecuting> commandExecutor,
                                                         BrewBinaryProvider brewBinaryProvider,
                                                         AskpassProvider askpassProvider,
                                                         std::shared_ptr<const FileManager> fileManager,
                                                         std::shared_ptr<BrewOutputAggregator> outputAggregator,
                                                         QObject* parent)
    : QObject(parent),
      parts_(std::make_shared<Collaborators>(Collaborators{
          operationStore, std::move(commandExecutor), std::move(brewBinaryProvider), std::move(askpassProvider),
          fileManager ? std::move(fileManager) : FileManager::sharedDefaultManager(),
          outputAggregator ? std::move(outputAggregator) : std::make_shared<BrewOutputAggregator>()}))
{
}

// Gives up only this object's share of the collaborators; it neither cancels nor waits for a run
// under way.
HomebrewMutationCoordinator::~HomebrewMutationCoordinator() = default;

CaskOperationStore* HomebrewMutationCoordinator::operationStore() const
{
    // Null once the store has been destroyed.
    return parts_->store;
}

HomebrewCommandExecuting& HomebrewMutationCoordinator::commandExecutor() const
{
    return *parts_->executor;
}

QString HomebrewMutationCoordinator::validateBrewBinary() const
{
    return parts_->validateBrewBinary();
}

void HomebrewMutationCoordinator::applyProgressUpdate(const BrewOutputProgressUpdate& update, const QString& token)
{
    parts_->applyProgressUpdate(update, token);
}

StringDictionary HomebrewMutationCoordinator::crashReportTags(const HomebrewMutationSequenceRequest& request) const
{
    return parts_->crashReportTags(request);
}

// The run's frame holds the collaborators, so a run that outlives this
// object still finds everything it needs.
QCoro::Task<HomebrewMutationOutcome> HomebrewMutationCoordinator::run(HomebrewMutationSequenceRequest request,
                                                                      HomebrewMutationHooks hooks,
                                                                      TaskCancellation cancellation)
{
    // Taken before the first suspension. From here on the run reaches its collaborators through
    // this copy and not through the member.
    const std::shared_ptr<Collaborators> parts = parts_;
    const QString token = request.token;
    // A refusal leaves no trace: no event is applied, no hook is called and nothing is tracked. A
    // store that is already gone refuses as well.
    if (!parts->store || !parts->store->canStart(request.action, token))
        co_return HomebrewMutationOutcome::refused;

    const bool holds = hooks.caskroomHoldsApplication();
    try {
        // Called only for its exceptions; the path is dropped because runStep() looks it up again
        // before each launch. Checking here lets a missing `brew` fail the operation before it is
        // shown as started.
        parts->validateBrewBinary();
    } catch (const std::exception& error) {
        parts->apply(CaskOperationEvent::fail(operationFailure(error, holds, std::nullopt)), token);
        // No step has begun, so there is no span to finish.
        reportFailure(*parts, error, request, nullptr);
        throw;
    }

    // Output left from an earlier run of the same token must not flow into the progress of this
    // one.
    parts->aggregator->reset(token);
    // These two actions have no download to prepare, so they show the action's own word from the
    // start.
    const bool performsAtOnce
        = request.action == CaskAction::updatingHomebrew || request.action == CaskAction::uninstalling;
    parts->apply(CaskOperationEvent::start(progressAt(request, performsAtOnce ? CaskOperationPhase::performing
                                                                               : CaskOperationPhase::preparing),
                                           false),
                 token);
    addCaskActionStartedBreadcrumb(request.action, token, request.origin);

    // The request and the hooks are passed by reference and live in this frame. The task must be
    // awaited here, which keeps the frame alive until the last step has ended, and not be
    // detached.
    auto stepping = runSteps(parts, request, hooks, cancellation);
    switch (co_await stepping) {
    // handleStepError() has already refreshed and cleared the state for these two outcomes. A
    // failure does not reach the switch at all: it leaves through the co_await as an exception,
    // with the failure already in the store.
    case StepOutcome::recovered: co_return HomebrewMutationOutcome::recovered;
    case StepOutcome::cancelled: co_return HomebrewMutationOutcome::cancelled;
    case StepOutcome::next: break;
    }

    // Reached when each step either succeeded or recovered with continueSequence. Such a recovery
    // has been tracked on its own before, so that run is counted as recovered and as completed.
    trackCaskActionCompleted(request.action, token, request.origin);
    // The state still shows the run while the caller refreshes.
    auto refreshing = hooks.refresh();
    co_await refreshing;
    parts->apply(CaskOperationEvent::clear(), token);
    parts->aggregator->reset(token);
    co_return HomebrewMutationOutcome::completed;
}

QCoro::Task<HomebrewMutationCoordinator::StepOutcome>
HomebrewMutationCoordinator::runSteps(std::shared_ptr<Collaborators> parts,
                                      const HomebrewMutationSequenceRequest& request,
                                      const HomebrewMutationHooks& hooks, TaskCancellation cancellation)
{
    const QString& token = request.token;
    // An empty list of steps starts no process and ends as `next`, which run() treats as
    // completed.
    for (qsizetype index = 0; index < request.steps.size(); ++index) {
        const HomebrewMutationStep& step = request.steps.at(index);
        // run() has set up the state for the first step, so only later steps need this. The reset
        // comes first, so that output of the step before cannot colour the new progress.
        if (index > 0) {
            parts->aggregator->reset(token);
            parts->apply(CaskOperationEvent::progress(progressAt(request, request.action == CaskAction::updatingHomebrew
                                                                              ? CaskOperationPhase::performing
                                                                              : CaskOperationPhase::preparing)),
                         token);
            // Between two steps there is no process to interrupt. Cancelling stays off until the
            // start handler in runStep() applies the step's own setting.
            parts->apply(CaskOperationEvent::setCancellable(false), token);
        }
        // The span is named after the subcommand, "install" for the arguments "install", "--cask"
        // and a token.
        const QString spanName = step.arguments.isEmpty() ? QStringLiteral("brew") : step.arguments.constFirst();
        const std::unique_ptr<CrashSpan> span = CrashReporterProvider::shared().startSpan(spanName, QStringLiteral("brew"));

        // A co_await is not allowed inside a catch block, and handling the error awaits a refresh.
        // The exception is therefore stored here and dealt with after the block.
        std::exception_ptr error;
        try {
            // Every step after the first is marked as a further step, so it still gets the global
            // turn while the program quits and new work is refused.
            auto stepRun = runStep(parts, token, step.arguments, step.cancellable, step.environmentOverrides,
                                   index > 0, cancellation);
            co_await stepRun;
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            span->finish();
            continue;
        }
        // The span is left open, because the handler decides whether it ends normally or with an
        // error. For a real failure the await rethrows, which ends the loop and the run.
        auto handling = handleStepError(parts, error, step, request, hooks, *span);
        const StepOutcome outcome = co_await handling;
        // `next` after an error means that the step recovered and the sequence goes on, or is
        // complete if this was the last step.
        if (outcome != StepOutcome::next)
            co_return outcome;
    }
    co_return StepOutcome::next;
}

QCoro::Task<HomebrewMutationCoordinator::StepOutcome>
HomebrewMutationCoordinator::handleStepError(std::shared_ptr<Collaborators> parts, std::exception_ptr error,
                                             const HomebrewMutationStep& step,
                                             const HomebrewMutationSequenceRequest& request,
                                             const HomebrewMutationHooks& hooks, CrashSpan& span)
{
    const QString& token = request.token;
    // Points into the object that the `error` parameter keeps alive. The parameter is held by
    // value in this frame, so the pointer stays valid across the awaits below.
    const std::exception* exception = exceptionOf(error);
    // Stands in when something other than a std::exception was thrown, so the code below can work
    // with a reference. The original is still what gets rethrown at the end.
    const UnexpectedError foreign{QString()};
    const std::exception& thrown = exception ? *exception : foreign;
    const HomebrewCommandFailure* failure = commandFailureOf(thrown);

    // Ends the run without a failure.
    const auto clearRun = [&parts, &token] {
        parts->apply(CaskOperationEvent::clear(), token);
        parts->aggregator->reset(token);
    };

    // Cancellation is tested first, so a cancelled step is never tracked as recovered or reported
    // as failed. The refresh runs before the state is cleared, so the operation stays visible
    // until its results have been read.
    if (isCancellation(exception)) {
        span.finish();
        auto refreshing = hooks.refresh();
        co_await refreshing;
        clearRun();
        co_return StepOutcome::cancelled;
    }

    // recoverIf is asked only when a `brew` command itself failed. A missing `brew` or a failed
    // askpass script never counts as recovered, whatever the hook would say.
    if (failure && step.recoverIf && step.recoverIf()) {
        span.finish();
        trackCaskActionRecovered(request.action, token, request.origin);
        // Nothing is cleared here because the operation goes on: the next step resets the
        // aggregator, and run() clears the state at the end.
        if (step.recoveryBehavior == HomebrewMutationRecoveryBehavior::continueSequence)
            co_return StepOutcome::next;
        auto refreshing = hooks.refresh();
        co_await refreshing;
        clearRun();
        co_return StepOutcome::recovered;
    }

    // `brew` did its work but still exited with an error. Whether that is good enough is judged
    // from the machine's state, so the refresh has to come before the hook is asked.
    if (failure && failure->kind == HomebrewFailureKind::exitNonzeroAfterSuccess
        && request.action != CaskAction::updatingHomebrew) {
        auto refreshing = hooks.refresh();
        co_await refreshing;
        // When the hook declines, control falls through to the failure path with the span still
        // open, so that it can be finished with the error.
        if (hooks.acceptsNonzeroExit()) {
            span.finish();
            trackCaskActionRecovered(request.action, token, request.origin);
            clearRun();
            co_return StepOutcome::recovered;
        }
    }

    // Must come before the fail event: the crash tags read the running state to tell whether a
    // cancellation was requested, and the fail event replaces that state.
    reportFailure(*parts, thrown, request, &span);
    // Asked now rather than taken from the start of the run, as the steps may have changed the
    // Caskroom since.
    const bool holds = hooks.caskroomHoldsApplication();
    std::optional<QString> title;
    if (request.action == CaskAction::updatingHomebrew)
        title = localized(QStringLiteral("Homebrew Update Failed"));
    parts->apply(CaskOperationEvent::fail(operationFailure(thrown, holds, title)), token);
    // The program believed in an installation that `brew` does not know, so the installed state is
    // read again. The failure is applied first and does not wait for this.
    if (isNotInstalledFailure(thrown)) {
        auto refreshing = hooks.refresh();
        co_await refreshing;
    }
    parts->aggregator->reset(token);
    // Rethrows the original object, so the caller of run() sees the same exception type that the
    // step threw.
    std::rethrow_exception(error);
}

// Returns normally only for exit status 0; every other end is an exception. The parameters are
// taken by value because the coroutine suspends and must not depend on the caller's objects.
QCoro::Task<> HomebrewMutationCoordinator::runStep(std::shared_ptr<Collaborators> parts, QString token,
                                                   QStringList arguments, bool cancellable, BrewEnvironment overrides,
                                                   bool furtherStep, TaskCancellation cancellation)
{
    // Looked up again for each step, since an earlier step or the user may have changed the
    // installation in the meantime.
    const QString brew = parts->validateBrewBinary();

    QString script;
    try {
        auto writing = parts->askpassProvider(token);
        script = co_await writing;
    } catch (const std::exception& error) {
        // Any error of the provider is turned into an askpass error, which keeps it apart from a
        // failure of the command: commandFailureOf() finds no command in it, so no recovery is
        // tried.
        throw askpassUnavailableError(error);
    } catch (...) {
        throw LocalHomebrewError::askpassUnavailable(AskpassFailureStage::unknown,
                                                     HomebrewFailureKind::askpassUnavailable);
    }

    // The process's own environment as it is now, the step's additions, and
    // then the two variables that must always win.
    BrewEnvironment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        environment.insert(it.key(), it.value());
    environment.insert(QStringLiteral("HOMEBREW_NO_ASK"), QStringLiteral("1"));
    environment.insert(QStringLiteral("SUDO_ASKPASS"), script);

    // The executor belongs to the collaborators. Handlers that held them strongly could form an
    // ownership cycle if the executor kept the handlers.
    const std::weak_ptr<Collaborators> weak = parts;
    std::optional<BrewProcessResult> result;
    std::exception_ptr failure;
    try {
        auto executing = parts->executor->execute(
            HomebrewCommandRequest{token, brew, arguments, environment, furtherStep},
            [weak, token, cancellable] {
                // Cancelling is allowed only from here on, when a process is registered that the
                // executor can interrupt.
                if (const auto held = weak.lock())
                    held->apply(CaskOperationEvent::setCancellable(cancellable), token);
            },
            [weak, token](const QString& chunk) {
                if (const auto held = weak.lock())
                    forwardOutput(held, chunk, token);
            },
            cancellation);
        result = co_await executing;
    } catch (...) {
        // Stored rather than handled in place, since the script must be removed first and that
        // removal is awaited.
        failure = std::current_exception();
    }
    if (failure) {
        // The script is removed on this path too, so a launch that failed or was cancelled leaves
        // none behind.
        auto removing = removeAskpassScript(script);
        co_await removing;
        std::rethrow_exception(failure);
    }

    // Looked up before the removal, so the answer does not depend on what the cleanup deletes. It
    // lets the classification tell a dismissed password prompt from other failures.
    const bool promptCancelled = parts->fileManager->fileExists(askpassCancelMarkerPath(script));
    auto removing = removeAskpassScript(script);
    co_await removing;

    // Success wins over a cancellation request: when the interrupt comes too late and `brew` still
    // exits with 0, the step counts as done.
    if (result->terminationStatus == 0)
        co_return;
    // brew answers the interrupt of a cancel by exiting 130, or dies of the signal.
    if (result->endedThroughInterrupt() && isCancellationRequested(parts->state(token)))
        throw CancellationError();
    // An interrupt that nobody requested in the program also ends here and is classified like any
    // other failed command.
    const QString diagnostic = BrewOutputAggregator::diagnostic(result->outputTail);
    throw LocalHomebrewError::brewCommandFailed(HomebrewCommandFailure::classify(
        arguments, result->terminationStatus, diagnostic, isArm64Machine(), promptCancelled));
}

void HomebrewMutationCoordinator::forwardOutput(const std::shared_ptr<Collaborators>& parts, const QString& chunk,
                                                const QString& token)
{
    const std::weak_ptr<Collaborators> weak = parts;
    // The aggregator hands its updates to the callback, possibly after this call has returned. The
    // callback holds the collaborators weakly, so a late update finds nothing to change once they
    // are gone.
    parts->aggregator->ingest(chunk, token, [weak, token](const BrewOutputProgressUpdate& update) {
        if (const auto held = weak.lock())
            held->applyProgressUpdate(update, token);
    });
}

void HomebrewMutationCoordinator::reportFailure(const Collaborators& parts, const std::exception& error,
                                                const HomebrewMutationSequenceRequest& request, CrashSpan* span)
{
    // The span and the crash report need one of the program's errors, whereas the checks below
    // look at the original exception.
    const std::unique_ptr<Error> reportable = reportableError(error);
    if (span)
        span->finishWithError(*reportable);

    const auto* local = dynamic_cast<const LocalHomebrewError*>(&error);
    // Actions without a word are left out of the analytics; the crash report below does not depend
    // on this.
    if (const std::optional<QString> action = actionWord(request.action)) {
        StringDictionary parameters = caskActionEventParameters(*action, request.token, request.origin);
        // Only the program's own Homebrew errors carry a failure kind, so for others the parameter
        // is absent.
        if (local)
            parameters.insert(QStringLiteral("failureClass"), rawValue(local->failureKind()));
        trackAnalyticsEvent(QStringLiteral("Cask.actionFailed"), parameters);
    }
    if (shouldCaptureFailure(error, request.action, request.context))
        captureReportableError(*reportable, parts.crashReportTags(request));
}

bool HomebrewMutationCoordinator::shouldCaptureFailure(const std::exception& error, CaskAction action,
                                                       const HomebrewMutationContext& context)
{
    const auto* local = dynamic_cast<const LocalHomebrewError*>(&error);
    // An error of any other type is unexpected here and is always reported.
    if (!local)
        return true;
    // Decides by the alternative the error holds. One without a branch of its own reaches the last
    // else and is reported, so a newly added alternative is reported by default.
    return std::visit(
        [action, &context](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, LocalHomebrewError::BrewBinaryNotFound>) {
                return false;
            } else if constexpr (std::is_same_v<T, LocalHomebrewError::AskpassUnavailable>) {
                // Uses the askpass list, in which a declined prompt does not count as ordinary.
                return !isUncapturedKind(value.failureKind, true);
            } else if constexpr (std::is_same_v<T, LocalHomebrewError::BrewCommandFailed>) {
                const HomebrewFailureKind kind = value.failure.kind;
                if (isUncapturedKind(kind, false))
                    return false;
                // A version mismatch is news only when the versions were known to differ.
                if (kind == HomebrewFailureKind::adoptVersionMismatch && action != CaskAction::updatingHomebrew
                    && context.adoptionPlan) {
                    // With a plan that says homebrewNewer or homebrewOlder the mismatch is
                    // reported, with any other relationship it is not. Without a plan this test is
                    // skipped and the mismatch is reported.
                    const auto relationship = context.adoptionPlan->versionRelationship;
                    return relationship == CaskAdoptionVersionRelationship::homebrewNewer
                           || relationship == CaskAdoptionVersionRelationship::homebrewOlder;
                }
                return true;
            } else {
                return true;
            }
        },
        local->value());
}

bool HomebrewMutationCoordinator::isNotInstalledFailure(const std::exception& error)
{
    const HomebrewCommandFailure* failure = commandFailureOf(error);
    // Errors that carry no command result answer false.
    return failure && failure->kind == HomebrewFailureKind::notInstalled;
}

CaskOperationFailure HomebrewMutationCoordinator::operationFailure(const std::exception& error,
                                                                   bool caskroomHoldsApplication,
                                                                   const std::optional<QString>& title)
{
    // Filled in layers: first title and message, then the kind, then the recoveries. Errors
    // without a command return early, with a message and a kind but no recovery offered.
    CaskOperationFailure failure;
    failure.title = title;
    // The general kind, kept unless one of the more specific cases below replaces it.
    failure.kind = CaskOperationFailure::Kind::brewCommand;
    if (const auto* known = dynamic_cast<const Error*>(&error))
        failure.message = localizedDescription(*known);
    else
        failure.message = QString::fromLocal8Bit(error.what());

    const auto* local = dynamic_cast<const LocalHomebrewError*>(&error);
    if (!local)
        return failure;
    if (std::holds_alternative<LocalHomebrewError::BrewBinaryNotFound>(local->value()))
        failure.kind = CaskOperationFailure::Kind::homebrewMissing;
    else if (std::holds_alternative<LocalHomebrewError::AppBundleNotFound>(local->value()))
        failure.kind = CaskOperationFailure::Kind::applicationUnavailable;

    const HomebrewCommandFailure* command = local->commandFailure();
    if (!command)
        return failure;
    // The one command failure that changes the kind as well, because the user has to grant a
    // permission in the system settings rather than repeat the command.
    if (command->kind == HomebrewFailureKind::permissionDenied) {
        failure.kind = CaskOperationFailure::Kind::appManagementDenied;
        failure.recoveries.insert(CaskRecoveryAction::openAppManagementSettings);
    }
    if (command->kind == HomebrewFailureKind::adoptVersionMismatch)
        failure.recoveries.insert(CaskRecoveryAction::replaceWithHomebrew);
    if (command->kind == HomebrewFailureKind::strandedCaskroomApp)
        failure.recoveries.insert(CaskRecoveryAction::repairAndReinstall);
    // Applies to a failed upgrade of whatever kind. A permission failure during an upgrade, with
    // the application held in the Caskroom, thus offers both the settings and the repair.
    if (firstArgument(command->arguments) == QLatin1String("upgrade") && caskroomHoldsApplication)
        failure.recoveries.insert(CaskRecoveryAction::repairAndReinstall);
    // The recoveries form a set, so an action that was already added above and is suggested again
    // here is offered once.
    failure.recoveries.unite(recoveryActions(command->kind, command->arguments, command->diagnostic));
    return failure;
}

QSet<CaskRecoveryAction> HomebrewMutationCoordinator::recoveryActions(HomebrewFailureKind kind,
                                                                      const QStringList& arguments,
                                                                      const QString& diagnostic)
{
    const QString subcommand = firstArgument(arguments);
    switch (kind) {
    case HomebrewFailureKind::appConflict:
        // Adopting is offered only if this install has not tried it: "install", "--cask" and a
        // token gives both actions, while the same command with "--adopt" leaves only the
        // replacement.
        if (subcommand == QLatin1String("install") && !arguments.contains(QStringLiteral("--adopt")))
            return {CaskRecoveryAction::adoptExisting, CaskRecoveryAction::replaceWithHomebrew};
        return {CaskRecoveryAction::replaceWithHomebrew};
    case HomebrewFailureKind::binaryConflict:
    case HomebrewFailureKind::packageAlreadyInstalled:
    case HomebrewFailureKind::packageNewerInstalled:
    case HomebrewFailureKind::packageUpgradeFailed: return {CaskRecoveryAction::replaceWithHomebrew};
    case HomebrewFailureKind::homebrewRuntimeIncompatible: return {CaskRecoveryAction::updateHomebrew};
    case HomebrewFailureKind::missingArtifactSource:
        // If the diagnostic names the Caskroom, nothing is suggested here. operationFailure() may
        // still add the repair from its own check of the Caskroom.
        if (subcommand == QLatin1String("upgrade") && !diagnostic.contains(QLatin1String("Caskroom")))
            return {CaskRecoveryAction::repairAndReinstall};
        return {};
    case HomebrewFailureKind::missingUninstallScript:
        // The missing script blocks a plain uninstall, so forcing it is the way on. During an
        // upgrade the aim is to keep the application, hence a repair instead.
        if (subcommand == QLatin1String("uninstall"))
            return {CaskRecoveryAction::forceUninstall};
        if (subcommand == QLatin1String("upgrade"))
            return {CaskRecoveryAction::repairAndReinstall};
        return {};
    // Kinds such as permissionDenied and strandedCaskroomApp get their recoveries in
    // operationFailure(), so an empty set here does not mean that the user is offered none.
    default: return {};
    }
}

} // namespace tarnova

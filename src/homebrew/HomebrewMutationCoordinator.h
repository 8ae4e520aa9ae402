#pragma once

#include "BrewOutputAggregator.h"
#include "CaskOperationStore.h"
#include "HomebrewCommandExecuting.h"
#include "HomebrewMutationSequence.h"

#include "installed/FileManager.h"
#include "support/HomebrewFailure.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

class CrashSpan;

// Carries out cask operations: checks that one may start, runs its `brew`
// steps one after another through the command executor, keeps the cask's
// operation state in step, and turns how `brew` ended into success,
// cancellation, a forgiven failure or a failure, reported to analytics and
// the crash reporter. GUI thread only. A run keeps its working values
// itself, so runs of different casks may be in progress together (their
// processes still take turns in the executor).
class HomebrewMutationCoordinator final : public QObject {
    Q_OBJECT
public:
    // The `brew` to run; nothing when none is found.
    using BrewBinaryProvider = std::function<std::optional<QString>()>;
    // Writes a fresh askpass script for one step of the token's operation and returns its path.
    using AskpassProvider = std::function<QCoro::Task<QString>(QString token)>;

    HomebrewMutationCoordinator(CaskOperationStore* operationStore,
                                std::shared_ptr<HomebrewCommandExecuting> commandExecutor,
                                BrewBinaryProvider brewBinaryProvider, AskpassProvider askpassProvider,
                                std::shared_ptr<const FileManager> fileManager,
                                std::shared_ptr<BrewOutputAggregator> outputAggregator, QObject* parent = nullptr);
    ~HomebrewMutationCoordinator() override;

    CaskOperationStore* operationStore() const;
    HomebrewCommandExecuting& commandExecutor() const;

    // Runs the operation to its end. Returns how it ended when it was refused
    // at the start, completed, was cancelled, or ended through a forgiven
    // failure or an accepted nonzero exit; otherwise throws the failed step's
    // error, after storing the cask's failed state. Never throws
    // CancellationError. `cancellation` stops a step that has not started its
    // process yet.
    QCoro::Task<HomebrewMutationOutcome> run(HomebrewMutationSequenceRequest request, HomebrewMutationHooks hooks,
                                             TaskCancellation cancellation = {});

    // The `brew` to run, or LocalHomebrewError (brewBinaryNotFound, incompatibleBrewPath).
    QString validateBrewBinary() const;

    // Merges one parse of the token's output into its running progress;
    // nothing unless the cask still runs and no cancel was asked for.
    void applyProgressUpdate(const BrewOutputProgressUpdate& update, const QString& token);

    // The crash-report tags of a failed operation.
    StringDictionary crashReportTags(const HomebrewMutationSequenceRequest& request) const;

    // Whether a failed operation goes to the crash reporter.
    static bool shouldCaptureFailure(const std::exception& error, CaskAction action,
                                     const HomebrewMutationContext& context);
    // A `brew` run that failed because the cask is not installed.
    static bool isNotInstalledFailure(const std::exception& error);

    // The failure the user sees for an error; `title` is kept as given.
    static CaskOperationFailure operationFailure(const std::exception& error, bool caskroomHoldsApplication,
                                                 const std::optional<QString>& title);
    // The recoveries a failed `brew` run offers, by its kind, subcommand and diagnostic.
    static QSet<CaskRecoveryAction> recoveryActions(HomebrewFailureKind kind, const QStringList& arguments,
                                                    const QString& diagnostic);

private:
    struct Collaborators;
    // `next` goes on with the following step; the others end the run.
    enum class StepOutcome { next, recovered, cancelled };

    static QCoro::Task<StepOutcome> runSteps(std::shared_ptr<Collaborators> parts,
                                             const HomebrewMutationSequenceRequest& request,
                                             const HomebrewMutationHooks& hooks, TaskCancellation cancellation);
    static QCoro::Task<> runStep(std::shared_ptr<Collaborators> parts, QString token, QStringList arguments,
                                 bool cancellable, BrewEnvironment overrides, bool furtherStep,
                                 TaskCancellation cancellation);
    static QCoro::Task<StepOutcome> handleStepError(std::shared_ptr<Collaborators> parts, std::exception_ptr error,
                                                    const HomebrewMutationStep& step,
                                                    const HomebrewMutationSequenceRequest& request,
                                                    const HomebrewMutationHooks& hooks, CrashSpan& span);
    static void forwardOutput(const std::shared_ptr<Collaborators>& parts, const QString& chunk, const QString& token);
    static void reportFailure(const Collaborators& parts, const std::exception& error,
                              const HomebrewMutationSequenceRequest& request, CrashSpan* span);

    std::shared_ptr<Collaborators> parts_;
};

} // namespace tarnova

// The cask operations that change the machine through `brew`, their hooks, and update all.

#include "LocalHomebrewService.h"

#include "installed/HomebrewLocator.h"
#include "support/Analytics.h"
#include "support/Localizable.h"

namespace tarnova {

namespace {

// Turns cask actions into ordered lists of `brew` arguments and hands them to the mutation
// coordinator, with hooks that refresh the service and judge what a run achieved. Each single
// action builds a request, which runMutation completes with the hooks just before the run;
// runOperation is the same path without the outcome. Update all first queues its casks in the
// operation store, then awaits one upgrade after another. The installation is looked up before a
// run, for arguments and comparison, and again whenever a hook asks whether the run took effect.
const QString caskFlag = QStringLiteral("--cask");

// Steps are not cancellable unless asked. Only the single-step install asks; the install step
// inside a repair keeps the default, because by then the old copy has been uninstalled.
HomebrewMutationStep step(QStringList arguments, bool cancellable = false,
                          HomebrewMutationRecoveryBehavior behavior = HomebrewMutationRecoveryBehavior::finishMutation)
{
    HomebrewMutationStep made;
    made.arguments = std::move(arguments);
    made.cancellable = cancellable;
    made.recoveryBehavior = behavior;
    return made;
}

// A free coroutine rather than a coroutine lambda: its parameters live in its own frame, so they
// stay valid even if the hook that started it is destroyed while the refresh is suspended.
QCoro::Task<> refreshAfterMutationOf(QPointer<LocalHomebrewService> service, CaskAction action)
{
    if (!service)
        co_return;
    auto refreshing = service->refreshAfterMutation(action);
    co_await refreshing;
}

// Forgives a failed forced uninstall of a repair when nothing of the cask is
// left to remove: neither its Caskroom folder nor any application it placed.
std::function<bool()> nothingLeftOf(std::shared_ptr<const FileManager> fileManager,
                                    std::optional<QString> caskFolder, QStringList recordedAppNames,
                                    QStringList applicationDirectories)
{
    // The closure owns everything it reads, so it can run late in the sequence without touching
    // the service.
    return [fileManager = std::move(fileManager), caskFolder = std::move(caskFolder),
            recordedAppNames = std::move(recordedAppNames), applicationDirectories = std::move(applicationDirectories)] {
        // With no known Caskroom there is no proof that the cask is gone, so the failure stands.
        if (!caskFolder || fileManager->fileExists(*caskFolder))
            return false;
        // One name found in one folder is enough to refuse. Two names and two folders make up to
        // four checks; with no recorded names the Caskroom folder alone decides.
        for (const QString& name : recordedAppNames) {
            for (const QString& folder : applicationDirectories) {
                if (fileManager->fileExists(folder + u'/' + name))
                    return false;
            }
        }
        return true;
    };
}

} // namespace

// The hooks hold a guarded pointer, not a bare `this`, because the coordinator may call them after
// the service is gone. The refresh then does nothing and both questions answer false.
HomebrewMutationHooks LocalHomebrewService::mutationHooks(CaskAction action, const QString& token,
                                                          std::optional<LocalCaskInstallation> previousInstallation)
{
    const QPointer<LocalHomebrewService> self(this);
    return {[self, action] { return refreshAfterMutationOf(self, action); },
            [self, token] { return self && self->caskroomHoldsApplication(token); },
            [self, action, token, previous = std::move(previousInstallation)] {
                return self && self->mutationTookEffect(action, token, previous);
            }};
}

QCoro::Task<HomebrewMutationOutcome> LocalHomebrewService::runMutation(HomebrewMutationSequenceRequest request)
{
    // The judge of a nonzero exit compares with the installation as it was before the run.
    HomebrewMutationHooks hooks = mutationHooks(request.action, request.token, installation(request.token));
    // The hooks have to be built before this line, since they read the action and token of the
    // request that is moved away here.
    auto running = mutationCoordinator_->run(std::move(request), std::move(hooks));
    co_return co_await running;
}

// Drops the outcome but not an exception: that still reaches the awaiting caller, which is what
// the catch in updateAll relies on.
QCoro::Task<> LocalHomebrewService::runOperation(HomebrewMutationSequenceRequest request)
{
    auto running = runMutation(std::move(request));
    co_await running;
}

QCoro::Task<> LocalHomebrewService::updateHomebrew(QString token)
{
    // One run: `brew update` finishes its own update with the code it fetched,
    // and a second run after it was seen as a second press of the button.
    return runOperation({CaskAction::updatingHomebrew, token, localized(QStringLiteral("Homebrew")),
                         CaskActionOrigin::repair, {step({QStringLiteral("update")})}, {}});
}

QCoro::Task<> LocalHomebrewService::install(Cask installed)
{
    const QStringList conflicts = installed.conflictsWith && installed.conflictsWith->cask
        ? *installed.conflictsWith->cask
        : QStringList();
    // The first conflicting cask that is installed stops the install before `brew` runs. With
    // conflicts a and b and only b installed, a is skipped and b is reported.
    for (const QString& conflict : conflicts) {
        if (!installationSnapshot_.installedCasks.contains(conflict))
            continue;
        StringDictionary parameters
            = caskActionEventParameters(QStringLiteral("install"), installed.token, CaskActionOrigin::individual);
        parameters.insert(QStringLiteral("failureClass"), rawValue(HomebrewFailureKind::caskConflict));
        trackAnalyticsEvent(QStringLiteral("Cask.actionFailed"), parameters);
        // No run takes place, so the coordinator cannot record this failure; it is stored here,
        // under the cask being installed rather than the one in its way. The task then ends
        // normally, without throwing.
        operationStore_->apply(
            CaskOperationEvent::fail({CaskOperationFailure::Kind::installationPreflight,
                                      LocalHomebrewError::caskConflictMessage(installed.token, conflict),
                                      std::nullopt,
                                      {}}),
            installed.token);
        co_return;
    }
    auto installing = installCask(installed.token);
    co_await installing;
}

// Goes straight to the run: the conflict check belongs to install and is not made here.
QCoro::Task<> LocalHomebrewService::installCask(QString token)
{
    auto installing = installCaskReportingOutcome(std::move(token));
    co_await installing;
}

QCoro::Task<HomebrewMutationOutcome> LocalHomebrewService::installCaskReportingOutcome(QString token)
{
    return runMutation({CaskAction::installing, token, displayName(token), CaskActionOrigin::individual,
                        {step({QStringLiteral("install"), caskFlag, token}, true)}, {}});
}

QCoro::Task<> LocalHomebrewService::uninstall(QString token)
{
    return runOperation({CaskAction::uninstalling, token, displayName(token), CaskActionOrigin::individual,
                         {step(uninstallArguments(token))}, {}});
}

QStringList LocalHomebrewService::uninstallArguments(const QString& token) const
{
    QStringList arguments{QStringLiteral("uninstall"), caskFlag, token};
    // A zombie installation needs --force. With zapping switched on as well, the arguments for a
    // cask foo become uninstall --cask foo --force --zap.
    if (const std::optional<LocalCaskInstallation> installed = installation(token); installed && installed->isZombie)
        arguments.append(QStringLiteral("--force"));
    if (zapOnUninstall_)
        arguments.append(QStringLiteral("--zap"));
    return arguments;
}

// Passes --force whatever the installation looks like and leaves the zap setting aside, unlike
// uninstall.
QCoro::Task<> LocalHomebrewService::forceUninstall(QString token)
{
    return runOperation({CaskAction::uninstalling, token, displayName(token), CaskActionOrigin::repair,
                         {step({QStringLiteral("uninstall"), caskFlag, token, QStringLiteral("--force")})}, {}});
}

// Reinstalls in three steps: fetch, forced uninstall, install. Fetching first gets the download
// done while the old copy is still in place. The folder and application names are collected before
// the run, because the uninstall may remove the records they come from.
QCoro::Task<> LocalHomebrewService::repair(QString token, CaskAction action, CaskActionOrigin origin,
                                           HomebrewMutationContext context)
{
    std::optional<QString> caskFolder = caskroom();
    // Without a Caskroom the folder stays empty, and nothingLeftOf then forgives nothing.
    if (caskFolder)
        *caskFolder += u'/' + token;
    QStringList recordedAppNames;
    // A cask that is not recorded as installed may still be known from an external package, whose
    // bundle names serve the same check. When neither is found the list stays empty.
    if (const std::optional<LocalCaskInstallation> installed = installation(token))
        recordedAppNames = installed->appBundleNames;
    else if (const auto package = installationSnapshot_.externalPackageInstallations.constFind(token);
             package != installationSnapshot_.externalPackageInstallations.cend())
        recordedAppNames = package->appBundleNames;

    HomebrewMutationStep uninstalling = step({QStringLiteral("uninstall"), caskFlag, token, QStringLiteral("--force")},
                                             false, HomebrewMutationRecoveryBehavior::continueSequence);
    // Autoremove would take formulae away that the reinstall still needs.
    uninstalling.environmentOverrides.insert(QStringLiteral("HOMEBREW_NO_AUTOREMOVE"), QStringLiteral("1"));
    uninstalling.recoverIf = nothingLeftOf(fileManager_, std::move(caskFolder), std::move(recordedAppNames),
                                           applicationDirectories_);
    return runOperation({action, token, displayName(token), origin,
                         {step({QStringLiteral("fetch"), caskFlag, token}), std::move(uninstalling),
                          step({QStringLiteral("install"), caskFlag, token})},
                         std::move(context)});
}

QCoro::Task<> LocalHomebrewService::upgrade(QString token, CaskActionOrigin origin)
{
    QStringList arguments{QStringLiteral("upgrade"), caskFlag, token};
    // With --greedy, Homebrew also upgrades casks that update themselves or have no fixed version,
    // which it otherwise passes over.
    if (greedyUpdates_)
        arguments.append(QStringLiteral("--greedy"));
    return runOperation({CaskAction::updating, token, displayName(token), origin, {step(std::move(arguments))}, {}});
}

QCoro::Task<> LocalHomebrewService::updateAll(QStringList tokens)
{
    // A refusal returns without endUpdateAll, since this call began nothing. Past this point both
    // ways out must call it.
    if (!operationStore_->beginUpdateAll())
        co_return;
    if (tokens.isEmpty()) {
        operationStore_->endUpdateAll();
        co_return;
    }

    // All casks are queued before the first upgrade starts, so those waiting show as queued during
    // the whole batch.
    for (const QString& token : std::as_const(tokens)) {
        // beginUpdateAll has just refused while Homebrew updates; this only guards the invariant.
        if (operationStore_->isHomebrewUpdateActive())
            continue;
        const std::optional<CaskOperationState> state = operationStore_->state(token);
        // A cask with an operation under way keeps its running state instead of being set back to
        // queued.
        if (state && state->asRunning())
            continue;
        operationStore_->apply(CaskOperationEvent::queue(CaskAction::updating), token);
    }

    const int total = static_cast<int>(tokens.size());
    // Upgrades run strictly one at a time, each awaited before the next begins. Progress counts
    // from one, so three casks give 1, 2 and 3 of 3. The tokens were taken by value and live in
    // the coroutine frame, which keeps the reference below valid across the await.
    for (int index = 0; index < total; ++index) {
        const QString& token = tokens.at(index);
        operationStore_->setUpdateAllProgress({index + 1, total, token, displayName(token)});
        try {
            auto upgrading = upgrade(token, CaskActionOrigin::updateAll);
            co_await upgrading;
        } catch (...) {
            // The cask keeps its failed state and alert; the batch goes on.
        }
    }
    operationStore_->endUpdateAll();
}

QCoro::Task<> LocalHomebrewService::refreshAfterMutation(CaskAction action)
{
    // The version is cleared before the refresh, so that the refresh does not work with the one
    // from before the update.
    if (action == CaskAction::updatingHomebrew)
        clearBrewVersion();
    auto refreshing = refresh();
    co_await refreshing;
}

bool LocalHomebrewService::caskroomHoldsApplication(const QString& token) const
{
    const std::optional<QString> found = caskroom();
    return found && caskroomHoldsApplicationBundle(*found, token, *fileManager_);
}

// Judges by the installation as it is now, not by what `brew` reported, so it is only meaningful
// once the records have been refreshed after the run.
bool LocalHomebrewService::mutationTookEffect(CaskAction action, const QString& token,
                                              const std::optional<LocalCaskInstallation>& previousInstallation) const
{
    const std::optional<LocalCaskInstallation> current = installation(token);
    switch (action) {
    case CaskAction::installing:
    case CaskAction::adopting:
    case CaskAction::repairing: return current && !current->isZombie;
    case CaskAction::updating:
        // An update must also have changed something: an installation equal to the previous one
        // means no effect. If none was known before, a working one now is enough.
        return current && !current->isZombie && (!previousInstallation || *current != *previousInstallation);
    // A zombie still counts as present here, so an uninstall that leaves one behind did not take
    // effect.
    case CaskAction::uninstalling: return !current;
    // These actions leave no change in a cask's installation to look for, so a failed exit is
    // never excused by this check.
    case CaskAction::opening:
    case CaskAction::updatingHomebrew:
    case CaskAction::queued: return false;
    }
    return false;
}

void LocalHomebrewService::recordFailure(const QString& token, const std::exception& error)
{
    const bool holds = caskroomHoldsApplication(token);
    operationStore_->apply(
        CaskOperationEvent::fail(HomebrewMutationCoordinator::operationFailure(error, holds, std::nullopt)), token);
}

} // namespace tarnova

// Adoption: putting an application that was installed by other means under
// Homebrew's management, with the user's confirmation and the App Management
// permission checked before anything runs.

#include "LocalHomebrewService.h"

#include "support/Analytics.h"
#include "support/Localizable.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <algorithm>

namespace tarnova {

namespace {

// Drops trailing slashes first, because the text after the last slash would otherwise be empty:
// "/Applications/Foo.app/" gives "Foo.app". A path without a slash comes back whole, and "/" alone
// gives an empty string.
QString lastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.section(u'/', -1);
}

// Both refusals in adoptionPreflight report through here, since a refused adoption stops before
// any `brew` run is started.
void trackAdoptionFailure(const QString& token, HomebrewFailureKind failureClass)
{
    StringDictionary parameters
        = caskActionEventParameters(QStringLiteral("adopt"), token, CaskActionOrigin::individual);
    parameters.insert(QStringLiteral("failureClass"), rawValue(failureClass));
    trackAnalyticsEvent(QStringLiteral("Cask.actionFailed"), parameters);
}

} // namespace

// A plan from the local-state resolver wins whatever the installation source. Without one, a
// request is built by hand only for a cask that Homebrew or an external executable provides, and
// only when the intent is not the planned one; otherwise there is nothing to adopt. Callers treat
// an empty result as a reason to stop waiting and clear the cask's state.
std::optional<CaskAdoptionRequest> LocalHomebrewService::adoptionRequest(const Cask& cask,
                                                                         CaskAdoptionIntent intent) const
{
    const CaskLocalState state = localStateResolver().resolve(cask);
    if (state.adoptionPlan)
        return CaskAdoptionRequest::make(cask, intent, *state.adoptionPlan);
    if (state.installationSource != CaskInstallationSource::homebrew
        && state.installationSource != CaskInstallationSource::externalExecutable)
        return std::nullopt;
    if (intent == CaskAdoptionIntent::planned)
        return std::nullopt;
    // Replacing what Homebrew or another tool installed: Homebrew's copy, whatever the versions.
    const bool package = cask.hasPackageArtifact();
    CaskAdoptionPlan plan;
    plan.artifact = package ? CaskAdoptionArtifact::packageInstaller : CaskAdoptionArtifact::applicationBundle;
    plan.versionRelationship = CaskAdoptionVersionRelationship::unknown;
    plan.operation = CaskAdoptionOperation::adopt;
    plan.execution = package ? CaskAdoptionExecution::replacePackage : CaskAdoptionExecution::replaceApplication;
    plan.homebrewVersion = cask.normalizedVersion();
    // The plan depends only on the cask, so building the request again from the same cask and the
    // replacement intent gives an equal one as long as the resolver still finds no plan and the
    // source still qualifies. The comparison in retryAdoption relies on this.
    return CaskAdoptionRequest{cask, CaskAdoptionIntent::replacement, plan};
}

// Judges against the current snapshot and stores the failed state itself, so a caller that gets
// false only has to stop. Conflicts are checked before missing parts, and the first obstacle found
// is the only one reported.
bool LocalHomebrewService::adoptionPreflight(const CaskAdoptionRequest& request)
{
    const Cask& cask = request.cask;
    const QString name = cask.displayName();

    QStringList installedConflicts;
    // Both the conflict entry and its list of casks are optional; a cask lacking either has no
    // conflicts to check.
    if (cask.conflictsWith && cask.conflictsWith->cask) {
        for (const QString& conflict : *cask.conflictsWith->cask) {
            if (installationSnapshot_.installedCasks.contains(conflict))
                installedConflicts.append(conflict);
        }
    }
    if (!installedConflicts.isEmpty()) {
        // The message names a single cask, so sorting makes that choice independent of the order
        // in which the catalogue lists the conflicts.
        std::sort(installedConflicts.begin(), installedConflicts.end());
        trackAdoptionFailure(cask.token, HomebrewFailureKind::caskConflict);
        // Shown as it stands: the wording is not in the localisation table.
        const QString message = name + QStringLiteral(" conflicts with the Homebrew-managed ") + QStringLiteral("cask “")
            + installedConflicts.constFirst() + QStringLiteral("”. Uninstall that cask before adopting this one.");
        operationStore_->apply(
            CaskOperationEvent::fail({CaskOperationFailure::Kind::adoptionPreflight, message, std::nullopt, {}}),
            cask.token);
        return false;
    }

    // Only this execution keeps the application already on disk and passes "--adopt", so only here
    // must the existing bundle hold every part the cask expects. The failure offers replacement
    // with Homebrew's copy as the way out.
    if (request.plan.execution == CaskAdoptionExecution::adoptApplication) {
        if (const std::optional<QString> component = missingAdoptionComponent(cask)) {
            trackAdoptionFailure(cask.token, HomebrewFailureKind::missingArtifactSource);
            operationStore_->apply(
                CaskOperationEvent::fail({CaskOperationFailure::Kind::adoptionPreflight,
                                          LocalizedStringResource::errorAdoptMissingComponent(name, *component).toString(),
                                          std::nullopt,
                                          {CaskRecoveryAction::replaceWithHomebrew}}),
                cask.token);
            return false;
        }
    }
    return true;
}

// Empty both when nothing is missing and when no application was found, so it can't serve as proof
// that the application exists.
std::optional<QString> LocalHomebrewService::missingAdoptionComponent(const Cask& cask) const
{
    const std::optional<QString> application = localStateResolver().findApplicationURL(cask.appNames());
    if (!application)
        return std::nullopt;
    // The trailing slash limits the match to paths inside the bundle. With the application at
    // "/Applications/Foo.app", the marker is "Foo.app/"; a source
    // "/Applications/Foo.app/Contents/bin/foo" leaves "Contents/bin/foo", which is looked up under
    // the found application, and "foo" is returned if it is absent. Sources without the marker are
    // skipped.
    const QString marker = lastPathComponent(*application) + u'/';
    for (const QString& source : cask.adoptionSourcePaths()) {
        const qsizetype at = source.indexOf(marker);
        if (at < 0)
            continue;
        const QString inside = source.mid(at + marker.size());
        if (!fileManager_->fileExists(*application + u'/' + inside))
            return lastPathComponent(source);
    }
    return std::nullopt;
}

// Picks the application to probe in order: the recorded external package owner, then the recorded
// external application owner, then a search by the cask's names. The search may find nothing, and
// the probe then gets an empty target.
QCoro::Task<AppManagementPermission::Assessment>
LocalHomebrewService::assessAdoptionPermission(CaskAdoptionRequest request)
{
    const QString& token = request.cask.token;
    const ApplicationInstallationSnapshot& applications = installationSnapshot_.applications;
    std::optional<QString> target;
    if (const auto package = applications.externalPackageApplicationOwners.constFind(token);
        package != applications.externalPackageApplicationOwners.cend())
        target = package->url;
    else if (const auto owned = applications.externalApplicationOwners.constFind(token);
             owned != applications.externalApplicationOwners.cend())
        target = owned->url;
    else
        target = localStateResolver().findApplicationURL(request.cask.packageAppNameCandidates()
                                                         + request.cask.appNames());

    // The probe runs on a pool thread with its own copies of the function and the target, so it
    // reads no member of the service while the GUI thread goes on.
    auto probing = QtConcurrent::run([probe = permissionProbe_, target] { return probe(target); });
    const AppManagementPermission::Assessment assessment = co_await probing;
    co_return assessment;
}

QCoro::Task<> LocalHomebrewService::beginAdoption(CaskAdoptionRequest request)
{
    if (!adoptionPreflight(request))
        co_return;
    auto assessing = assessAdoptionPermission(request);
    const AppManagementPermission::Assessment assessment = co_await assessing;
    const QString token = request.cask.token;
    // An unknown status waits for permission just as a denied one does; only a granted one leads
    // straight to the confirmation.
    if (assessment.status == AppManagementPermission::Status::granted)
        operationStore_->apply(CaskOperationEvent::awaitAdoption(request), token);
    else
        operationStore_->apply(CaskOperationEvent::awaitPermission(request), token);
}

// The scan must come first: the request is then rebuilt from what is installed now and compared
// with the one the user confirmed. If nothing is left to adopt, the waiting state is cleared.
QCoro::Task<> LocalHomebrewService::retryAdoption(CaskAdoptionRequest request)
{
    auto refreshing = refresh();
    co_await refreshing;

    const QString token = request.cask.token;
    const std::optional<CaskAdoptionRequest> rebuilt = adoptionRequest(request.cask, request.intent);
    if (!rebuilt) {
        operationStore_->apply(CaskOperationEvent::clear(), token);
        co_return;
    }
    if (*rebuilt != request) {
        // The machine changed under the plan: the user confirms the new one.
        operationStore_->apply(CaskOperationEvent::awaitAdoption(*rebuilt), token);
        co_return;
    }

    auto assessing = assessAdoptionPermission(request);
    const AppManagementPermission::Assessment assessment = co_await assessing;
    switch (assessment.status) {
    case AppManagementPermission::Status::denied:
        operationStore_->apply(CaskOperationEvent::awaitPermission(request), token);
        co_return;
    case AppManagementPermission::Status::granted: {
        auto running = runAdoption(request, assessment.evidence);
        co_await running;
        co_return;
    }
    // Unlike in beginAdoption, an unknown status does not hold the adoption back here; the run
    // carries the unverified evidence in its context instead.
    case AppManagementPermission::Status::unknown: {
        auto running = runAdoption(request, AppManagementPermission::Evidence::unverified);
        co_await running;
        co_return;
    }
    }
}

QCoro::Task<> LocalHomebrewService::runAdoption(CaskAdoptionRequest request,
                                                std::optional<AppManagementPermission::Evidence> evidence)
{
    // On the way through retryAdoption this is the only preflight, and it sees the snapshot that
    // the new scan published.
    if (!adoptionPreflight(request))
        co_return;
    HomebrewMutationContext context{request.plan, evidence};
    const QString token = request.cask.token;

    QStringList arguments{QStringLiteral("install"), QStringLiteral("--cask"), token};
    // The execution decides the last argument: token "foo" gives "install --cask foo --adopt" when
    // the existing application is kept, "--force" when it is overwritten, and no extra flag for a
    // package.
    switch (request.plan.execution) {
    case CaskAdoptionExecution::adoptApplication: arguments.append(QStringLiteral("--adopt")); break;
    case CaskAdoptionExecution::replaceApplication: arguments.append(QStringLiteral("--force")); break;
    case CaskAdoptionExecution::installPackage: break;
    case CaskAdoptionExecution::replacePackage: {
        // Replacing a package takes several steps, so repair does the whole work and the arguments
        // built above go unused. The context can be moved because this branch returns.
        auto repairing = repair(token, CaskAction::adopting, CaskActionOrigin::individual, std::move(context));
        co_await repairing;
        co_return;
    }
    }
    HomebrewMutationStep step;
    step.arguments = std::move(arguments);
    auto running = runOperation(
        {CaskAction::adopting, token, displayName(token), CaskActionOrigin::individual, {std::move(step)}, context});
    co_await running;
}

QCoro::Task<> LocalHomebrewService::resumePendingPermissionRequests()
{
    // The local copy keeps the iterator and the token reference valid while the loop changes the
    // store and suspends at each probe.
    const QHash<QString, CaskAdoptionRequest> pending = operationStore_->pendingPermissionRequests();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const QString& token = it.key();
        // No scan is started here; each request is rebuilt from the snapshot already held.
        const std::optional<CaskAdoptionRequest> rebuilt = adoptionRequest(it.value().cask, it.value().intent);
        if (!rebuilt) {
            operationStore_->apply(CaskOperationEvent::clear(), token);
            continue;
        }
        auto assessing = assessAdoptionPermission(*rebuilt);
        const AppManagementPermission::Assessment assessment = co_await assessing;
        // A denied cask keeps waiting unchanged. An unknown status passes on to the preflight and
        // the confirmation, as a granted one does.
        if (assessment.status == AppManagementPermission::Status::denied)
            continue;
        // A permission granted meanwhile leads to the confirmation, not to the adoption itself.
        if (adoptionPreflight(*rebuilt))
            operationStore_->apply(CaskOperationEvent::awaitAdoption(*rebuilt), token);
    }
}

} // namespace tarnova

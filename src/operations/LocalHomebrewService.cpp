/*
 * Keeps what is known about the casks on this machine and answers the views from it. A scan yields
 * a snapshot, which publish() stores while raising the catalogue state revision; the queries
 * resolve casks from that snapshot, the registered catalogue and the settings. refresh() runs a
 * full scan, registerCatalog() only rescans applications for a new catalogue. Both suspend while
 * they work, so a generation count and the revision tell them when a result has gone stale. Coming
 * back to the application refreshes when permission requests wait or no `brew` version is known.
 * The perform methods start operations on behalf of the views.
 */
#include "LocalHomebrewService.h"

#include "homebrew/SystemBrewProcessRunner.h"
#include "homebrew/SystemHomebrewCommandExecutor.h"
#include "installed/HomebrewLocator.h"
#include "support/Analytics.h"
#include "support/CrashReporter.h"

#include <QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QtConcurrent>

namespace tarnova {

namespace {

const QString zapOnUninstallKey = QStringLiteral("zapOnUninstall");
const QString greedyUpdatesKey = QStringLiteral("greedyUpdates");
const QString adoptIgnoredDatesKey = QStringLiteral("adoptIgnoredDates");
const QString customBrewPrefixKey = QStringLiteral("customBrewPrefix");
// Not one of the settings window's keys: lets someone whose `brew` places
// applications elsewhere (as on Linux) point the scans there.
const QString applicationDirectoriesKey = QStringLiteral("applicationDirectories");

// Stands in the crash report tags for a path or version that is not known.
const QString notFound = QStringLiteral("not found");

// The stored map's dates; a value that is no date leaves out its own cask
// alone, not the whole list.
AdoptIgnoredDates readAdoptIgnoredDates(const UserDefaults& defaults)
{
    const std::optional<QVariantMap> stored = defaults.dictionaryValue(adoptIgnoredDatesKey);
    if (!stored)
        return {};
    AdoptIgnoredDates dates;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        // Dates are held in UTC: one stored as 14:00 at UTC+2 is kept as 12:00.
        if (it.value().typeId() == QMetaType::QDateTime)
            dates.insert(it.key(), it.value().toDateTime().toUTC());
    }
    return dates;
}

// "/Applications" and the home folder's "Applications", unless the user
// stored absolute folders of their own ("~/" stands for the home folder).
QStringList defaultApplicationDirectories(const UserDefaults& defaults, const FileManager& fileManager)
{
    const QString home = fileManager.homeDirectoryForCurrentUser();
    QStringList folders;
    // A stored list replaces the default folders rather than adding to them. Entries that are not
    // text are skipped one by one, so a bad entry does not cost the others.
    if (const std::optional<QVariantList> stored = defaults.listValue(applicationDirectoriesKey)) {
        for (const QVariant& entry : *stored) {
            if (entry.typeId() != QMetaType::QString)
                continue;
            QString folder = entry.toString();
            // Only the "~" is cut off, as the slash is still needed: with the home folder
            // "/Users/me", "~/Tools" becomes "/Users/me/Tools".
            if (folder.startsWith(QLatin1String("~/")))
                folder = home + folder.mid(1);
            // A relative folder would depend on the working directory, so it is left out.
            if (QDir::isAbsolutePath(folder))
                folders.append(QDir::cleanPath(folder));
        }
    }
    // A stored list without one usable folder counts as none, so that the scans still have
    // somewhere to look.
    if (!folders.isEmpty())
        return folders;
    return {QStringLiteral("/Applications"), QDir::cleanPath(home + QStringLiteral("/Applications"))};
}

// The executor made here and the service's wait for earlier runs must use the same turn, so both
// get it from this function.
HomebrewGlobalTurn& turnOf(const LocalHomebrewDependencies& dependencies)
{
    return dependencies.globalTurn ? *dependencies.globalTurn : HomebrewGlobalTurn::shared();
}

// A given executor is used as it is, and then the process runner and the turn of the record play
// no part in it. Otherwise one is built over the given runner, or over the system's.
std::shared_ptr<HomebrewCommandExecuting> makeCommandExecutor(const LocalHomebrewDependencies& dependencies)
{
    if (dependencies.commandExecutor)
        return dependencies.commandExecutor;
    return std::make_shared<SystemHomebrewCommandExecutor>(
        dependencies.processRunner ? dependencies.processRunner : std::make_shared<SystemBrewProcessRunner>(),
        ProcessTreeSignalling{}, turnOf(dependencies));
}

} // namespace

// Fills each empty collaborator with the live one, reads the stored settings, and connects the
// signals last, when the members their handlers use are set. The initialisers move the clock and
// the permission probe out of the record, so the body must use the members instead. No scan starts
// here: until refresh() or registerCatalog() has published, the snapshot is the empty one.
LocalHomebrewService::LocalHomebrewService(UserDefaults& defaults, LocalHomebrewDependencies dependencies,
                                           QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      fileManager_(dependencies.fileManager ? dependencies.fileManager : FileManager::sharedDefaultManager()),
      clock_(dependencies.clock ? std::move(dependencies.clock) : [] { return QDateTime::currentDateTimeUtc(); }),
      permissionProbe_(dependencies.permissionProbe
                           ? std::move(dependencies.permissionProbe)
                           : [](const std::optional<QString>& target) { return AppManagementPermission::assess(target); })
{
    applicationDirectories_ = dependencies.applicationDirectories
        ? *dependencies.applicationDirectories
        : defaultApplicationDirectories(defaults_, *fileManager_);
    applicationLauncher_ = dependencies.applicationLauncher ? dependencies.applicationLauncher
                                                            : std::make_shared<WorkspaceApplicationLauncher>();
    operationStore_ = new CaskOperationStore(this);
    mutationCoordinator_ = new HomebrewMutationCoordinator(
        operationStore_, makeCommandExecutor(dependencies), dependencies.brewBinaryProvider,
        dependencies.askpassProvider, fileManager_, std::make_shared<BrewOutputAggregator>(fileManager_), this);
    // Takes the coordinator's own executor, so that a cancel reaches the processes which the
    // coordinator started. The coordinator must therefore exist first.
    operationBackend_ = new CaskOperationBackend(*operationStore_, mutationCoordinator_->commandExecutor(), this);
    softwareScanner_ = dependencies.softwareScanner ? dependencies.softwareScanner
                                                    : std::make_shared<HomebrewInstallationScanner>();
    // Moved out only now: the coordinator above is given the same provider, and an earlier move
    // would have handed it an empty function.
    brewBinaryProvider_ = std::move(dependencies.brewBinaryProvider);
    brewVersionProvider_ = std::move(dependencies.brewVersionProvider);
    // Due from the start, so that the missing version before the first refresh is not taken for a
    // missing `brew`. Without a provider it stays false, because refresh() clears it only after
    // asking one.
    brewVersionDue_ = static_cast<bool>(brewVersionProvider_);
    applicationActivation_ = dependencies.applicationActivation
        ? std::move(dependencies.applicationActivation)
        : std::make_shared<SystemApplicationActivationNotifier>();

    // The members are set directly, without the setters, so that loading neither signals a change
    // nor writes the values back.
    zapOnUninstall_ = defaults_.boolValue(zapOnUninstallKey).value_or(false);
    greedyUpdates_ = defaults_.boolValue(greedyUpdatesKey).value_or(false);
    adoptIgnoredDates_ = readAdoptIgnoredDates(defaults_);
    customBrewPrefix_ = defaults_.stringValue(customBrewPrefixKey);

    observeActivation();
    // What the runs an earlier copy left behind changed is read as after a run of this one.
    connect(&turnOf(dependencies), &HomebrewGlobalTurn::earlierRunsEnded, this,
            [this] { refreshAfterEarlierRuns(QPointer<LocalHomebrewService>(this)); });
}

// The activation connection ends with this object, its context.
LocalHomebrewService::~LocalHomebrewService() = default;

// --- Settings ---------------------------------------------------------------

void LocalHomebrewService::raiseCatalogStateRevision()
{
    // Wraps at the maximum, as an unsigned count does.
    catalogStateRevision_ = static_cast<qint64>(static_cast<quint64>(catalogStateRevision_) + 1);
    Q_EMIT catalogStateRevisionChanged();
}

// The flag feeds localStateResolver(), so the revision is raised to have the local states read
// again. That happens even when the value is the same; the property's own signal is sent only on a
// change.
void LocalHomebrewService::setGreedyUpdates(bool greedyUpdates)
{
    const bool changed = greedyUpdates_ != greedyUpdates;
    greedyUpdates_ = greedyUpdates;
    if (changed)
        Q_EMIT greedyUpdatesChanged();
    raiseCatalogStateRevision();
}

void LocalHomebrewService::setZapOnUninstall(bool zapOnUninstall)
{
    // The revision is not raised here, unlike in setGreedyUpdates(), as this setting is no input
    // of the local states.
    if (zapOnUninstall_ != zapOnUninstall) {
        zapOnUninstall_ = zapOnUninstall;
        Q_EMIT zapOnUninstallChanged();
    }
    defaults_.setValue(zapOnUninstallKey, zapOnUninstall);
}

void LocalHomebrewService::setAdoptIgnored(const QString& token, bool ignored)
{
    // Kept to tell a real change from a repeat: removing a token that is not in the list sends no
    // signal, while ignoring one again replaces its date and does if the clock has moved on.
    const AdoptIgnoredDates previous = adoptIgnoredDates_;
    if (ignored)
        adoptIgnoredDates_.insert(token, clock_());
    else
        adoptIgnoredDates_.remove(token);
    if (adoptIgnoredDates_ != previous)
        Q_EMIT adoptIgnoredDatesChanged();
    // Raised on every call, as the projections that read the list expect.
    raiseCatalogStateRevision();
    // The whole map is written anew each time, so a removed token also vanishes from the store, as
    // do entries that were no dates when the list was read.
    QVariantMap stored;
    for (auto it = adoptIgnoredDates_.cbegin(); it != adoptIgnoredDates_.cend(); ++it)
        stored.insert(it.key(), it.value());
    defaults_.setValue(adoptIgnoredDatesKey, stored);
}

// The order matters: the member and the stored value change first, then the old version is
// dropped, and only then does the refresh run. caskroom() reads the member, while the live `brew`
// lookup follows the stored value; a refresh started earlier could look in the old place.
QCoro::Task<> LocalHomebrewService::setCustomBrewPrefix(std::optional<QString> prefix)
{
    if (customBrewPrefix_ != prefix) {
        customBrewPrefix_ = prefix;
        Q_EMIT customBrewPrefixChanged();
    }
    // An empty prefix is removed from the store like an absent one, although the member keeps it
    // as it was given.
    if (prefix && !prefix->isEmpty())
        defaults_.setValue(customBrewPrefixKey, *prefix);
    else
        defaults_.remove(customBrewPrefixKey);
    // refresh() asks for the version only when none is known, so the one from the previous prefix
    // has to go first.
    clearBrewVersion();
    auto refreshing = refresh();
    co_await refreshing;
}

void LocalHomebrewService::clearBrewVersion()
{
    // Due before it is gone, so that no observer takes the gap for a missing `brew`.
    if (brewVersionProvider_)
        changeBrewVersionReading([this] { brewVersionDue_ = true; });
    setBrewVersion(std::nullopt);
}

// Runs `change` and signals only if the combined answer of brewVersionReading() differs
// afterwards. The inputs of that answer can thus change together, or without effect, and observers
// hear of it at most once.
void LocalHomebrewService::changeBrewVersionReading(const std::function<void()>& change)
{
    const bool before = brewVersionReading();
    change();
    if (brewVersionReading() != before)
        Q_EMIT brewVersionReadingChanged();
}

void LocalHomebrewService::setBrewVersion(const std::optional<QString>& version)
{
    if (brewVersion_ == version)
        return;
    brewVersion_ = version;
    Q_EMIT brewVersionChanged();
}

// --- Detection, refresh and catalogue registration ---------------------------

std::optional<QString> LocalHomebrewService::caskroom() const
{
    return locateCaskroom(customBrewPrefix_, *fileManager_);
}

// Takes the folders, the Caskroom and the catalogue's signatures as they are at this moment. A
// later registration does not reach a request already made, which is why refresh() makes a new one
// for each pass.
InstalledSoftwareScanRequest LocalHomebrewService::scanRequest() const
{
    return {applicationDirectories_, caskroom(), installationCatalog_, applicationCaskSignatures_,
            packageCaskSignatures_};
}

void LocalHomebrewService::publish(InstallationSnapshot snapshot)
{
    // The snapshot is in place before either signal, so that observers who read back at once get
    // the new one. Raising the revision also tells a registerCatalog() under way that its rescan
    // started from an older snapshot.
    installationSnapshot_ = std::move(snapshot);
    Q_EMIT installationSnapshotChanged();
    raiseCatalogStateRevision();
}

// Asks for the `brew` version if none is known, then scans until the result fits the registered
// catalogue, and publishes it. It suspends at the probe and at each scan, so other calls may
// change the members in between.
QCoro::Task<> LocalHomebrewService::refresh()
{
    if (!brewVersion_ && brewVersionProvider_) {
        // A count rather than a flag, since a second refresh may start while this one waits for
        // its probe; the first to end must not declare the reading over for both.
        changeBrewVersionReading([this] { ++brewVersionReads_; });
        auto probing = brewVersionProvider_();
        const std::optional<QString> version = co_await probing;
        // Set before the reading is declared over, so that observers never see it ended with the
        // version still to come. A probe without an answer leaves the version empty, and the next
        // refresh asks again.
        if (version)
            setBrewVersion(version);
        // Only now may no version mean no `brew`.
        changeBrewVersionReading([this] {
            --brewVersionReads_;
            brewVersionDue_ = false;
        });
    }

    // A registration during the scan changes what belongs to which cask: scan again with it.
    InstalledSoftwareScanRequest request;
    InstallationSnapshot snapshot;
    for (;;) {
        // Read before the request is made. If it is 3 here and a registration makes it 4 during
        // the scan, the snapshot is dropped and a second pass scans with the new signatures.
        const quint64 generation = packageCatalogGeneration_;
        request = scanRequest();
        auto scanning = softwareScanner_->scan(request);
        snapshot = co_await scanning;
        if (packageCatalogGeneration_ == generation)
            break;
    }
    // Nothing suspends between the generation check and this call, so no registration can slip in
    // and make the snapshot stale.
    publish(std::move(snapshot));
    setCrashReportContext(request);
}

// Describes the set-up that the published snapshot came from, hence the request is passed in. The
// `brew` lookup is skipped while crash reporting is off.
void LocalHomebrewService::setCrashReportContext(const InstalledSoftwareScanRequest& request) const
{
    CrashReporterProvider& reporter = CrashReporterProvider::shared();
    if (isCrashReportingEnabled()) {
        const std::optional<QString> brew = brewBinaryProvider_ ? brewBinaryProvider_() : std::nullopt;
        reporter.setScopeTag(brew.value_or(notFound), QStringLiteral("brew.path"));
    }
    if (isCrashReportingEnabled())
        reporter.setScopeTag(brewVersion_.value_or(notFound), QStringLiteral("brew.version"));
    if (isCrashReportingEnabled())
        reporter.setScopeTag(request.caskroomURL.value_or(notFound), QStringLiteral("brew.caskroom"));
}

QCoro::Task<> LocalHomebrewService::registerCatalog(QList<Cask> casks)
{
    // Deriving every signature of a full catalogue takes longer than a frame:
    // it runs on a pool thread, and a newer catalogue supersedes this one
    // while it is still being derived.
    const quint64 requested = ++catalogRegistrationRequests_;
    // The list is moved into the task, so the pool thread works on its own value and touches no
    // member of the service.
    QFuture<InstallationCatalogRegistration> building
        = QtConcurrent::run([casks = std::move(casks)] { return InstallationCatalogRegistration::build(casks); });
    InstallationCatalogRegistration registration = co_await building;
    // With two calls in flight the first holds 1 and the second 2. When the first one's build ends
    // it finds 2 and leaves, whichever build was quicker, so an older catalogue never replaces a
    // newer one.
    if (catalogRegistrationRequests_ != requested)
        co_return;
    // The parts are replaced without suspending in between, so no scan request can mix the
    // signatures of two catalogues.
    caskDisplayNames_ = std::move(registration.displayNames);
    applicationCaskSignatures_ = std::move(registration.applicationSignatures);
    installationCatalog_ = std::move(registration.installationCatalog);
    packageCaskSignatures_ = std::move(registration.packageSignatures);
    // The new generation makes a refresh() that is scanning start over, and ends the loop of an
    // earlier registration still rescanning.
    const quint64 mine = ++packageCatalogGeneration_;
    const InstalledSoftwareScanRequest request = scanRequest();

    while (packageCatalogGeneration_ == mine) {
        // Taken together with the snapshot passed to the rescan. If it is 7 here and a refresh
        // publishes meanwhile, it becomes 8; the result is then dropped and the next pass starts
        // from the refreshed snapshot. A settings change that raises it costs another pass too.
        const qint64 revision = catalogStateRevision_;
        // The live scanner does the work on its own thread pool.
        auto rescanning = softwareScanner_->rescanApplications(request, installationSnapshot_);
        InstallationSnapshot result = co_await rescanning;
        // A newer registration has taken over and does its own rescan, so this one must not
        // publish.
        if (packageCatalogGeneration_ != mine)
            co_return;
        // Anything published or changed meanwhile would be overwritten: rescan on top of it.
        if (catalogStateRevision_ == revision) {
            publish(std::move(result));
            co_return;
        }
    }
}

// --- Local-state queries and opening -----------------------------------------

CaskLocalStateResolver LocalHomebrewService::localStateResolver() const
{
    // Collects the inputs of a cask's local state in one place, so that single and bulk queries
    // judge by the same rules.
    CaskLocalStateResolver resolver;
    resolver.snapshot = installationSnapshot_;
    // Tells the resolver whether application signatures are registered at all, which an empty
    // snapshot alone could not show.
    resolver.hasRegisteredApplicationCatalog = !applicationCaskSignatures_.isEmpty();
    resolver.greedyUpdates = greedyUpdates_;
    resolver.applicationDirectories = applicationDirectories_;
    resolver.fileManager = fileManager_;
    return resolver;
}

QHash<QString, CaskLocalState> LocalHomebrewService::localStates(const QList<Cask>& casks) const
{
    QHash<QString, CaskLocalState> states;
    if (casks.isEmpty())
        return states;
    states.reserve(casks.size());
    // One resolver serves the whole list, so it is set up once and the casks are judged by the
    // same snapshot.
    const CaskLocalStateResolver resolver = localStateResolver();
    for (const Cask& cask : casks)
        states.insert(cask.token, resolver.resolve(cask));
    return states;
}

// Gives the version of an application that was installed without Homebrew. Nothing can mean that
// Homebrew has the cask, that no such application was found, or that its version is unknown.
std::optional<QString> LocalHomebrewService::externalApplicationVersion(const Cask& cask) const
{
    const CaskLocalStateResolver resolver = localStateResolver();
    if (resolver.isHomebrewInstalled(cask.token))
        return std::nullopt;
    const std::optional<DetectedApplication> application = resolver.externalApplication(cask);
    return application ? application->version : std::nullopt;
}

std::optional<CaskInstallationDates> LocalHomebrewService::installationDates(const QString& token) const
{
    const auto found = installationSnapshot_.installationDatesByToken.constFind(token);
    if (found == installationSnapshot_.installationDatesByToken.cend())
        return std::nullopt;
    return *found;
}

// With a path the opening goes on in the background and a refusal shows up later in the operation
// store. Without one the failure is recorded at once, counted in the analytics and handed to the
// error reporting.
void LocalHomebrewService::openApplication(const std::optional<QString>& applicationPath, const QString& token)
{
    if (applicationPath) {
        // Runs on by itself; the launcher answers once the opener has had its say.
        (void)followOpening(*applicationPath, token);
        return;
    }
    const LocalHomebrewError error = LocalHomebrewError::appBundleNotFound(token);
    recordFailure(token, error);
    StringDictionary parameters = caskActionEventParameters(QStringLiteral("open"), token, CaskActionOrigin::individual);
    parameters.insert(QStringLiteral("failureClass"), rawValue(HomebrewFailureKind::appBundleNotFound));
    trackAnalyticsEvent(QStringLiteral("Cask.actionFailed"), parameters);
    captureReportableError(error, {{QStringLiteral("brew.action"), QStringLiteral("opening")},
                                   {QStringLiteral("brew.cask"), token},
                                   {QStringLiteral("brew.origin"), rawValue(CaskActionOrigin::individual)}});
}

QCoro::Task<> LocalHomebrewService::followOpening(QString applicationPath, QString token)
{
    // The service may be destroyed while the opening is awaited. The guarded pointer shows that
    // afterwards, and the launcher is held by the frame itself so that it outlives the service if
    // need be.
    const QPointer<LocalHomebrewService> self(this);
    const std::shared_ptr<ApplicationLaunching> launcher = applicationLauncher_;
    auto opening = launcher->openApplication(std::move(applicationPath));
    const std::optional<QString> refusal = co_await opening;
    // No refusal means that the application opened, which leaves the operation state alone. The
    // check for the service must come before the store is used, as the store is its child.
    if (!self || !refusal)
        co_return;
    CaskOperationFailure failure;
    failure.kind = CaskOperationFailure::Kind::applicationUnavailable;
    failure.message = *refusal;
    operationStore_->apply(CaskOperationEvent::fail(failure), token);
}

// --- Presentation --------------------------------------------------------------

CaskActionPresentation LocalHomebrewService::actionPresentation(const Cask& cask,
                                                                const std::optional<CaskLocalState>& cachedLocalState) const
{
    CaskActionPresentation presentation;
    // A state the caller already has, such as one from localStates(), saves a new resolution. It
    // is not compared with the present snapshot, so callers should not keep it across a change of
    // revision.
    presentation.localState = cachedLocalState ? *cachedLocalState : localStateResolver().resolve(cask);
    // This and the operation fields are read afresh even when the local state was handed in.
    presentation.homebrewInstallation = installation(cask.token);
    presentation.operationState = operationStore_->state(cask.token);
    presentation.isHomebrewMutationBlocked = operationStore_->isHomebrewUpdateActive();
    return presentation;
}

std::optional<LocalCaskInstallation> LocalHomebrewService::installation(const QString& token) const
{
    const auto found = installationSnapshot_.installedCasks.constFind(token);
    if (found == installationSnapshot_.installedCasks.cend())
        return std::nullopt;
    return *found;
}

QString LocalHomebrewService::displayName(const QString& token) const
{
    // A token outside the registered catalogue is shown as it is; before the first registration
    // that holds for each one.
    return caskDisplayNames_.value(token, token);
}

// --- Activation ----------------------------------------------------------------

void LocalHomebrewService::observeActivation()
{
    connect(applicationActivation_.get(), &ApplicationActivationNotifying::applicationDidBecomeActive, this,
            [this] { handleActivation(QPointer<LocalHomebrewService>(this)); });
}

QCoro::Task<> LocalHomebrewService::handleActivation(QPointer<LocalHomebrewService> service)
{
    // Works through the guarded pointer alone, because the service can go away at any suspension.
    if (!service)
        co_return;
    // The refresh comes before the resumption, so that the waiting requests go on from what is
    // installed now, not from what was found before the user left.
    if (!service->operationStore_->pendingPermissionRequests().isEmpty()) {
        auto refreshing = service->refresh();
        co_await refreshing;
        if (!service)
            co_return;
        auto resuming = service->resumePendingPermissionRequests();
        co_await resuming;
    } else if (!service->brewVersion_) {
        // Without a known version, `brew` may have been installed while the user was elsewhere.
        // Once a version is known, coming back costs no scan.
        auto refreshing = service->refresh();
        co_await refreshing;
    }
}

QCoro::Task<> LocalHomebrewService::refreshAfterEarlierRuns(QPointer<LocalHomebrewService> service)
{
    if (!service)
        co_return;
    auto refreshing = service->refresh();
    co_await refreshing;
}

// --- What views call -------------------------------------------------------------

namespace {

// The outcome is in the operation store already; the view has nothing to learn from the error.
QCoro::Task<> dropping(QCoro::Task<> operation)
{
    // Awaiting inside the try block is what brings the operation's exception here; an exception
    // left to escape would reach the view awaiting this task. The task is taken by value, so the
    // frame holds it until it ends.
    try {
        co_await operation;
    } catch (...) {
    }
}

// A task already complete, for callers that must return one but have nothing to do.
QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

QCoro::Task<> LocalHomebrewService::performInstall(Cask cask)
{
    // The operation starts with this call and its errors end in dropping(), so the view may await
    // the task or let it go.
    return dropping(install(std::move(cask)));
}

QCoro::Task<> LocalHomebrewService::performUninstall(QString token)
{
    return dropping(uninstall(std::move(token)));
}

QCoro::Task<> LocalHomebrewService::performForceUninstall(QString token)
{
    return dropping(forceUninstall(std::move(token)));
}

QCoro::Task<> LocalHomebrewService::performRepair(QString token)
{
    // The action and the origin are fixed here, so a repair asked for by a view is told apart from
    // the other uses of repair().
    return dropping(repair(std::move(token), CaskAction::repairing, CaskActionOrigin::repair, {}));
}

QCoro::Task<> LocalHomebrewService::performHomebrewUpdate(QString token)
{
    return dropping(updateHomebrew(std::move(token)));
}

QCoro::Task<> LocalHomebrewService::performUpgrade(QString token)
{
    // Marked as an individual upgrade, in contrast to one that belongs to an update of several
    // casks.
    return dropping(upgrade(std::move(token), CaskActionOrigin::individual));
}

QCoro::Task<> LocalHomebrewService::performUpdateAll(QStringList tokens)
{
    return updateAll(std::move(tokens));
}

QCoro::Task<> LocalHomebrewService::performAdoption(Cask cask)
{
    // The request is worked out when the user asks, from the state at that moment. Without one
    // there is nothing to adopt, and the finished task ends the call quietly.
    const std::optional<CaskAdoptionRequest> request = adoptionRequest(cask, CaskAdoptionIntent::planned);
    if (!request)
        return nothing();
    return beginAdoption(*request);
}

QCoro::Task<> LocalHomebrewService::performAdoptionRetry(CaskAdoptionRequest request)
{
    // Takes the request of the earlier attempt instead of working out a new one, so the retry is
    // for what was asked then.
    return dropping(retryAdoption(std::move(request)));
}

QCoro::Task<> LocalHomebrewService::performReplacement(Cask cask)
{
    // Differs from performAdoption() in the intent alone; the way through beginAdoption() is the
    // same.
    const std::optional<CaskAdoptionRequest> request = adoptionRequest(cask, CaskAdoptionIntent::replacement);
    if (!request)
        return nothing();
    return beginAdoption(*request);
}

} // namespace tarnova

/*
 * Holds the state behind the maintenance page and runs its work as coroutines: Homebrew update,
 * catalog sync, health checks, release freshness, disk scan and clean-up. Apart from the freshness
 * check, each task refuses to start while it is already running. Results go through setters that
 * signal changes. The model may be destroyed during a wait, so code that touches it afterwards
 * first checks a QPointer. A row state of done shields a cleaned category's stored size from later
 * scan results, which makes the order of writes around a clean-up matter.
 */
#include "MaintenanceViewModel.h"

#include "MaintenanceTexts.h"
#include "SystemMaintenanceProbe.h"

#include "catalog_model/CaskCatalogViewModel.h"
#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"
#include "support/UserDefaults.h"

#include <exception>
#include <utility>

namespace tarnova {

// A missing probe, location resolver or folder set is replaced by the system's own. The clock is
// taken as given and later called without a check, so the dependencies must carry one.
MaintenanceViewModel::MaintenanceViewModel(LocalHomebrewService& localHomebrew, CaskCatalogViewModel& catalog,
                                           ClearImageCache clearImageCache, UserDefaults& defaults,
                                           MaintenanceViewModelDependencies dependencies, QObject* parent)
    : QObject(parent),
      localHomebrew_(localHomebrew),
      catalog_(catalog),
      clearImageCache_(std::move(clearImageCache)),
      defaults_(defaults),
      probe_(dependencies.probe ? std::move(dependencies.probe) : std::make_shared<SystemMaintenanceProbe>()),
      latestReleaseTag_(std::move(dependencies.latestReleaseTag)),
      metadataAccount_(std::move(dependencies.metadataAccount)),
      folders_(dependencies.folders ? *dependencies.folders : MaintenanceFolders::standard()),
      developerTools_(std::move(dependencies.developerTools)),
      locationResolver_(dependencies.locationResolver ? std::move(dependencies.locationResolver)
                                                      : std::make_shared<SystemHomebrewLocationResolver>()),
      clock_(std::move(dependencies.clock))
{
    // Brings back the time and count that applyHealthCheckResults stored in an earlier run, so the
    // summary line can speak before any new check. The single findings are not restored here.
    lastChecked_ = defaults_.dateValue(lastCheckedKey);
    advisoryCount_ = defaults_.integerValue(advisoryCountKey);

    // The prefix follows the located `brew`, which moves with the Homebrew location.
    connect(&localHomebrew_, &LocalHomebrewService::brewVersionChanged, this,
            &MaintenanceViewModel::homebrewPrefixPathChanged);
    connect(&localHomebrew_, &LocalHomebrewService::customBrewPrefixChanged, this,
            &MaintenanceViewModel::homebrewPrefixPathChanged);
    connect(&localHomebrew_, &LocalHomebrewService::brewVersionChanged, this,
            &MaintenanceViewModel::followBrewVersion);
    connect(&localHomebrew_, &LocalHomebrewService::brewVersionReadingChanged, this,
            &MaintenanceViewModel::followBrewVersion);
    // The signals tell of later changes alone; a version known before the connection would
    // otherwise stay unseen. The same holds for followInstallations below.
    followBrewVersion();
    connect(&localHomebrew_, &LocalHomebrewService::installationSnapshotChanged, this,
            &MaintenanceViewModel::followInstallations);
    followInstallations();
}

MaintenanceViewModel::~MaintenanceViewModel() = default;

// Signals just when the value differs, which spares observers needless updates. The field is
// written before the signal goes out, so a slot that reads it back gets the new value.
template <typename T, typename Signal>
void MaintenanceViewModel::assign(T& field, const T& value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

// --- Setters -------------------------------------------------------------------

void MaintenanceViewModel::setAdvisoriesExpanded(bool expanded)
{
    assign(advisoriesExpanded_, expanded, &MaintenanceViewModel::advisoriesExpandedChanged);
}

void MaintenanceViewModel::setExpandedRows(const DiskCategorySet& rows)
{
    assign(expandedRows_, rows, &MaintenanceViewModel::expandedRowsChanged);
}

void MaintenanceViewModel::toggleExpandedRow(DiskCategoryID category)
{
    // Removing reports whether the category was in the set, so one call both tests for an open row
    // and closes it. The copy is needed: with expandedRows_ edited in place, assign would find no
    // difference and send no signal.
    DiskCategorySet rows = expandedRows_;
    if (!rows.remove(category))
        rows.insert(category);
    setExpandedRows(rows);
}

void MaintenanceViewModel::followBrewVersion()
{
    // A Homebrew update clears the version and reads it again: until that
    // read ends, the card keeps what it knew instead of calling `brew` missing.
    const bool reading = localHomebrew_.brewVersionReading();
    OptionalPath shown = localHomebrew_.brewVersion();
    if (!shown && reading)
        shown = shownBrewVersion_;
    // Checking is shown just when there is no older version to fall back on. With "4.2" shown and
    // a new read under way, "4.2" stays and checking is false. If the read ends without a version,
    // both are empty or false, and the card may call `brew` missing.
    const bool checking = !shown && reading;
    if (shown == shownBrewVersion_ && checking == checkingBrew_)
        return;
    shownBrewVersion_ = shown;
    checkingBrew_ = checking;
    Q_EMIT shownBrewVersionChanged();
}

void MaintenanceViewModel::followInstallations()
{
    assign(managedCaskCount_, qint64(localHomebrew_.installationSnapshot().installedCasks.size()),
           &MaintenanceViewModel::managedCaskCountChanged);
}

// The summary texts are computed from the fields at every call, so a setter must also signal the
// texts its field feeds. The running flag feeds the health summary, the date the status line, and
// the advisory count both.
void MaintenanceViewModel::setDoctorRunning(bool running)
{
    if (doctorRunning_ == running)
        return;
    doctorRunning_ = running;
    Q_EMIT doctorRunningChanged();
    Q_EMIT healthSummaryTextChanged();
}

void MaintenanceViewModel::setAdvisoryCount(const OptionalCount& count)
{
    if (advisoryCount_ == count)
        return;
    advisoryCount_ = count;
    Q_EMIT advisoryCountChanged();
    Q_EMIT healthSummaryTextChanged();
    Q_EMIT statusSummaryLineChanged();
}

void MaintenanceViewModel::setLastChecked(const OptionalDateTimeValue& date)
{
    if (lastChecked_ == date)
        return;
    lastChecked_ = date;
    Q_EMIT lastCheckedChanged();
    Q_EMIT statusSummaryLineChanged();
}

void MaintenanceViewModel::setHomebrewState(TaskState state)
{
    assign(homebrewState_, state, &MaintenanceViewModel::homebrewStateChanged);
}

void MaintenanceViewModel::setHomebrewFailed(bool failed)
{
    assign(homebrewFailed_, failed, &MaintenanceViewModel::homebrewFailedChanged);
}

void MaintenanceViewModel::setSyncState(TaskState state)
{
    assign(syncState_, state, &MaintenanceViewModel::syncStateChanged);
}

void MaintenanceViewModel::setDiskScanning(bool scanning)
{
    assign(diskScanning_, scanning, &MaintenanceViewModel::diskScanningChanged);
}

// A scan begun before a clean-up may still report after it; the check for done drops that outdated
// size. This is why applyCleanResult writes its 0 before it marks the row done.
void MaintenanceViewModel::setDiskBytes(DiskCategoryID category, qint64 bytes)
{
    // A cleaned category keeps its 0 for the life of the model.
    if (rowState(category) == TaskState::done)
        return;
    diskBytes_.insert(category, bytes);
    // Each result is reported, equal or not, so the card fills in as a scan proceeds.
    Q_EMIT diskBytesChanged();
    Q_EMIT statusSummaryLineChanged();
}

// Guarded like the sizes: a late scan result must not bring back the list that a clean-up has
// emptied.
void MaintenanceViewModel::storeCachedInstallers(const CachedInstallers& installers)
{
    if (rowState(DiskCategoryID::cache) == TaskState::done)
        return;
    assign(cachedInstallers_, installers, &MaintenanceViewModel::cachedInstallersChanged);
}

void MaintenanceViewModel::storeCacheLeftovers(const CacheLeftovers& leftovers)
{
    // A cleaned cache keeps telling what its clean-up left.
    if (rowState(DiskCategoryID::cache) == TaskState::done)
        return;
    assign(cacheLeftovers_, leftovers, &MaintenanceViewModel::cacheLeftoversChanged);
}

void MaintenanceViewModel::setRowState(DiskCategoryID category, TaskState state)
{
    rowStates_.insert(category, state);
    Q_EMIT rowStatesChanged();
}

// --- Summaries -------------------------------------------------------------------

QString healthSummaryText(bool doctorRunning, const OptionalCount& advisoryCount)
{
    // The order decides: a run in progress hides the count of an earlier one. An absent count
    // means that no result is known, while 0 means that a run found nothing, so the two must not
    // be merged.
    if (doctorRunning)
        return localized(QStringLiteral("maintenance.health.summary.running"));
    if (!advisoryCount)
        return localized(QStringLiteral("maintenance.health.summary.notRun"));
    if (*advisoryCount != 0)
        return LocalizedStringResource::maintenanceHealthSummaryAdvisories(*advisoryCount).toString();
    return localized(QStringLiteral("maintenance.health.summary.allClear"));
}

OptionalCount reclaimableBytes(const DiskBytes& diskBytes)
{
    // Starts empty rather than at 0, so "nothing measured yet" stays apart from "nothing to free".
    // The apps category is left out because cleanCategory refuses it. With cache 300, image cache
    // 0 and apps 9000 the total is 300; with apps alone it stays empty.
    OptionalCount total;
    for (DiskCategoryID category : {DiskCategoryID::cache, DiskCategoryID::oldVersions, DiskCategoryID::orphans,
                                    DiskCategoryID::imageCache}) {
        if (const auto found = diskBytes.constFind(category); found != diskBytes.constEnd())
            total = total.value_or(0) + *found;
    }
    return total;
}

OptionalPath statusSummaryLine(const OptionalCount& advisoryCount, const OptionalCount& reclaimableBytes,
                               const OptionalDateTimeValue& lastChecked, const QDateTime& now)
{
    QStringList parts;
    if (advisoryCount) {
        parts.append(*advisoryCount != 0
                         ? LocalizedStringResource::maintenanceSummaryReview(*advisoryCount).toString()
                         : localized(QStringLiteral("maintenance.summary.allClear")));
    }
    if (reclaimableBytes && *reclaimableBytes == unmeasuredDiskBytes)
        parts.append(localized(QStringLiteral("maintenance.summary.reclaimableUnmeasured")));
    else if (reclaimableBytes && *reclaimableBytes > 0)
        parts.append(LocalizedStringResource::maintenanceSummaryReclaimable(diskByteCountText(*reclaimableBytes))
                         .toString());
    if (lastChecked)
        parts.append(LocalizedStringResource::maintenanceHealthCheckedAt(relativeDateText(*lastChecked, now)).toString());
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QString MaintenanceViewModel::healthSummaryText() const
{
    return tarnova::healthSummaryText(doctorRunning_, advisoryCount_);
}

OptionalPath MaintenanceViewModel::statusSummaryLine() const
{
    // The age of the last check is worked out afresh at each call. Passing time alone sends no
    // signal from here; relativeDateTextChangesAt gives the moment from which the text may read
    // otherwise.
    return tarnova::statusSummaryLine(advisoryCount_, reclaimableBytes(), lastChecked_, clock_());
}

OptionalCount MaintenanceViewModel::reclaimableBytes() const
{
    return tarnova::reclaimableBytes(diskBytes_);
}

OptionalPath MaintenanceViewModel::homebrewPrefixPath() const
{
    const std::optional<QString> brew = brewExecutable();
    if (!brew)
        return std::nullopt;
    return locationResolver_->resolveHomebrewPrefix(*brew, *localHomebrew_.fileManager());
}

std::optional<QString> MaintenanceViewModel::brewExecutable() const
{
    // The provider is a callable that may be unset. An unset one and one that finds no `brew` both
    // end as an empty path, which callers must expect.
    const auto& provider = localHomebrew_.brewBinaryProvider();
    return provider ? provider() : std::nullopt;
}

std::optional<QString> MaintenanceViewModel::cellar() const
{
    return cellarPath(brewExecutable(), *locationResolver_, *localHomebrew_.fileManager());
}

// --- Homebrew update and sync ------------------------------------------------------

QCoro::Task<> MaintenanceViewModel::updateHomebrew()
{
    // Done is not idle, so a finished update is refused too, whereas a failed one may be tried
    // again. The state turns to running before the first wait, which makes a second call during
    // that wait stop here.
    if (homebrewState_ != TaskState::idle || quitting_)
        co_return;
    if (localHomebrew_.operationStore()->hasActiveOperations())
        co_return;
    setHomebrewFailed(false);
    setHomebrewState(TaskState::running);

    const QPointer<MaintenanceViewModel> self(this);
    // The handler just notes the failure. No member may be touched until the check of self below,
    // which serves the failed and the successful way out alike.
    bool failed = false;
    try {
        auto updating = localHomebrew_.updateHomebrew(homebrewUpdateToken);
        co_await updating;
    } catch (const std::exception&) {
        // The failure is the operation store's to show; the page only says it failed.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        setHomebrewState(TaskState::idle);
        setHomebrewFailed(true);
        co_return;
    }
    // A quit refuses an update still waiting for its turn: it did not run.
    if (quitting_) {
        setHomebrewState(TaskState::idle);
        co_return;
    }
    setHomebrewState(TaskState::done);
    // An update can change the installed version, so the release check is forced. No member is
    // used after this last wait, which is why no further check of self follows it.
    auto refreshing = refreshFreshness(true);
    co_await refreshing;
}

QCoro::Task<> MaintenanceViewModel::syncCollection()
{
    // Just a running sync blocks another: unlike the Homebrew update, a sync that is done may be
    // started again.
    if (syncState_ == TaskState::running)
        co_return;
    setSyncState(TaskState::running);
    const QPointer<MaintenanceViewModel> self(this);
    auto loading = catalog_.load();
    co_await loading;
    if (!self)
        co_return;
    setSyncState(TaskState::done);
    auto refreshing = refreshFreshness(true);
    co_await refreshing;
}

// --- Health checks -------------------------------------------------------------------

QCoro::Task<> MaintenanceViewModel::runHealthChecks()
{
    if (doctorRunning_ || quitting_)
        co_return;
    setDoctorRunning(true);
    // The path is read once and serves both the check of `brew` itself and the tool runs, so a
    // Homebrew location changed during the wait cannot mix two installations in one result.
    const std::optional<QString> brew = brewExecutable();
    const HealthCheck brewCheck
        = makeBrewHealthCheck(brew, localHomebrew_.brewVersion(), *locationResolver_, *localHomebrew_.fileManager());
    const QPointer<MaintenanceViewModel> self(this);
    auto collecting = collectHealthChecks(probe_, brewCheck, brew, developerTools_);
    const HealthChecks checks = co_await collecting;
    if (!self)
        co_return;
    // A quit refuses the tools still waiting for their turn: what came back
    // is no finding.
    if (!quitting_)
        applyHealthCheckResults(checks);
    // Comes after the results are stored: until then the summary reads as running, and then it
    // goes straight to the new count. Cleared earlier, it would briefly show the previous count. A
    // quit passes through here too, so the flag does not stay set.
    setDoctorRunning(false);
}

void MaintenanceViewModel::applyHealthCheckResults(const HealthChecks& checks)
{
    assign(checks_, checks, &MaintenanceViewModel::checksChanged);
    setAdvisoryCount(tarnova::advisoryCount(checks));
    setAdvisoriesExpanded(true);
    setLastChecked(clock_());
    // Both optionals hold a value by now, because the setters above filled them or found them
    // equal already. Moved above those calls, these lines could dereference an empty one. The
    // constructor reads the two keys back.
    defaults_.setValue(lastCheckedKey, *lastChecked_);
    defaults_.setValue(advisoryCountKey, *advisoryCount_);
}

// --- Release freshness -----------------------------------------------------------------

QCoro::Task<std::optional<QString>> MaintenanceViewModel::askLatestTag(QString owner, QString repository)
{
    // Owner and repository are taken by value, so they live in the coroutine's own frame across
    // the wait. A given function takes precedence; without one, a checker is made at the first
    // question and kept for later ones.
    if (latestReleaseTag_) {
        auto asking = latestReleaseTag_(owner, repository);
        co_return co_await asking;
    }
    if (!releaseChecker_)
        releaseChecker_ = std::make_unique<LatestReleaseChecker>();
    auto asking = releaseChecker_->latestTag(owner, repository);
    co_return co_await asking;
}

QCoro::Task<> MaintenanceViewModel::refreshFreshness(bool force)
{
    // Even when no question is due, the comparison is done again with the stored tags, since the
    // installed version or the loaded collection may have changed in the meantime.
    if (!releaseCheckDue(defaults_.dateValue(ReleaseFreshnessKeys::checkedAt), force, clock_())) {
        recomputeFreshness();
        co_return;
    }
    const QPointer<MaintenanceViewModel> self(this);
    // One after the other, Homebrew first.
    auto askingBrew = askLatestTag(ReleaseSources::homebrewOwner, ReleaseSources::homebrewRepository);
    const std::optional<QString> brewTag = co_await askingBrew;
    if (!self)
        co_return;
    std::optional<QString> collectionTag;
    // Without a function, or when it names no account, the collection is not asked about and its
    // stored tag stays as it is.
    if (const std::optional<QString> account = metadataAccount_ ? metadataAccount_() : std::nullopt) {
        auto askingCollection = askLatestTag(*account, ReleaseSources::metadataRepository);
        collectionTag = co_await askingCollection;
        if (!self)
            co_return;
    }

    // A question without an answer leaves the older tag in place, so the comparison goes on with
    // the last one known. The time is shared: if Homebrew answers and the collection does not, it
    // is renewed for both.
    if (brewTag)
        defaults_.setValue(ReleaseFreshnessKeys::latestBrewTag, *brewTag);
    if (collectionTag)
        defaults_.setValue(ReleaseFreshnessKeys::latestCollectionTag, *collectionTag);
    // Only an answer renews the hour: after two failures the next look asks again.
    if (brewTag || collectionTag)
        defaults_.setValue(ReleaseFreshnessKeys::checkedAt, clock_());
    recomputeFreshness();
}

void MaintenanceViewModel::recomputeFreshness()
{
    // Sends no request of its own: it sets what is installed against the tags kept in the
    // defaults. New tags must therefore be stored before this is called, as refreshFreshness does.
    assign(brewFreshness_,
           tarnova::brewFreshness(localHomebrew_.brewVersion(),
                                  defaults_.stringValue(ReleaseFreshnessKeys::latestBrewTag)),
           &MaintenanceViewModel::brewFreshnessChanged);
    assign(collectionFreshness_,
           tarnova::collectionFreshness(catalog_.categoryService().releaseTag(),
                                        defaults_.stringValue(ReleaseFreshnessKeys::latestCollectionTag)),
           &MaintenanceViewModel::collectionFreshnessChanged);
}

// --- Disk usage ------------------------------------------------------------------------

QCoro::Task<> MaintenanceViewModel::scanDisk()
{
    if (diskScanning_ || quitting_)
        co_return;
    setDiskScanning(true);

    // The `brew` path and the Cellar are worked out once, before the wait, so that the steps of
    // one scan agree on them even if the Homebrew location changes meanwhile.
    const DiskScanInputs inputs{folders_,
                                installedApplicationURLs(localHomebrew_.installationSnapshot(),
                                                         localHomebrew_.applicationDirectories(),
                                                         *localHomebrew_.fileManager()),
                                brewExecutable(), cellar()};
    const QPointer<MaintenanceViewModel> self(this);
    // The callbacks hold the QPointer instead of `this`, because the scan can outlive the model;
    // late results are then dropped. They must run on the model's thread, as a QPointer gives no
    // protection from destruction on another one.
    const DiskScanReceiver receiver{[self](DiskCategoryID category, qint64 bytes) {
                                        if (self)
                                            self->setDiskBytes(category, bytes);
                                    },
                                    [self](const QStringList& names) {
                                        if (self)
                                            self->assign(self->orphanFormulae_, names,
                                                         &MaintenanceViewModel::orphanFormulaeChanged);
                                    },
                                    [self](const CachedInstallers& installers) {
                                        if (self)
                                            self->storeCachedInstallers(installers);
                                    },
                                    [self](const CacheLeftovers& leftovers) {
                                        if (self)
                                            self->storeCacheLeftovers(leftovers);
                                    }};
    auto scanning = scanDiskUsage(probe_, inputs, receiver);
    co_await scanning;
    if (!self)
        co_return;
    // Set before the scanning flag drops, so whoever reacts to the end of the scan already finds a
    // snapshot. A later scan does not take it back, and the earlier sizes stay visible while it
    // runs.
    assign(hasDiskSnapshot_, true, &MaintenanceViewModel::hasDiskSnapshotChanged);
    setDiskScanning(false);
}

QCoro::Task<> MaintenanceViewModel::cleanCategory(DiskCategoryID category)
{
    // Installed apps are measured but not cleaned from here.
    if (category == DiskCategoryID::apps)
        co_return;
    const TaskState state = rowState(category);
    // Done is final for this model, so a cleaned category is not cleaned twice. A clean-up that
    // failed, timed out or was refused went back to idle and may be tried again.
    if (state == TaskState::running || state == TaskState::done || quitting_)
        co_return;
    // Brew's own clean-ups, and emptying the cache it downloads into, wait
    // until no cask operation is queued or running; the icons are ours alone.
    if (category != DiskCategoryID::imageCache && localHomebrew_.operationStore()->hasActiveOperations())
        co_return;

    // A new attempt starts without the verdict of the last one. The three sets change together and
    // share one signal, so it must follow the last removal.
    failedRows_.remove(category);
    timedOutRows_.remove(category);
    refusedRows_.remove(category);
    Q_EMIT failedRowsChanged();
    setRowState(category, TaskState::running);

    const QPointer<MaintenanceViewModel> self(this);
    auto cleaning = performClean(category);
    const CleanResult result = co_await cleaning;
    if (!self)
        co_return;
    applyCleanResult(category, result);
}

QCoro::Task<MaintenanceViewModel::CleanResult> MaintenanceViewModel::performClean(DiskCategoryID category)
{
    // Reads members just before its waits and touches none after them, so it needs no check of
    // self. The outcome goes back to cleanCategory, which makes that check before anything is
    // stored; keep new code here to the same rule.
    switch (category) {
    case DiskCategoryID::cache: {
        auto removing = probe_->removeContents(folders_.homebrewCache);
        const CacheRemoval removal = co_await removing;
        switch (removal.outcome) {
        case FolderRemoval::removed:
            co_return CleanResult{MaintenanceCommandOutcome::succeeded, removal.left};
        case FolderRemoval::refused:
            // Nothing was touched, and nothing there is the clean-up's to free.
            co_return CleanResult{MaintenanceCommandOutcome::refused, removal.left};
        case FolderRemoval::failed:
            // Leaves the inner switch alone and reaches the failed result below, which still
            // carries what stayed in the cache.
            break;
        }
        co_return CleanResult{MaintenanceCommandOutcome::failed, removal.left};
    }
    case DiskCategoryID::oldVersions:
    case DiskCategoryID::orphans: {
        // The arguments are dereferenced unchecked, so cleanCommandArguments must give some for
        // both categories handled here. The `brew` path may be empty and is passed on as such.
        auto running = runCleanCommand(probe_, brewExecutable(), *cleanCommandArguments(category));
        co_return CleanResult{co_await running, std::nullopt};
    }
    case DiskCategoryID::imageCache:
        // With no function given there is nothing to wait for, yet the category counts as cleaned:
        // its size becomes 0 and its row done.
        if (clearImageCache_) {
            auto clearing = clearImageCache_();
            co_await clearing;
        }
        co_return CleanResult{MaintenanceCommandOutcome::succeeded, std::nullopt};
    case DiskCategoryID::apps:
        break;
    }
    co_return CleanResult{};
}

void MaintenanceViewModel::applyCleanResult(DiskCategoryID category, const CleanResult& result)
{
    const MaintenanceCommandOutcome outcome = result.outcome;
    // Stored whatever the outcome, so a failed or refused clean-up can also tell what stayed and
    // why. Categories other than the cache bring no leftovers and so leave the shown ones alone.
    if (result.cacheLeft)
        assign(cacheLeftovers_, *result.cacheLeft, &MaintenanceViewModel::cacheLeftoversChanged);
    if (outcome == MaintenanceCommandOutcome::succeeded) {
        // Must come before the row turns done, as setDiskBytes ignores a done category. In the
        // reverse order a cache measured at 500 bytes would keep them and the headline would go on
        // counting them.
        setDiskBytes(category, 0);
        if (category == DiskCategoryID::cache)
            assign(cachedInstallers_, CachedInstallers(), &MaintenanceViewModel::cachedInstallersChanged);
        if (category == DiskCategoryID::orphans)
            assign(orphanFormulae_, QStringList(), &MaintenanceViewModel::orphanFormulaeChanged);
        setRowState(category, TaskState::done);
        return;
    }
    // Idle again, so the user can retry. The failed set takes every outcome but success; the
    // timed-out and refused sets just refine it, so a refused category is in two of them. They are
    // filled before the signal below, which speaks for all three.
    setRowState(category, TaskState::idle);
    failedRows_.insert(category);
    if (outcome == MaintenanceCommandOutcome::timedOut)
        timedOutRows_.insert(category);
    if (outcome == MaintenanceCommandOutcome::refused) {
        refusedRows_.insert(category);
        // The scan's size is stale once the folder turns out to hold nothing
        // of Homebrew's; the headline must not go on offering it.
        setDiskBytes(category, 0);
    }
    Q_EMIT failedRowsChanged();
}

QList<DiskCategoryID> MaintenanceViewModel::categoriesBySize() const
{
    return tarnova::categoriesBySize(diskBytes_);
}

QStringList MaintenanceViewModel::folderURLs(DiskCategoryID category) const
{
    // Gathered anew at each call, so the folders follow a changed Homebrew location or application
    // folder without anything to refresh.
    const DiskFolderInputs inputs{folders_, localHomebrew_.applicationDirectories(),
                                  locateCaskroom(localHomebrew_.customBrewPrefix(), *localHomebrew_.fileManager()),
                                  cellar()};
    return diskCategoryFolders(category, inputs);
}

} // namespace tarnova

/*
 * Builds the application's services over one temporary folder and keeps a log of how the
 * application asked for them. Apart from the two reads of the defaults, every call adds its name
 * to `steps`, so a test can compare the whole start-up order. Process-wide instances are members
 * handed out by pointer or reference and counted on request, while the makers return new objects
 * to the caller. Those objects are given pointers into the factory, so the factory has to outlive
 * them. `apiBaseURL`, `bundledCategoriesPath` and `applyThemesForReal` are read at the moment of
 * the call, so a test sets them beforehand.
 */
#include "AppTestFactory.h"

#include "QuietServices.h"
#include "SettingsStandIns.h"

#include "app/ApplicationAppearance.h"
#include "catalog/BrewAPIClient.h"
#include "catalog/CategoryService.h"
#include "catalog/IconDiskCache.h"
#include "catalog/ImageCacheService.h"
#include "catalog/RecentlyAddedService.h"
#include "catalog_model/CaskCatalogViewModel.h"
#include "maintenance/MaintenanceViewModel.h"
#include "operations/LocalHomebrewService.h"
#include "views/settings/UpdaterService.h"

namespace tarnova::test {

// Members are initialised in the order the header declares them, not the order written here. `dir`
// has to stay declared ahead of `defaults` and `diskCache`, since both take their paths from it.
RecordingAppFactory::RecordingAppFactory()
    : defaults(std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")))),
      bundledCategoriesPath(CategoryService::bundledCategoriesPath),
      diskCache(std::make_unique<IconDiskCache>(dir.filePath(QStringLiteral("icons"))))
{
}

// Defined here because the header only forward-declares IconDiskCache, and unique_ptr needs the
// complete type to delete it.
RecordingAppFactory::~RecordingAppFactory() = default;

UserDefaults& RecordingAppFactory::standardDefaults()
{
    // Leaves no entry in `steps`, so an expected order must not list it; the same goes for
    // isAnalyticsEnabled.
    return *defaults;
}

std::unique_ptr<ApplicationTerminationCoordinator> RecordingAppFactory::makeTerminationCoordinator()
{
    steps.append(QStringLiteral("terminationCoordinator"));
    return std::make_unique<ApplicationTerminationCoordinator>();
}

std::unique_ptr<UpdaterService> RecordingAppFactory::makeUpdaterService()
{
    steps.append(QStringLiteral("updaterService"));
    auto standIn = std::make_unique<StandInUpdater>();
    updater = standIn.get();
    return std::make_unique<UpdaterService>(std::move(standIn));
}

void RecordingAppFactory::registerBundledFonts()
{
    steps.append(QStringLiteral("registerBundledFonts"));
}

void RecordingAppFactory::refreshCrashReporting()
{
    steps.append(QStringLiteral("refreshCrashReporting"));
}

AnalyticsProvider& RecordingAppFactory::sharedAnalyticsProvider()
{
    ++analyticsProviderRequests;
    steps.append(QStringLiteral("analyticsProvider"));
    return analytics;
}

bool RecordingAppFactory::isAnalyticsEnabled()
{
    // A value that was never stored counts as enabled; only a stored false gives false.
    return defaults->boolValue(QStringLiteral("analyticsEnabled")).value_or(true);
}

void RecordingAppFactory::applyAppTheme(const QString& theme)
{
    steps.append(QStringLiteral("applyAppTheme"));
    // Noted whether or not the theme is then really applied, so tests can check the choice without
    // changing the appearance.
    appliedThemes.append(theme);
    if (applyThemesForReal)
        tarnova::applyAppTheme(theme);
}

std::unique_ptr<CategoryService> RecordingAppFactory::makeCategoryService()
{
    steps.append(QStringLiteral("categoryService"));
    // Uses the member directly rather than sharedURLSession(), so making this service leaves
    // `urlSessionRequests` and the "urlSession" entries to the application's own requests.
    return std::make_unique<CategoryService>(bundledCategoriesPath, QString(), &session);
}

std::unique_ptr<RecentlyAddedService> RecordingAppFactory::makeRecentlyAddedService()
{
    steps.append(QStringLiteral("recentlyAddedService"));
    RecentlyAddedService::Dependencies dependencies;
    dependencies.bundledPath = RecentlyAddedService::bundledAddedDatesPath;
    // Again the member itself, which keeps the request count untouched.
    dependencies.network = &session;
    return std::make_unique<RecentlyAddedService>(dependencies);
}

std::unique_ptr<LocalHomebrewService> RecordingAppFactory::makeLocalHomebrewService(UserDefaults& given)
{
    steps.append(QStringLiteral("localHomebrewService"));
    LocalHomebrewDependencies dependencies;
    dependencies.applicationDirectories = QStringList{dir.filePath(QStringLiteral("Applications"))};
    dependencies.softwareScanner = std::make_shared<EmptyScanner>();
    dependencies.brewBinaryProvider = [] { return std::optional<QString>(); };
    // The lambda captures nothing, so the coroutine does not depend on the closure still being
    // alive.
    dependencies.brewVersionProvider = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    dependencies.applicationActivation = std::make_shared<NoActivation>();
    return std::make_unique<LocalHomebrewService>(given, std::move(dependencies));
}

QNetworkAccessManager* RecordingAppFactory::sharedURLSession()
{
    ++urlSessionRequests;
    steps.append(QStringLiteral("urlSession"));
    return &session;
}

IconDiskCache* RecordingAppFactory::sharedIconDiskCache()
{
    ++iconDiskCacheRequests;
    steps.append(QStringLiteral("iconDiskCache"));
    return diskCache.get();
}

std::unique_ptr<ImageCacheService> RecordingAppFactory::makeImageCacheService(QNetworkAccessManager* givenSession,
                                                                              IconDiskCache* givenDiskCache)
{
    steps.append(QStringLiteral("imageCacheService"));
    // Kept as plain addresses for comparison with `session` and `diskCache`; ownership stays where
    // it was.
    sessionGiven = givenSession;
    diskCacheGiven = givenDiskCache;
    // No icon source is set, so nothing is fetched.
    return std::make_unique<ImageCacheService>(givenSession, givenDiskCache, [] { return IconSources{}; });
}

std::shared_ptr<BrewAPIClientProtocol> RecordingAppFactory::makeBrewAPIClient()
{
    steps.append(QStringLiteral("brewAPIClient"));
    // Port 9 of this machine: nobody answers there.
    return std::make_shared<BrewAPIClient>(apiBaseURL.value_or(QUrl(QStringLiteral("http://127.0.0.1:9"))),
                                           std::chrono::milliseconds(0));
}

std::unique_ptr<CaskCatalogViewModel> RecordingAppFactory::makeCatalog(std::shared_ptr<BrewAPIClientProtocol> apiClient,
                                                                       CategoryService& categoryService,
                                                                       RecentlyAddedService& recentlyAdded,
                                                                       LocalHomebrewService& localHomebrew,
                                                                       UserDefaults& given)
{
    steps.append(QStringLiteral("catalog"));
    return std::make_unique<CaskCatalogViewModel>(std::move(apiClient), categoryService, recentlyAdded, localHomebrew,
                                                  given);
}

} // namespace tarnova::test

namespace tarnova::test {
namespace {

// Runs no tool and measures nothing.
class IdleProbe final : public MaintenanceProbing {
public:
    // QCoro tasks start at once, so each of these coroutines has already finished when its caller
    // receives it, and awaiting one does not wait for the event loop.
    QCoro::Task<QList<CachedInstaller>> cachedInstallers(QString) override { co_return {}; }
    QCoro::Task<std::optional<BrewProbeResult>> run(QString, QStringList, std::optional<ProbeEnvironment>) override
    {
        // No result at all, as distinct from a result with empty output.
        co_return std::nullopt;
    }
    QCoro::Task<qint64> directorySize(QString) override { co_return 0; }
    QCoro::Task<HomebrewCacheUsage> cacheUsage(QString) override { co_return {}; }
    QCoro::Task<CacheRemoval> removeContents(QString) override { co_return {}; }
};

} // namespace

std::unique_ptr<MaintenanceViewModel> RecordingAppFactory::makeMaintenance(LocalHomebrewService& localHomebrew,
                                                                           CaskCatalogViewModel& catalog,
                                                                           std::function<QCoro::Task<>()> clearImageCache,
                                                                           UserDefaults& given)
{
    steps.append(QStringLiteral("maintenance"));
    // Copied here and moved only in the return below. Moving it here would hand the model an
    // emptied function, and the copy lets a test run the same clean-up itself.
    clearImageCacheGiven = clearImageCache;
    MaintenanceViewModelDependencies dependencies;
    dependencies.probe = std::make_shared<IdleProbe>();
    dependencies.latestReleaseTag = [](QString, QString) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    // The second folder is the one the constructor gave `diskCache`, so the two paths have to
    // change together.
    dependencies.folders = MaintenanceFolders{dir.filePath(QStringLiteral("cache")), dir.filePath(QStringLiteral("icons"))};
    return std::make_unique<MaintenanceViewModel>(localHomebrew, catalog, std::move(clearImageCache), given,
                                                  std::move(dependencies));
}

} // namespace tarnova::test

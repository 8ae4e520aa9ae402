/*
 * Builds the application's long-lived services and holds them for as long as the TarnovaApp object
 * lives. SystemTarnovaAppFactory supplies the real services and start-up steps, while the
 * TarnovaApp constructor decides their order and passes each finished service by reference or
 * pointer to the later ones that need it. One UserDefaults object runs through it all: the theme
 * is read from it, and the Homebrew service, the catalog and the maintenance model receive it.
 * Loading of the built-in metadata is queued and runs as a coroutine, so the catalog is
 * constructed before those lists are filled.
 */
#include "TarnovaApp.h"

#include "ApplicationAppearance.h"
#include "ApplicationLifecycle.h"

#include "catalog/BrewAPIClient.h"
#include "catalog/CategoryService.h"
#include "catalog/IconDiskCache.h"
#include "catalog/ImageCacheService.h"
#include "catalog/RecentlyAddedService.h"
#include "catalog_model/CaskCatalogViewModel.h"
#include "maintenance/LatestReleaseChecker.h"
#include "maintenance/MaintenanceViewModel.h"
#include "maintenance/SystemMaintenanceProbe.h"
#include "operations/LocalHomebrewService.h"
#include "support/Analytics.h"
#include "support/ApplicationLifetimeInstance.h"
#include "support/CrashReporter.h"
#include "support/UserDefaults.h"
#include "views/design/Fonts.h"
#include "views/settings/UpdaterService.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace tarnova {

// --- The live factory ---------------------------------------------------------

UserDefaults& SystemTarnovaAppFactory::standardDefaults()
{
    return UserDefaults::standard();
}

std::unique_ptr<ApplicationTerminationCoordinator> SystemTarnovaAppFactory::makeTerminationCoordinator()
{
    return std::make_unique<ApplicationTerminationCoordinator>();
}

std::unique_ptr<UpdaterService> SystemTarnovaAppFactory::makeUpdaterService()
{
    return std::make_unique<UpdaterService>();
}

void SystemTarnovaAppFactory::registerBundledFonts()
{
    // The namespace qualifier is needed: inside this class the bare name finds the member function
    // first, which would call itself without end. The same holds for the other methods here that
    // forward to a free function of their own name.
    tarnova::registerBundledFonts();
}

void SystemTarnovaAppFactory::refreshCrashReporting()
{
    // The check sits in the live factory, so the constructor can request this step
    // unconditionally.
    if (!CrashReportingAdapter::shared().isRunningUnderUnitTestHost())
        tarnova::refreshCrashReporting();
}

AnalyticsProvider& SystemTarnovaAppFactory::sharedAnalyticsProvider()
{
    return AnalyticsProvider::shared();
}

bool SystemTarnovaAppFactory::isAnalyticsEnabled()
{
    return tarnova::isAnalyticsEnabled();
}

void SystemTarnovaAppFactory::applyAppTheme(const QString& theme)
{
    tarnova::applyAppTheme(theme);
}

std::unique_ptr<CategoryService> SystemTarnovaAppFactory::makeCategoryService()
{
    return std::make_unique<CategoryService>();
}

std::unique_ptr<RecentlyAddedService> SystemTarnovaAppFactory::makeRecentlyAddedService()
{
    return std::make_unique<RecentlyAddedService>();
}

std::unique_ptr<LocalHomebrewService> SystemTarnovaAppFactory::makeLocalHomebrewService(UserDefaults& defaults)
{
    return std::make_unique<LocalHomebrewService>(defaults);
}

QNetworkAccessManager* SystemTarnovaAppFactory::sharedURLSession()
{
    // The caller gets a plain pointer without ownership; TarnovaApp only passes it on to the image
    // cache and never deletes it.
    return applicationLifetimeInstance<QNetworkAccessManager>([] { return new QNetworkAccessManager(); });
}

IconDiskCache* SystemTarnovaAppFactory::sharedIconDiskCache()
{
    return IconDiskCache::shared();
}

std::unique_ptr<ImageCacheService> SystemTarnovaAppFactory::makeImageCacheService(QNetworkAccessManager* session,
                                                                                  IconDiskCache* diskCache)
{
    return std::make_unique<ImageCacheService>(session, diskCache);
}

std::shared_ptr<BrewAPIClientProtocol> SystemTarnovaAppFactory::makeBrewAPIClient()
{
    return std::make_shared<BrewAPIClient>();
}

std::unique_ptr<CaskCatalogViewModel> SystemTarnovaAppFactory::makeCatalog(
    std::shared_ptr<BrewAPIClientProtocol> apiClient, CategoryService& categoryService,
    RecentlyAddedService& recentlyAdded, LocalHomebrewService& localHomebrew, UserDefaults& defaults)
{
    return std::make_unique<CaskCatalogViewModel>(std::move(apiClient), categoryService, recentlyAdded,
                                                  localHomebrew, defaults);
}

std::unique_ptr<MaintenanceViewModel> SystemTarnovaAppFactory::makeMaintenance(
    LocalHomebrewService& localHomebrew, CaskCatalogViewModel& catalog, std::function<QCoro::Task<>()> clearImageCache,
    UserDefaults& defaults)
{
    MaintenanceViewModelDependencies dependencies;
    dependencies.probe = std::make_shared<SystemMaintenanceProbe>();
    // The lambda below shares ownership of the checker, so the checker outlives this method and
    // stays for as long as the lambda or a copy of it does. A reference to a local object would
    // dangle on return.
    auto checker = std::make_shared<LatestReleaseChecker>();
    dependencies.latestReleaseTag = [checker](QString owner, QString repository) {
        return checker->latestTag(std::move(owner), std::move(repository));
    };
    return std::make_unique<MaintenanceViewModel>(localHomebrew, catalog, std::move(clearImageCache), defaults,
                                                  std::move(dependencies));
}

// --- The application ----------------------------------------------------------

namespace {

// The built-in category and recently-added lists, one after the other, once
// the event loop runs; a service gone meanwhile is skipped.
QCoro::Task<> loadBundledMetadata(QPointer<CategoryService> categories, QPointer<RecentlyAddedService> recentlyAdded)
{
    if (categories)
        co_await categories->loadBundledCategories();
    // Tested only after the first load has finished, since the service can be destroyed while the
    // coroutine is suspended. The QPointer parameters are taken by value, so they live in the
    // coroutine's own frame.
    if (recentlyAdded)
        co_await recentlyAdded->loadBundledAddedDates();
}

// The maintenance page's clean-up of the icon cache: the very cache the
// windows load icons through.
QCoro::Task<> clearIconCache(QPointer<ImageCacheService> imageCache)
{
    if (imageCache)
        co_await imageCache->clearAll();
}

} // namespace

// The factory and its defaults are kept as references, so both must outlive this object. The order
// of the steps matters: members created further down are built from those above, and a unique_ptr
// dereferenced before its step would still be null.
TarnovaApp::TarnovaApp(TarnovaAppFactory& factory, QObject* parent)
    : QObject(parent), factory_(factory), defaults_(factory.standardDefaults())
{
    // The stored values first, in the order the application declares them.
    terminationCoordinator_ = factory_.makeTerminationCoordinator();
    lifecycle_ = std::make_unique<ApplicationLifecycle>(*terminationCoordinator_);
    updaterService_ = factory_.makeUpdaterService();
    settingsSection_ = std::make_unique<SettingsSelection>();
    // The theme is not cached, so a change needs only the signal; whoever receives it reads
    // selectedTheme() again. Changes to other keys are ignored.
    connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == appThemeKey)
            Q_EMIT selectedThemeChanged();
    });

    // A delay the user or the system stored wins over this one.
    defaults_.registerDefaults({{toolTipDelayKey, toolTipDelay}});
    factory_.registerBundledFonts();
    // Crash reporting is set up before analytics.
    factory_.refreshCrashReporting();
    // The provider is started in either case and told whether analytics is enabled; the setting is
    // read here once.
    factory_.sharedAnalyticsProvider().start(factory_.isAnalyticsEnabled());
    factory_.applyAppTheme(selectedTheme());

    categoryService_ = factory_.makeCategoryService();
    recentlyAdded_ = factory_.makeRecentlyAddedService();
    // Runs once the constructor has returned and the event loop is free.
    QMetaObject::invokeMethod(
        this,
        [categories = QPointer<CategoryService>(categoryService_.get()),
         recentlyAdded = QPointer<RecentlyAddedService>(recentlyAdded_.get())] {
            // The returned task is dropped on purpose: a QCoro task starts at once and runs on
            // without its handle. With this object as the context, the queued call is discarded if
            // the object is destroyed first.
            loadBundledMetadata(categories, recentlyAdded);
        },
        Qt::QueuedConnection);

    localHomebrew_ = factory_.makeLocalHomebrewService(defaults_);
    QNetworkAccessManager* session = factory_.sharedURLSession();
    IconDiskCache* diskCache = factory_.sharedIconDiskCache();
    // The token callback set below holds a plain pointer to the category service. That works
    // because imageCache_ is declared after categoryService_ and is therefore destroyed before it.
    imageCache_ = factory_.makeImageCacheService(session, diskCache);
    // Asked afresh at every use, so the tokens the category metadata lists
    // reach the icon loader once they are loaded, without setting this again.
    imageCache_->setKnownIconTokens([categories = categoryService_.get()] { return categories->iconTokens(); });

    std::shared_ptr<BrewAPIClientProtocol> apiClient = factory_.makeBrewAPIClient();
    catalog_ = factory_.makeCatalog(std::move(apiClient), *categoryService_, *recentlyAdded_, *localHomebrew_,
                                    defaults_);
    // Created last, as it takes both the Homebrew service and the catalog by reference. The
    // clean-up callback holds a QPointer, so calling it after the image cache is gone does
    // nothing.
    maintenance_ = factory_.makeMaintenance(
        *localHomebrew_, *catalog_,
        [imageCache = QPointer<ImageCacheService>(imageCache_.get())] { return clearIconCache(imageCache); }, defaults_);
}

// Defaulted here and not in the header, where most of the owned types are only forward declared:
// unique_ptr needs the complete type to delete its object.
TarnovaApp::~TarnovaApp() = default;

QString TarnovaApp::selectedTheme() const
{
    // The fallback covers only a missing value: a stored "Dark" comes back as "Dark", and an empty
    // stored string would come back empty, not as "System".
    return defaults_.stringValue(appThemeKey).value_or(QStringLiteral("System"));
}

void TarnovaApp::setHelpTopic(HelpTopic topic)
{
    // Setting the current topic again emits nothing, which also ends a loop between a view and
    // this object that set each other.
    if (topic == helpTopic_)
        return;
    // Stored before the signal goes out, so a directly connected slot that calls helpTopic() sees
    // the new topic.
    helpTopic_ = topic;
    Q_EMIT helpTopicChanged();
}

} // namespace tarnova

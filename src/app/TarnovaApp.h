#pragma once

#include "ApplicationTerminationCoordinator.h"

#include "views/design/AppearanceSettings.h"
#include "views/help_setup/HelpTopic.h"
#include "views/settings/SettingsSection.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tarnova {

class AnalyticsProvider;
class ApplicationLifecycle;
class BrewAPIClientProtocol;
class CaskCatalogViewModel;
class CategoryService;
class IconDiskCache;
class ImageCacheService;
class LocalHomebrewService;
class MaintenanceViewModel;
class RecentlyAddedService;
class UpdaterService;
class UserDefaults;

// Where the application's long-lived services come from, one call per
// service or start-up step; the live factory makes the real ones. Tests
// record the calls to check the order of creation.
class TarnovaAppFactory {
public:
    virtual ~TarnovaAppFactory() = default;

    // The standard user defaults, which every service that reads settings receives.
    virtual UserDefaults& standardDefaults() = 0;

    virtual std::unique_ptr<ApplicationTerminationCoordinator> makeTerminationCoordinator() = 0;
    virtual std::unique_ptr<UpdaterService> makeUpdaterService() = 0;
    virtual void registerBundledFonts() = 0;
    // Applies both consents to the crash reporter; skipped under tests.
    virtual void refreshCrashReporting() = 0;
    virtual AnalyticsProvider& sharedAnalyticsProvider() = 0;
    virtual bool isAnalyticsEnabled() = 0;
    virtual void applyAppTheme(const QString& theme) = 0;
    virtual std::unique_ptr<CategoryService> makeCategoryService() = 0;
    virtual std::unique_ptr<RecentlyAddedService> makeRecentlyAddedService() = 0;
    virtual std::unique_ptr<LocalHomebrewService> makeLocalHomebrewService(UserDefaults& defaults) = 0;
    virtual QNetworkAccessManager* sharedURLSession() = 0;
    virtual IconDiskCache* sharedIconDiskCache() = 0;
    virtual std::unique_ptr<ImageCacheService> makeImageCacheService(QNetworkAccessManager* session,
                                                                     IconDiskCache* diskCache) = 0;
    virtual std::shared_ptr<BrewAPIClientProtocol> makeBrewAPIClient() = 0;
    virtual std::unique_ptr<CaskCatalogViewModel> makeCatalog(std::shared_ptr<BrewAPIClientProtocol> apiClient,
                                                              CategoryService& categoryService,
                                                              RecentlyAddedService& recentlyAdded,
                                                              LocalHomebrewService& localHomebrew,
                                                              UserDefaults& defaults) = 0;
    // With the live maintenance probe and latest-release query; clearImageCache empties the icon cache.
    virtual std::unique_ptr<MaintenanceViewModel> makeMaintenance(LocalHomebrewService& localHomebrew,
                                                                  CaskCatalogViewModel& catalog,
                                                                  std::function<QCoro::Task<>()> clearImageCache,
                                                                  UserDefaults& defaults) = 0;
};

// The real services of the running program.
class SystemTarnovaAppFactory : public TarnovaAppFactory {
public:
    UserDefaults& standardDefaults() override;
    std::unique_ptr<ApplicationTerminationCoordinator> makeTerminationCoordinator() override;
    std::unique_ptr<UpdaterService> makeUpdaterService() override;
    void registerBundledFonts() override;
    void refreshCrashReporting() override;
    AnalyticsProvider& sharedAnalyticsProvider() override;
    bool isAnalyticsEnabled() override;
    void applyAppTheme(const QString& theme) override;
    std::unique_ptr<CategoryService> makeCategoryService() override;
    std::unique_ptr<RecentlyAddedService> makeRecentlyAddedService() override;
    std::unique_ptr<LocalHomebrewService> makeLocalHomebrewService(UserDefaults& defaults) override;
    QNetworkAccessManager* sharedURLSession() override;
    IconDiskCache* sharedIconDiskCache() override;
    std::unique_ptr<ImageCacheService> makeImageCacheService(QNetworkAccessManager* session,
                                                             IconDiskCache* diskCache) override;
    std::shared_ptr<BrewAPIClientProtocol> makeBrewAPIClient() override;
    std::unique_ptr<CaskCatalogViewModel> makeCatalog(std::shared_ptr<BrewAPIClientProtocol> apiClient,
                                                      CategoryService& categoryService,
                                                      RecentlyAddedService& recentlyAdded,
                                                      LocalHomebrewService& localHomebrew,
                                                      UserDefaults& defaults) override;
    std::unique_ptr<MaintenanceViewModel> makeMaintenance(LocalHomebrewService& localHomebrew,
                                                          CaskCatalogViewModel& catalog,
                                                          std::function<QCoro::Task<>()> clearImageCache,
                                                          UserDefaults& defaults) override;
};

// The application: creates every long-lived service once, in a fixed order,
// hands each the very instances it needs, and owns them until the process
// ends. It also holds the two selections that several windows share: the
// help topic and the settings tab. GUI thread only; one per process.
class TarnovaApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedTheme READ selectedTheme NOTIFY selectedThemeChanged)
public:
    // The registered default of the tooltip delay, in milliseconds.
    static inline const QString toolTipDelayKey = AppearanceSettings::toolTipDelayKey;
    static constexpr int toolTipDelay = 500;
    static inline const QString appThemeKey = QStringLiteral("appTheme");

    explicit TarnovaApp(TarnovaAppFactory& factory, QObject* parent = nullptr);
    ~TarnovaApp() override;

    // "appTheme" as stored, "System" when absent.
    QString selectedTheme() const;

    ApplicationTerminationCoordinator& terminationCoordinator() const { return *terminationCoordinator_; }
    UpdaterService& updaterService() const { return *updaterService_; }
    HelpTopic helpTopic() const { return helpTopic_; }
    void setHelpTopic(HelpTopic topic);
    SettingsSelection& settingsSection() const { return *settingsSection_; }
    CategoryService& categoryService() const { return *categoryService_; }
    RecentlyAddedService& recentlyAdded() const { return *recentlyAdded_; }
    LocalHomebrewService& localHomebrew() const { return *localHomebrew_; }
    ImageCacheService& imageCache() const { return *imageCache_; }
    CaskCatalogViewModel& catalog() const { return *catalog_; }
    MaintenanceViewModel& maintenance() const { return *maintenance_; }

    UserDefaults& defaults() const { return defaults_; }
    TarnovaAppFactory& factory() const { return factory_; }

Q_SIGNALS:
    void selectedThemeChanged();
    void helpTopicChanged();

private:
    TarnovaAppFactory& factory_;
    UserDefaults& defaults_;

    // In the order of creation; destroyed the other way round.
    std::unique_ptr<ApplicationTerminationCoordinator> terminationCoordinator_;
    std::unique_ptr<ApplicationLifecycle> lifecycle_;
    std::unique_ptr<UpdaterService> updaterService_;
    HelpTopic helpTopic_ = HelpTopic::gettingStarted;
    std::unique_ptr<SettingsSelection> settingsSection_;
    std::unique_ptr<CategoryService> categoryService_;
    std::unique_ptr<RecentlyAddedService> recentlyAdded_;
    std::unique_ptr<LocalHomebrewService> localHomebrew_;
    std::unique_ptr<ImageCacheService> imageCache_;
    std::unique_ptr<CaskCatalogViewModel> catalog_;
    std::unique_ptr<MaintenanceViewModel> maintenance_;
};

} // namespace tarnova

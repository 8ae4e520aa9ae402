#pragma once

#include "app/TarnovaApp.h"

#include "support/Analytics.h"
#include "support/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

namespace tarnova {
class IconDiskCache;
}

namespace tarnova::test {

class StandInUpdater;

// Remembers how it was started instead of starting a client.
class RecordingAnalyticsProvider final : public AnalyticsProvider {
public:
    void start(bool enabled) override { starts.append(enabled); }
    void setAnalyticsEnabled(bool) override {}
    QList<bool> starts;
};

// Makes real services over a temporary tree, notes each call in `steps` in
// the order the application makes them, and counts how often each
// process-wide instance was asked for. Nothing reaches past this machine:
// `brew` is never found, no scan finds anything, the updater is a stand-in
// and the catalogue comes from `apiBaseURL` (an address nobody answers when
// none is set).
class RecordingAppFactory : public TarnovaAppFactory {
public:
    RecordingAppFactory();
    ~RecordingAppFactory() override;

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

    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    QStringList steps;
    // How often each process-wide instance was asked for.
    int urlSessionRequests = 0;
    int iconDiskCacheRequests = 0;
    int analyticsProviderRequests = 0;
    // What the makers were handed, to check that each got the shared one.
    QNetworkAccessManager* sessionGiven = nullptr;
    IconDiskCache* diskCacheGiven = nullptr;
    // The icon-cache clean-up the maintenance model was given.
    std::function<QCoro::Task<>()> clearImageCacheGiven;
    // The built-in category list the category service reads.
    QString bundledCategoriesPath;
    std::optional<QUrl> apiBaseURL;
    // Themes passed to applyAppTheme; each is also applied for real when set.
    QStringList appliedThemes;
    bool applyThemesForReal = false;

    RecordingAnalyticsProvider analytics;
    QNetworkAccessManager session;
    std::unique_ptr<IconDiskCache> diskCache;
    // Owned by the updater service once made.
    StandInUpdater* updater = nullptr;
};

} // namespace tarnova::test

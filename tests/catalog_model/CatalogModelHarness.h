#pragma once

// A catalogue view model over real services: the local Homebrew service of a
// temporary machine, category and recently-added services reading files of
// the test's own, a clock the test moves and a search wait the test ends.

#include "catalog_model/CaskCatalogViewModel.h"

#include "CatalogCasks.h"

#include "../operations/ServiceHarness.h"
#include "FileTree.h"
#include "TestSupport.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

namespace tarnova::test {

// A search wait that ends only when the test says so.
class ManualDebounceTimer final : public SearchDebounceTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        lastInterval = interval;
        fire_ = std::move(fire);
        ++starts;
    }
    void cancel() override { fire_ = nullptr; }
    bool isActive() const override { return bool(fire_); }

    // Ends the pending wait, as its timer would.
    void fire()
    {
        const std::function<void()> fire = std::move(fire_);
        fire_ = nullptr;
        if (fire)
            fire();
    }

    std::chrono::milliseconds lastInterval{0};
    int starts = 0;

private:
    std::function<void()> fire_;
};

class CatalogModelHarness {
public:
    CatalogModelHarness()
    {
        // The names sort and the dates read the same on every machine.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    // The category and recently-added services: built-in copies from
    // `bundledCategories` and `bundledDates` (none: nothing built in),
    // newer releases from `releaseBaseURL` (empty: none).
    void makeMetadataServices(const QByteArray& bundledCategories = {}, const QByteArray& bundledDates = {},
                              const QString& releaseBaseURL = {})
    {
        const QString categoriesPath = metadata.filePath(QStringLiteral("categories.json"));
        const QString datesPath = metadata.filePath(QStringLiteral("added_dates.json"));
        if (!bundledCategories.isEmpty())
            writeFile(categoriesPath, bundledCategories);
        if (!bundledDates.isEmpty())
            writeFile(datesPath, bundledDates);
        // An unreachable release folder stands for "none": nothing answers on port 9 of loopback.
        const QString base = releaseBaseURL.isEmpty() ? QStringLiteral("http://127.0.0.1:9/") : releaseBaseURL;
        categories = std::make_unique<CategoryService>(categoriesPath, base, &network);
        RecentlyAddedService::Dependencies dependencies;
        dependencies.bundledPath = datesPath;
        dependencies.releaseAssetBaseURL = base;
        dependencies.network = &network;
        dependencies.now = clock.clock();
        dependencies.timeZone = QTimeZone::utc();
        recent = std::make_unique<RecentlyAddedService>(dependencies);
    }

    // Builds the model (and, when not made yet, the services) over `client`.
    CaskCatalogViewModel& start(std::shared_ptr<BrewAPIClientProtocol> client = {},
                                const ServiceHarness::Adjust& adjust = {})
    {
        if (!categories)
            makeMetadataServices();
        if (!local.service)
            local.start(adjust);
        if (!client)
            client = std::make_shared<BrewAPIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        CaskCatalogViewModelDependencies dependencies;
        dependencies.clock = clock.clock();
        dependencies.searchDebounceTimer = timer;
        model = std::make_unique<CaskCatalogViewModel>(std::move(client), *categories, *recent, *local, local.defaults,
                                                       dependencies);
        return *model;
    }

    CaskCatalogViewModel& operator*() const { return *model; }
    CaskCatalogViewModel* operator->() const { return model.get(); }

    QNetworkAccessManager network;
    QTemporaryDir metadata;
    ManualClock clock{utc("2026-12-14T12:00:00")};
    std::shared_ptr<ManualDebounceTimer> timer = std::make_shared<ManualDebounceTimer>();
    ServiceHarness local;
    std::unique_ptr<CategoryService> categories;
    std::unique_ptr<RecentlyAddedService> recent;
    std::unique_ptr<CaskCatalogViewModel> model;
};

} // namespace tarnova::test

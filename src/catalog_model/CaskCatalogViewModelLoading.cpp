#include "CaskCatalogViewModel.h"

#include "support/CancellationToken.h"
#include "support/CrashReporter.h"
#include "support/Error.h"
#include "support/FreedMemory.h"
#include "support/Localizable.h"

#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <exception>
#include <memory>

namespace tarnova {

namespace {

// Somewhat more than the catalogue's page of a large window takes when it is made.
constexpr std::size_t catalogueViewsHeapReserve = std::size_t(8) << 20;

// A child of a load reports no failure; one that throws all the same must not end the load.
QCoro::Task<> ignoringFailure(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

// The catalogue's error as a reportable error and the text a user reads.
struct CatalogueFailure {
    std::unique_ptr<Error> error;
    QString description;
};

// The counts a request received; none when it failed, and the counts held so far stay.
QCoro::Task<std::optional<InstallCounts>> receivedCounts(QCoro::Task<CaskAnalyticsResponse>& request)
{
    try {
        co_return installCountsByToken(co_await request);
    } catch (...) {
        co_return std::nullopt;
    }
}

CatalogueFailure catalogueFailure(const std::exception& failure)
{
    if (const auto* error = dynamic_cast<const Error*>(&failure))
        return {error->clone(), localizedDescription(*error)};
    URLError unknown(URLError::unknown, QString::fromUtf8(failure.what()));
    return {unknown.clone(), localizedDescription(unknown)};
}

} // namespace

QString catalogueFailureHeadline(const Error& error)
{
    if (error.domain() == URLError::domainName()) {
        switch (error.code()) {
        case URLError::cannotFindHost:
        case URLError::dnsLookupFailed:
            return localized(QStringLiteral("catalog.error.serverNotFound"));
        case URLError::notConnectedToInternet:
        case URLError::cannotConnectToHost:
        case URLError::networkConnectionLost:
        case URLError::timedOut:
        case URLError::secureConnectionFailed:
            return localized(QStringLiteral("catalog.error.unreachable"));
        default:
            break;
        }
    }
    return localized(QStringLiteral("catalog.error.unreadable"));
}

QCoro::Task<> CaskCatalogViewModel::nextTurnOfTheEventLoop()
{
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    const QFuture<void> turned = turn->future();
    QTimer::singleShot(0, this, [turn] { turn->finish(); });
    co_await awaits_(turned);
}

QCoro::Task<> CaskCatalogViewModel::load()
{
    QPointer<CaskCatalogViewModel> self(this);
    setLastLoadedAt(clock_());

    // Only named tasks are awaited: this compiler may destroy temporaries of
    // an awaiting expression twice. Each task starts when it is made.
    QCoro::Task<> catalogue = ignoringFailure(fetchCatalog());
    QCoro::Task<> installed = ignoringFailure(localHomebrew_.refresh());
    QCoro::Task<> categories = ignoringFailure(
        [](QPointer<CategoryService> service) -> QCoro::Task<> {
            auto bundled = service->loadBundledCategories();
            co_await bundled;
            if (!service)
                co_return;
            auto remote = service->fetchRemoteCategories();
            const std::optional<CaskCategoryData> data = co_await remote;
            if (service && data)
                service->applyCategoryDataIfNewer(*data);
        }(&categoryService_));
    QCoro::Task<> recent = ignoringFailure(recentlyAdded_.refreshFromRemote());
    co_await catalogue;
    co_await installed;
    co_await categories;
    co_await recent;
    // A model going ends its fetch's turns: nothing more is done for it.
    if (!self || awaits_.hasEnded())
        co_return;

    // Newer category data may name other applications for some casks; the
    // held list is copied only when one does.
    QList<Cask> enriched = casks_;
    if (!categoryService_.attachCatalogBundleIdentifiers(enriched))
        co_return;
    setCasks(std::move(enriched));
    auto registering = ignoringFailure(localHomebrew_.registerCatalog(casks_));
    co_await registering;
}

QCoro::Task<> CaskCatalogViewModel::fetchCatalog()
{
    QPointer<CaskCatalogViewModel> self(this);
    // A reload while a catalogue is held shows no loading state.
    setErrorMessage(std::nullopt);
    setIsLoading(casks_.isEmpty());
    const std::unique_ptr<CrashSpan> span
        = CrashReporterProvider::shared().startSpan(QStringLiteral("catalog.fetch"), QStringLiteral("http"));

    // The client outlives this call even if the model goes first.
    const std::shared_ptr<BrewAPIClientProtocol> client = apiClient_;
    const CancellationToken countsCancellation;
    QCoro::Task<QList<Cask>> catalogueRequest = client->fetchCasks();
    QCoro::Task<CaskAnalyticsResponse> countsRequest
        = client->fetchAnalytics(AnalyticsPeriod::days365, countsCancellation);

    QList<Cask> received;
    std::optional<CatalogueFailure> failure;
    try {
        received = co_await catalogueRequest;
    } catch (const std::exception& error) {
        failure = catalogueFailure(error);
    } catch (...) {
        failure = catalogueFailure(URLError(URLError::unknown));
    }
    if (failure) {
        countsCancellation.cancel();
        try {
            co_await countsRequest;
        } catch (...) {
        }
        if (!self)
            co_return;
        // A held catalogue stays as it is, without a message.
        if (casks_.isEmpty()) {
            errorHeadline_ = catalogueFailureHeadline(*failure->error);
            setErrorMessage(failure->description);
        }
        span->finishWithError(*failure->error);
        captureReportableError(*failure->error, {});
        setIsLoading(false);
        co_return;
    }
    if (!self)
        co_return;

    auto bundled = ignoringFailure(categoryService_.loadBundledCategories());
    co_await bundled;
    if (!self)
        co_return;
    QList<Cask> shown = catalogueFilter(std::move(received));
    categoryService_.attachCatalogBundleIdentifiers(shown);
    // The applications are scanned again with this catalogue's registration
    // before the catalogue is held, so that its local states are resolved
    // once, on the scan that knows it. The GUI thread is free meanwhile.
    auto registering = ignoringFailure(localHomebrew_.registerCatalog(shown));
    // The end of a first load makes the window's catalogue page, thousands
    // of objects at once: the memory they take is mapped while the GUI thread waits here.
    std::optional<HeapReserve> viewsReserve;
    if (isLoading())
        viewsReserve.emplace(catalogueViewsHeapReserve);
    co_await registering;
    if (!self)
        co_return;

    // Counts already here are taken with the catalogue: the lists are made once for both.
    std::optional<InstallCounts> counts;
    const bool countsArrived = countsRequest.isReady();
    if (countsArrived) {
        auto arrived = receivedCounts(countsRequest);
        counts = co_await arrived;
    }
    holdFetchedCatalogue(std::move(shown), counts);
    // The counts and the end of the loading each recompute the lists or make
    // the window's catalogue: the event loop turns between them, so that no
    // frame waits for both.
    auto held = nextTurnOfTheEventLoop();
    co_await held;
    if (!self)
        co_return;

    if (!countsArrived) {
        auto late = receivedCounts(countsRequest);
        counts = co_await late;
        if (!self)
            co_return;
        if (counts)
            storeInstallCounts(AnalyticsPeriod::days365, *counts);
    }
    span->finish();
    auto stored = nextTurnOfTheEventLoop();
    co_await stored;
    if (!self)
        co_return;
    const bool firstLoad = viewsReserve.has_value();
    if (viewsReserve)
        viewsReserve->release();
    setIsLoading(false);
    viewsReserve.reset();
    // The catalogue a reload replaced is freed by now: tens of megabytes the
    // heap would otherwise keep. A first load replaced none, and the page and
    // the icons take again what its copies freed; a trim then would only hold
    // the heap the GUI thread draws the new page from, for some 25 ms.
    if (!firstLoad)
        releaseFreedMemorySoon();
}

QCoro::Task<> CaskCatalogViewModel::refreshIfStale(double maxAgeSeconds)
{
    if (!lastLoadedAt_)
        co_return;
    const double age = double(lastLoadedAt_->msecsTo(clock_())) / 1000.0;
    if (age < maxAgeSeconds)
        co_return;
    auto loading = load();
    co_await loading;
}

QCoro::Task<> CaskCatalogViewModel::selectAnalyticsPeriod(AnalyticsPeriod period)
{
    if (analyticsByPeriod_.contains(period)) {
        setAnalyticsPeriod(period);
        co_return;
    }
    QPointer<CaskCatalogViewModel> self(this);
    const QUuid request = QUuid::createUuid();
    setAnalyticsRequestID(request);

    const std::shared_ptr<BrewAPIClientProtocol> client = apiClient_;
    std::optional<CaskAnalyticsResponse> response;
    try {
        auto fetching = client->fetchAnalytics(period);
        response = co_await fetching;
    } catch (...) {
        // Neither shown nor reported: the period falls back below.
    }
    if (!self)
        co_return;
    if (response) {
        // Stored even when a newer request has started since; only the latest may switch.
        storeInstallCounts(period, installCountsByToken(*response));
        if (analyticsRequestID_ == request)
            setAnalyticsPeriod(period);
        co_return;
    }
    if (analyticsRequestID_ == request)
        setAnalyticsPeriod(analyticsByPeriod_.contains(analyticsPeriod_) ? analyticsPeriod_ : AnalyticsPeriod::days365);
}

} // namespace tarnova

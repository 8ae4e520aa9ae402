// Times the catalogue view model on a full-size catalogue whose every cask's
// local state is resolved: from the moment the search wait ends (or the sort
// changes) to the page's list being ready, the first list after a load with
// every cache cold, and the memory the loaded catalogue and counts hold.
// Each figure stands beside a plain baseline measured in the same run: the
// same records filtered and ordered with std::stable_sort, keys computed in
// every comparison and nothing kept between runs.

#include "catalog_model/CaskCatalogViewModel.h"

#include "LoopbackHttpServer.h"
#include "ResidentMemory.h"
#include "TaskWaiting.h"
#include "operations/ServiceHarness.h"

#include <QCollator>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace tarnova;
using tarnova::test::residentMegabytes;

namespace {

const char* const helpText = R"(Times the catalogue view model on a catalogue of today's shape and size,
served by a loopback HTTP server and loaded the way the application loads
it, on a machine with 300 casks installed by Homebrew (every fourth of them
outdated), so that the library snapshot resolves every cask's local state.

Prints medians beside a plain baseline measured in the same run: the same
records filtered with a lowercase substring test and ordered with
std::stable_sort, every key looked up or compared afresh.

Usage:
  bench_catalog_model --generator make-catalogue.py
  TARNOVA_CATALOGUE_GENERATOR=make-catalogue.py bench_catalog_model

The bench writes the catalogue and its 365-day install counts into a
temporary folder by running the generator
(python3 GENERATOR OUT.json --analytics OUT-365d.json).)";

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One clock runs through the whole bench and is not restarted; a span is the present reading less
// an earlier one. From 2,000,000 ns to 7,500,000 ns is 5.5 ms.
double milliseconds(const QElapsedTimer& clock, qint64 fromNanoseconds)
{
    return double(clock.nsecsElapsed() - fromNanoseconds) / 1e6;
}

bool generate(const QString& generator, const QString& catalogue, const QString& counts)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("python3"), {generator, catalogue, QStringLiteral("--analytics"), counts});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Notes when the live search wait ends, so the time is taken from the firing on.
class TimedDebounceTimer final : public SearchDebounceTimer {
public:
    // Keeps a reference, so the clock must outlive the timer. It has to be the clock main reads,
    // or firedAt could not be subtracted from its readings.
    explicit TimedDebounceTimer(const QElapsedTimer& clock) : clock_(clock) {}
    void start(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        // Wraps the model's callback so that the mark is set first: everything the callback does
        // then falls into the measured time. The wrapper holds this, so the timer object must live
        // as long as a wait can still fire.
        inner_.start(interval, [this, fire = std::move(fire)] {
            firedAt = clock_.nsecsElapsed();
            fire();
        });
    }
    void cancel() override { inner_.cancel(); }
    bool isActive() const override { return inner_.isActive(); }

    qint64 firedAt = 0;

private:
    const QElapsedTimer& clock_;
    SystemSearchDebounceTimer inner_;
};

// ---- The baseline: nothing kept, every key computed where it is needed.

struct BaselineInputs {
    InstallCounts counts;
    AddedDates addedDates;
    InstalledDates installedDates;
};

QList<Cask> baselineFilter(const QList<Cask>& casks, const QString& query)
{
    if (query.isEmpty())
        return casks;
    const QString needle = query.toLower();
    QList<Cask> matching;
    for (const Cask& cask : casks) {
        // The line breaks keep the fields apart: a needle without one cannot match across the end
        // of a name and the start of a token. The key is built anew for each cask on every call,
        // which is the cost the baseline stands for.
        const QString key = (cask.displayName() + QLatin1Char('\n') + cask.token + QLatin1Char('\n')
                             + cask.desc.value_or(QString()))
                                .toLower();
        if (key.contains(needle))
            matching.append(cask);
    }
    return matching;
}

// Sorts in place. Because the sort is stable, casks that compare equal keep the order they had in
// the list passed in.
void baselineSort(QList<Cask>& casks, SortOption option, const BaselineInputs& inputs)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto nameBefore = [&](const Cask& a, const Cask& b) {
        return collator.compare(a.displayName(), b.displayName()) < 0;
    };
    // Compared as text, this comes after dates that start with an ordinary year. Undated casks
    // therefore lead under newest and trail under oldest: against 2024-05-01, 9999 is the greater.
    const QString undated = QStringLiteral("9999");
    switch (option) {
    case SortOption::mostPopular:
        std::stable_sort(casks.begin(), casks.end(), [&](const Cask& a, const Cask& b) {
            return inputs.counts.value(a.token) > inputs.counts.value(b.token);
        });
        return;
    case SortOption::nameAZ: std::stable_sort(casks.begin(), casks.end(), nameBefore); return;
    case SortOption::nameZA:
        // Swaps the arguments instead of negating the result: negated, two equal names would each
        // come before the other, which std::stable_sort does not allow.
        std::stable_sort(casks.begin(), casks.end(), [&](const Cask& a, const Cask& b) { return nameBefore(b, a); });
        return;
    case SortOption::recentlyInstalled:
        std::stable_sort(casks.begin(), casks.end(), [&](const Cask& a, const Cask& b) {
            // An optional tells a cask with no installation date from one with a date; value()
            // alone would give an invalid date for the first.
            const std::optional<QDateTime> da = inputs.installedDates.contains(a.token)
                ? std::optional(inputs.installedDates.value(a.token))
                : std::nullopt;
            const std::optional<QDateTime> db = inputs.installedDates.contains(b.token)
                ? std::optional(inputs.installedDates.value(b.token))
                : std::nullopt;
            // Equal dates go by name, and so do two casks with no date, as two empty optionals
            // compare equal.
            if (da == db)
                return nameBefore(a, b);
            if (da && db)
                return *da > *db;
            // Just one of the two has a date here, and that one goes first: dated against undated
            // gives true, the reverse false.
            return da.has_value();
        });
        return;
    case SortOption::newest:
    case SortOption::oldest:
        std::stable_sort(casks.begin(), casks.end(), [&](const Cask& a, const Cask& b) {
            const QString da = inputs.addedDates.value(a.token, undated);
            const QString db = inputs.addedDates.value(b.token, undated);
            return option == SortOption::newest ? da > db : da < db;
        });
        return;
    }
}

// A plain library classification: every cask resolved, lists appended.
CatalogLibrarySnapshot baselineLibrary(const QList<Cask>& casks, const CaskLocalStateResolver& resolver,
                                       const TokenCategoryMappings& mappings)
{
    // Fills the local states and the updatable, installed and by-category lists, and leaves the
    // snapshot's other members as they start out. One cask can land in several of the lists.
    CatalogLibrarySnapshot snapshot;
    for (const Cask& cask : casks) {
        const CaskLocalState state = resolver.resolve(cask);
        snapshot.localStates.insert(cask.token, state);
        if (state.hasAvailableUpdate)
            snapshot.updatableCasks.append(cask);
        if (state.installationSource)
            snapshot.installedCasks.append(cask);
        // Goes by the primary category alone, and a cask without a mapping is put in none.
        if (const auto mapping = mappings.constFind(cask.token); mapping != mappings.cend())
            snapshot.casksByCategory[mapping->primary].append(cask);
    }
    return snapshot;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(helpText));
    parser.addHelpOption();
    const QCommandLineOption generatorOption(QStringLiteral("generator"),
                                             QStringLiteral("The catalogue generator (python3 GENERATOR OUT.json)."),
                                             QStringLiteral("script"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per measurement (default 21)."),
                                        QStringLiteral("count"), QStringLiteral("21"));
    parser.addOptions({generatorOption, runsOption});
    parser.process(application);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QString generator = parser.value(generatorOption);
    if (generator.isEmpty())
        generator = qEnvironmentVariable("TARNOVA_CATALOGUE_GENERATOR");
    if (generator.isEmpty()) {
        std::fprintf(stderr, "No generator named.\n\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    QTemporaryDir scratch;
    // The bench never reads or writes the user's own settings.
    UserDefaults::setStandardFilePath(scratch.filePath(QStringLiteral("defaults.cbor")));
    const QString cataloguePath = scratch.filePath(QStringLiteral("cask.json"));
    const QString countsPath = scratch.filePath(QStringLiteral("cask-365d.json"));
    if (!generate(generator, cataloguePath, countsPath)) {
        std::fprintf(stderr, "The generator failed: %s\n", qPrintable(generator));
        return 1;
    }
    const QByteArray catalogueBytes = readAll(cataloguePath);
    const QByteArray countsBytes = readAll(countsPath);

    // The machine: 300 casks that install an application, installed by
    // Homebrew with their applications in place; every fourth is outdated.
    test::ServiceHarness machine;
    int installedCount = 0;
    int outdatedCount = 0;
    const QJsonArray documents = QJsonDocument::fromJson(catalogueBytes).array();
    // Every seventeenth cask is looked at, which spreads the installed ones over the catalogue.
    // Reaching 300 needs at least 299 x 17 + 1 = 5,084 casks, and more when some are passed over;
    // a shorter catalogue ends the loop with fewer, and the heading prints the number reached.
    for (qsizetype i = 0; i < documents.size() && installedCount < 300; i += 17) {
        const QJsonObject cask = documents.at(i).toObject();
        const QJsonArray artifacts = cask.value(QStringLiteral("artifacts")).toArray();
        // The first artifact has to be an application, for the names to install are read from
        // there; deprecated casks are passed over too.
        if (artifacts.isEmpty() || !artifacts.first().toObject().contains(QStringLiteral("app")) || cask.value(QStringLiteral("deprecated")).toBool())
            continue;
        QStringList apps;
        for (const QJsonValue& app : artifacts.first().toObject().value(QStringLiteral("app")).toArray())
            apps.append(app.toString());
        // Tested before the count goes up, so numbers 0, 4, 8 and so on are outdated: 75 of 300.
        // Those are installed as version 0.0.1 in place of the catalogue's.
        const bool outdated = installedCount % 4 == 0;
        const QString version = outdated ? QStringLiteral("0.0.1") : cask.value(QStringLiteral("version")).toString();
        // A slash would split the version into two parts in a path, so 1.2/3 turns into 1.2_3.
        // replace() changes the string it is called on, hence the copy of the constant.
        machine.installOnDisk(cask.value(QStringLiteral("token")).toString(), QString(version).replace(u'/', u'_'), apps);
        ++installedCount;
        outdatedCount += outdated;
    }
    LocalHomebrewService& local = machine.start();

    test::LoopbackHttpServer server;
    server.setRoute(QStringLiteral("/api/cask.json"), test::LoopbackHttpServer::Response{200, catalogueBytes, {}});
    server.setRoute(QStringLiteral("/api/analytics/cask-install/365d.json"),
                    test::LoopbackHttpServer::Response{200, countsBytes, {}});
    // The built-in category and recently-added data; no release folder is set.
    CategoryService categories;
    RecentlyAddedService recent;
    QElapsedTimer clock;
    clock.start();
    // The bench keeps a pointer of its own to the timer it gives the model, to read firedAt from
    // it.
    auto debounce = std::make_shared<TimedDebounceTimer>(clock);
    CaskCatalogViewModelDependencies dependencies;
    dependencies.searchDebounceTimer = debounce;
    CaskCatalogViewModel model(std::make_shared<BrewAPIClient>(server.baseUrl()), categories, recent, local,
                               machine.defaults, dependencies);
    // The wait itself is not what is timed; only what follows its end.
    model.setSearchDebounceInterval(std::chrono::milliseconds(1));

    // The bytes to be served and the parsed documents are already held at this point, so the
    // growth after the load does not include them.
    const double residentBefore = residentMegabytes();
    const qint64 loadStart = clock.nsecsElapsed();
    test::waitForTask(model.load());
    const double loadTime = milliseconds(clock, loadStart);
    const double residentAfter = residentMegabytes();
    if (model.casks().isEmpty()) {
        std::fprintf(stderr, "The catalogue did not load: %s\n", qPrintable(model.errorMessage().value_or(QString())));
        return 1;
    }

    // The first list after the load, every cache cold.
    const qint64 firstStart = clock.nsecsElapsed();
    // Nothing before this has asked the model for a list, which is what makes it the cold one. It
    // can be taken once per process, so the loop below makes the caches cold again to get a
    // median.
    const QList<Cask> firstList = model.filteredCasks();
    const double firstProjection = milliseconds(clock, firstStart);

    // Cold again on every run: storing the same catalogue is a new revision.
    QList<double> coldTimes, coldLibraryTimes, baselineColdTimes, baselineLibraryTimes;
    const QList<Cask> casks = model.casks();
    // Taken after the load, since the install counts come with it. The sort looks values up in
    // these tables, but gathering them stays outside the timed part.
    BaselineInputs inputs{model.analyticsByPeriod().value(AnalyticsPeriod::days365), recent.addedDates(),
                          installedDatesByToken(local.installationSnapshot().installedCasks)};
    for (int run = 0; run < runs; ++run) {
        model.setCasks(casks);
        qint64 start = clock.nsecsElapsed();
        model.librarySnapshot();
        coldLibraryTimes.append(milliseconds(clock, start));
        // Stored again because librarySnapshot() has just filled its cache: without this the page
        // list would be timed with the snapshot ready, while the figure is printed as the two
        // together.
        model.setCasks(casks);
        start = clock.nsecsElapsed();
        model.filteredCasks();
        coldTimes.append(milliseconds(clock, start));

        start = clock.nsecsElapsed();
        // Kept in a variable to the end of the pass, so freeing it falls outside both baseline
        // times.
        const CatalogLibrarySnapshot plain
            = baselineLibrary(casks, local.localStateResolver(), categories.tokenMappings());
        baselineLibraryTimes.append(milliseconds(clock, start));
        start = clock.nsecsElapsed();
        QList<Cask> list = casks;
        baselineSort(list, SortOption::mostPopular, inputs);
        // The model's cold time holds its library snapshot, so the baseline's library time is
        // added to the sort: 30 ms and 25 ms make 55 ms.
        baselineColdTimes.append(milliseconds(clock, start) + baselineLibraryTimes.last());
    }
    const CatalogLibrarySnapshot library = model.librarySnapshot();

    // From the end of the search wait (or the sort change) to the page's list.
    const QStringList queries{QString(), QStringLiteral("a"), QStringLiteral("pro"), QStringLiteral("for"),
                              QStringLiteral("zzqx")};
    struct Cell {
        double model = 0;
        double baseline = 0;
        qsizetype results = 0;
    };
    QList<QList<Cell>> table;
    double worst = 0;
    for (SortOption option : allSortOptions) {
        QList<Cell> row;
        for (const QString& query : queries) {
            QList<double> times, baselineTimes;
            qsizetype results = 0;
            // Goes round once more than asked, 22 times for 21 runs, and keeps no time from pass
            // 0.
            for (int run = 0; run <= runs; ++run) {
                // Sixteen other lists push this one out of the cache; the
                // snapshot, search keys and name ranks stay held.
                for (int k = 0; k < 16; ++k) {
                    model.setSelectedSidebar(SidebarSelection::category(QStringLiteral("bench-%1").arg(k)));
                    model.filteredCasks();
                }
                model.setSelectedSidebar(SidebarSelection::discover(DiscoverItem::browse));
                double time = 0;
                if (query.isEmpty()) {
                    // Moves to another order first, untimed, so that the timed setSortOption is a
                    // real change; when the option is mostPopular itself, that other one is
                    // nameAZ.
                    model.setSortOption(option == SortOption::mostPopular ? SortOption::nameAZ : SortOption::mostPopular);
                    const qint64 start = clock.nsecsElapsed();
                    model.setSortOption(option);
                    results = model.filteredCasks().size();
                    time = milliseconds(clock, start);
                } else {
                    model.setSortOption(option);
                    QEventLoop loop;
                    // Connected before the text is set, so the signal that ends the loop cannot be
                    // missed. exec() then returns once the model has applied the search.
                    const QMetaObject::Connection applied = QObject::connect(
                        &model, &CaskCatalogViewModel::appliedSearchTextChanged, &loop, &QEventLoop::quit);
                    model.setSearchText(query);
                    loop.exec();
                    QObject::disconnect(applied);
                    results = model.filteredCasks().size();
                    // Starts at firedAt, so the 1 ms wait is left out, while applying the search,
                    // leaving the loop and making the list are counted.
                    time = milliseconds(clock, debounce->firedAt);
                }
                const qint64 start = clock.nsecsElapsed();
                // With no query this shares the list of casks, and the sort then has to make its
                // own copy, so that copying is timed for the baseline.
                QList<Cask> plain = baselineFilter(casks, query);
                baselineSort(plain, option, inputs);
                const double baselineTime = milliseconds(clock, start);
                // The first run warms what a session would have warm (name ranks, search keys).
                if (run > 0) {
                    times.append(time);
                    baselineTimes.append(baselineTime);
                }
                // Checked in every pass, the warming one included: times for different result sets
                // could not be compared. It compares the number of casks and not their order.
                if (plain.size() != results)
                    qFatal("the baseline found %lld casks, the model %lld", qlonglong(plain.size()), qlonglong(results));
            }
            row.append({median(times), median(baselineTimes), results});
            // The largest of the medians, not of single runs, and the figure to hold against the 5
            // ms goal.
            worst = std::max(worst, row.last().model);
        }
        table.append(row);
    }

    std::printf("catalogue: %lld casks shown of %lld, %.1f MB; install counts: %.1f MB; machine: %d casks "
                "installed by Homebrew (%d outdated); median of %d runs\n",
                qlonglong(casks.size()), qlonglong(documents.size()), catalogueBytes.size() / 1e6,
                countsBytes.size() / 1e6, installedCount, outdatedCount, runs);
    std::printf("library: %lld installed, %lld updatable, %lld adoptable, %lld categories; load took %.0f ms\n\n",
                qlonglong(library.installedCasks.size()), qlonglong(library.updatableCasks.size()),
                qlonglong(library.adoptableCasks.size()), qlonglong(library.categoryCounts.size()), loadTime);

    std::printf("From the end of the search wait (or the sort change, no query) to the page's list, browse page,\n"
                "model ms (plain filter and std::stable_sort ms) [results]; goal: model <= 5 ms\n");
    std::printf("  %-20s", "sort");
    for (const QString& query : queries)
        std::printf(" %-24s", qPrintable(query.isEmpty() ? QStringLiteral("(no query)") : QLatin1Char('"') + query + QLatin1Char('"')));
    std::printf("\n");
    for (qsizetype i = 0; i < table.size(); ++i) {
        std::printf("  %-20s", qPrintable(rawValue(allSortOptions[i])));
        for (const Cell& cell : table[i])
            std::printf(" %6.2f (%7.2f) [%5lld]  ", cell.model, cell.baseline, qlonglong(cell.results));
        std::printf("\n");
    }
    std::printf("  slowest median: %.2f ms\n\n", worst);

    std::printf("First list after a load, every cache cold (browse page, most popular); goal: <= 30 ms\n");
    // A single measurement, unlike the medians in the two lines that follow.
    std::printf("  just after the load                        %8.2f ms   (%lld casks)\n", firstProjection,
                qlonglong(firstList.size()));
    std::printf("  median, library snapshot and page list     %8.2f ms   baseline %8.2f ms\n", median(coldTimes),
                median(baselineColdTimes));
    std::printf("    of which the library snapshot alone      %8.2f ms   baseline %8.2f ms (resolving every cask)\n\n",
                median(coldLibraryTimes), median(baselineLibraryTimes));

    std::printf("Resident memory\n");
    std::printf("  before the load (baseline)                 %8.1f MB\n", residentBefore);
    std::printf("  after loading the catalogue and counts     %8.1f MB   (+%.1f MB)\n", residentAfter,
                residentAfter - residentBefore);
    // Read as the line is printed, so it also counts what the bench itself still holds, the parsed
    // documents and the result table among it.
    std::printf("  at the end, every projection held          %8.1f MB\n", residentMegabytes());
    return 0;
}

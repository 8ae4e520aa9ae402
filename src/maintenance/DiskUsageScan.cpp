/*
 * Measures the disk space of each category and runs the brew commands that free some of it.
 * scanDiskUsage starts the folder measurements, then takes the old-version and orphan figures from
 * dry runs, whose text goes through the brew parsers. Results reach the receiver as they are
 * awaited, so the two brew figures are stored before those for the caches and applications. The
 * dry run and the real command share their arguments through cleanCommandArguments, so what is
 * measured matches what runCleanCommand is given when its caller uses the same list.
 */
#include "DiskUsageScan.h"

#include "BrewDryRunParsers.h"
#include "MaintenanceTexts.h"

#include "catalog/IconDiskCache.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace tarnova {

namespace {

// The folder followed by a name taken from outside (a receipt, brew's
// output), unless the name would lead out of the folder.
std::optional<QString> pathInside(const QString& folder, const QString& name)
{
    const QString base = QDir::cleanPath(folder);
    // Cleaning resolves ".." before the check below: in /Applications, "../etc/x" becomes /etc/x
    // and is refused, while "Foo.app" stays inside.
    const QString path = QDir::cleanPath(base + u'/' + name);
    // The closing slash keeps a sibling such as /Applications2 from passing as /Applications. The
    // root folder already ends in one, and a second would match nothing.
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    if (name.isEmpty() || !path.startsWith(prefix))
        return std::nullopt;
    return path;
}

// A dry run's output, when the run went to its end.
std::optional<QString> completedOutput(const std::optional<BrewProbeResult>& run)
{
    // Callers store nothing for a run that is missing or timed out, as its partial text would give
    // too small a figure.
    if (!run || run->timedOut)
        return std::nullopt;
    return run->output;
}

} // namespace

MaintenanceFolders MaintenanceFolders::standard()
{
    return {homebrewCacheDirectory(), iconDiskCacheDirectory()};
}

QStringList diskCategoryFolders(DiskCategoryID category, const DiskFolderInputs& inputs)
{
    QStringList folders;
    switch (category) {
    case DiskCategoryID::apps:
        folders = inputs.applicationDirectories;
        if (inputs.caskroom)
            folders.append(*inputs.caskroom);
        break;
    case DiskCategoryID::cache:
        folders.append(inputs.folders.homebrewCache);
        break;
    // Old versions of casks and of formulae lie in different trees, so both count here; orphans
    // are formulae and need the Cellar alone.
    case DiskCategoryID::oldVersions:
        if (inputs.caskroom)
            folders.append(*inputs.caskroom);
        if (inputs.cellar)
            folders.append(*inputs.cellar);
        break;
    case DiskCategoryID::orphans:
        if (inputs.cellar)
            folders.append(*inputs.cellar);
        break;
    case DiskCategoryID::imageCache:
        folders.append(inputs.folders.iconCache);
        break;
    }
    return folders;
}

std::optional<QString> cellarPath(const std::optional<QString>& brewExecutable,
                                  const HomebrewLocationResolving& resolver, const FileManager& fileManager)
{
    if (!brewExecutable)
        return std::nullopt;
    const std::optional<QString> prefix = resolver.resolveHomebrewPrefix(*brewExecutable, fileManager);
    if (!prefix)
        return std::nullopt;
    // Built from the prefix by name only; whether the folder exists is not checked.
    return QDir::cleanPath(*prefix + QStringLiteral("/Cellar"));
}

QStringList installedApplicationURLs(const InstallationSnapshot& snapshot, const QStringList& applicationDirectories,
                                     const FileManager& fileManager)
{
    QStringList urls;
    for (const LocalCaskInstallation& installation : snapshot.installedCasks) {
        for (const QString& name : installation.appBundleNames) {
            for (const QString& directory : applicationDirectories) {
                const std::optional<QString> candidate = pathInside(directory, name);
                if (candidate && fileManager.fileExists(*candidate)) {
                    urls.append(*candidate);
                    // The first directory that holds the bundle wins, so the order of
                    // applicationDirectories matters and a copy in a later one is not counted.
                    break;
                }
            }
        }
    }
    return urls;
}

std::optional<QStringList> dryRunArguments(DiskCategoryID category)
{
    // Built on the real command, so a category without one has no dry run either.
    const std::optional<QStringList> command = cleanCommandArguments(category);
    if (!command)
        return std::nullopt;
    return *command + QStringList{QStringLiteral("--dry-run")};
}

std::optional<QStringList> cleanCommandArguments(DiskCategoryID category)
{
    switch (category) {
    case DiskCategoryID::oldVersions:
        return QStringList{QStringLiteral("cleanup")};
    case DiskCategoryID::orphans:
        return QStringList{QStringLiteral("autoremove")};
    case DiskCategoryID::apps:
    case DiskCategoryID::cache:
    case DiskCategoryID::imageCache:
        break;
    }
    return std::nullopt;
}

// The probe is taken by value: the coroutine's own shared pointer keeps it alive while the
// measurements are suspended.
QCoro::Task<qint64> totalDirectorySize(std::shared_ptr<MaintenanceProbing> probe, QStringList folders)
{
    std::vector<QCoro::Task<qint64>> measurements;
    measurements.reserve(folders.size());
    // A QCoro task starts running when it is created, so this loop sets all measurements going and
    // the next one only collects them.
    for (const QString& folder : folders)
        measurements.push_back(probe->directorySize(folder));
    qint64 total = 0;
    for (QCoro::Task<qint64>& measurement : measurements)
        total += co_await measurement;
    co_return total;
}

QCoro::Task<> scanDiskUsage(std::shared_ptr<MaintenanceProbing> probe, DiskScanInputs inputs,
                            DiskScanReceiver receiver)
{
    // Every measurement starts before any result is taken.
    auto cacheUsage = probe->cacheUsage(inputs.folders.homebrewCache);
    auto installers = probe->cachedInstallers(inputs.folders.homebrewCache);
    auto iconCacheSize = probe->directorySize(inputs.folders.iconCache);
    auto applicationsSize = totalDirectorySize(probe, inputs.applicationURLs);

    // Without brew there is nothing it could clean, so both figures are a known 0 rather than left
    // unset.
    if (!inputs.brewExecutable) {
        receiver.storeBytes(DiskCategoryID::oldVersions, 0);
        receiver.storeBytes(DiskCategoryID::orphans, 0);
    } else {
        // Both wait for the global turn, so they run one after the other.
        auto cleanupDryRun = probe->run(*inputs.brewExecutable, *dryRunArguments(DiskCategoryID::oldVersions),
                                        std::nullopt);
        // Dereferencing the arguments is sound for these two categories only because
        // cleanCommandArguments has a command for each; the others give nothing.
        auto autoremoveDryRun = probe->run(*inputs.brewExecutable, *dryRunArguments(DiskCategoryID::orphans),
                                           std::nullopt);

        const std::optional<BrewProbeResult> cleanup = co_await cleanupDryRun;
        if (const std::optional<QString> output = completedOutput(cleanup))
            receiver.storeBytes(DiskCategoryID::oldVersions, parseCleanupDryRun(*output));

        const std::optional<BrewProbeResult> autoremove = co_await autoremoveDryRun;
        if (const std::optional<QString> output = completedOutput(autoremove)) {
            const QStringList names = parseAutoremoveDryRun(*output);
            receiver.storeOrphanFormulae(names);
            // An empty list is a real 0. With names but no Cellar path, the placeholder value is
            // stored instead, so that the category does not look empty.
            if (names.isEmpty()) {
                receiver.storeBytes(DiskCategoryID::orphans, 0);
            } else if (!inputs.cellar) {
                receiver.storeBytes(DiskCategoryID::orphans, unmeasuredDiskBytes);
            } else {
                QStringList kegs;
                for (const QString& name : names) {
                    // A name that would lead out of the Cellar is left out of the sum, though it
                    // was already passed on in the list of names.
                    if (const std::optional<QString> keg = pathInside(*inputs.cellar, name))
                        kegs.append(*keg);
                }
                auto measuring = totalDirectorySize(probe, kegs);
                const qint64 total = co_await measuring;
                // Listed formulae are something to clean even when their
                // folders cannot be measured.
                receiver.storeBytes(DiskCategoryID::orphans, std::max<qint64>(total, unmeasuredDiskBytes));
            }
        }
    }

    const HomebrewCacheUsage usage = co_await cacheUsage;
    receiver.storeBytes(DiskCategoryID::cache, usage.removableBytes);
    // This callback may be left unset; the others are called without a test, so a receiver has to
    // provide them.
    if (receiver.storeCacheLeftovers)
        receiver.storeCacheLeftovers(usage.kept);
    receiver.storeCachedInstallers(co_await installers);
    receiver.storeBytes(DiskCategoryID::imageCache, co_await iconCacheSize);
    receiver.storeBytes(DiskCategoryID::apps, co_await applicationsSize);
}

MaintenanceCommandOutcome commandOutcome(const std::optional<BrewProbeResult>& run)
{
    // Checked first, so a run that timed out is reported as such whatever its exit code. A missing
    // run counts as failed.
    if (run && run->timedOut)
        return MaintenanceCommandOutcome::timedOut;
    return run && run->exitCode == 0 ? MaintenanceCommandOutcome::succeeded : MaintenanceCommandOutcome::failed;
}

QCoro::Task<MaintenanceCommandOutcome> runCleanCommand(std::shared_ptr<MaintenanceProbing> probe,
                                                       std::optional<QString> brewExecutable, QStringList arguments)
{
    if (!brewExecutable)
        co_return MaintenanceCommandOutcome::failed;
    auto running = probe->run(*brewExecutable, arguments, std::nullopt);
    const std::optional<BrewProbeResult> result = co_await running;
    co_return commandOutcome(result);
}

} // namespace tarnova

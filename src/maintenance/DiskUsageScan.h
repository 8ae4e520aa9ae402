#pragma once

#include "DiskCategoryID.h"
#include "MaintenanceProbing.h"

#include "installed/FileManager.h"
#include "installed/HomebrewLocator.h"
#include "installed/InstallationSnapshot.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

// The folders of the disk card that belong to no Homebrew prefix.
struct MaintenanceFolders {
    QString homebrewCache;
    QString iconCache;

    bool operator==(const MaintenanceFolders&) const = default;

    // Homebrew's download cache and this program's icon cache.
    static MaintenanceFolders standard();
};

// What a category's folders are made of besides the fixed ones.
struct DiskFolderInputs {
    MaintenanceFolders folders;
    QStringList applicationDirectories;
    // The Caskroom, only when it exists.
    std::optional<QString> caskroom;
    std::optional<QString> cellar;
};

// The folders a category's expanded row offers to open.
QStringList diskCategoryFolders(DiskCategoryID category, const DiskFolderInputs& inputs);

// The prefix's "Cellar" (not checked to exist); nothing without a `brew` or
// a prefix for it.
std::optional<QString> cellarPath(const std::optional<QString>& brewExecutable,
                                  const HomebrewLocationResolving& resolver, const FileManager& fileManager);

// Where the application bundles of the casks Homebrew installed are: for each
// bundle name of each Caskroom installation, the first application folder
// holding it. A name found nowhere, or one that would leave the folder, is
// skipped.
QStringList installedApplicationURLs(const InstallationSnapshot& snapshot, const QStringList& applicationDirectories,
                                     const FileManager& fileManager);

// The `brew` command of a category's measurement and of its clean-up;
// nothing for a category that brew does not measure or clean.
std::optional<QStringList> dryRunArguments(DiskCategoryID category);
std::optional<QStringList> cleanCommandArguments(DiskCategoryID category);

// What one scan measures, gathered on the GUI thread before it starts.
struct DiskScanInputs {
    MaintenanceFolders folders;
    QStringList applicationURLs;
    std::optional<QString> brewExecutable;
    std::optional<QString> cellar;
};

// Where a scan's results go, each as soon as it is its turn. The receiver
// decides what to keep (a category cleaned meanwhile keeps its 0).
struct DiskScanReceiver {
    std::function<void(DiskCategoryID, qint64)> storeBytes;
    std::function<void(const QStringList&)> storeOrphanFormulae;
    std::function<void(const QList<CachedInstaller>&)> storeCachedInstallers;
    // What the cache's clean-up would leave; none: not wanted.
    std::function<void(const CacheLeftovers&)> storeCacheLeftovers;
};

// Measures every category, all at once off the GUI thread: what the
// download cache's clean-up would free and leave, its installers, the icon
// cache, the applications, and the cleanup and autoremove dry runs (which
// wait for the global turn). Results are handed over in a fixed order: old
// versions, orphan formulae and their size, the cache and what it would
// leave, its installers, the icon cache, the applications.
// Without `brew` the two brew categories read 0 and the formulae are left
// alone; a dry run that gave nothing, or was stopped at its time limit,
// leaves its category as it was.
QCoro::Task<> scanDiskUsage(std::shared_ptr<MaintenanceProbing> probe, DiskScanInputs inputs,
                            DiskScanReceiver receiver);

// The summed sizes of the folders, measured at once.
QCoro::Task<qint64> totalDirectorySize(std::shared_ptr<MaintenanceProbing> probe, QStringList folders);

// How a clean-up ended. Refused: the cache folder was no cache of
// Homebrew's, and nothing was touched.
enum class MaintenanceCommandOutcome { succeeded, failed, timedOut, refused };

// Exit 0 succeeded; no start, or another status, failed; stopped at the time limit timed out.
MaintenanceCommandOutcome commandOutcome(const std::optional<BrewProbeResult>& run);
// Runs a clean-up command through the probe; failed without a `brew`.
QCoro::Task<MaintenanceCommandOutcome> runCleanCommand(std::shared_ptr<MaintenanceProbing> probe,
                                                       std::optional<QString> brewExecutable, QStringList arguments);

} // namespace tarnova

#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnova {

// Environment overrides of one tool run: each replaces the inherited value.
using ProbeEnvironment = QHash<QString, QString>;

// What one maintenance tool run gave.
struct BrewProbeResult {
    // The exit status, or the signal number when a signal ended the tool.
    qint32 exitCode = 0;
    // Standard output and standard error as one text; empty when it was not UTF-8.
    QString output;
    // The run outlived its time limit and its process tree was stopped;
    // `output` then holds only what it printed until then.
    bool timedOut = false;

    bool operator==(const BrewProbeResult&) const = default;
};

// An installer in Homebrew's download cache: a link there and the size of
// the download it points at.
struct CachedInstaller {
    // The link's own name, not its target's.
    QString name;
    qint64 bytes = 0;

    bool operator==(const CachedInstaller&) const = default;
};

// How emptying Homebrew's download cache ended.
enum class FolderRemoval {
    // Everything of Homebrew's went; what is not Homebrew's may have stayed.
    removed,
    // Something of Homebrew's stayed, or the folder could not be read.
    failed,
    // Nothing was touched: the folder is the home folder or one above it, or
    // holds entries yet none that shows it to be Homebrew's cache (what
    // "api" holds, ".cleaned" and unfinished downloads do not).
    refused,
};

// Entries that Clean Up leaves in Homebrew's cache for one reason.
struct CacheLeftover {
    qint64 items = 0;
    // Their bytes on the cache's own file system.
    qint64 bytes = 0;

    bool operator==(const CacheLeftover&) const = default;
    bool isEmpty() const { return items == 0; }
};

// What Clean Up leaves in Homebrew's cache folder, and why. An item is an
// entry the clean-up judged as a whole: a file, a link or a folder with all
// it holds.
struct CacheLeftovers {
    // The folder is the home folder, one above it or the root: all of it stays.
    bool wholeFolder = false;
    // What Homebrew never writes there: the user's own. In a folder refused
    // as no cache of Homebrew's, all it holds but what is mounted in it.
    CacheLeftover notHomebrews;
    // Mounted inside the cache from another file system: neither entered nor
    // measured, so without bytes.
    CacheLeftover otherFileSystem;
    // Homebrew's, but the system did not permit its removal.
    CacheLeftover notPermitted;
    // Homebrew's, but its removal failed otherwise.
    CacheLeftover notRemoved;
    // A folder or file bound inside the cache from the cache's own file
    // system: neither entered nor measured either.
    CacheLeftover mounted;

    bool operator==(const CacheLeftovers&) const = default;
    bool isEmpty() const
    {
        return !wholeFolder && notHomebrews.isEmpty() && otherFileSystem.isEmpty() && notPermitted.isEmpty()
            && notRemoved.isEmpty() && mounted.isEmpty();
    }
};

// Homebrew's download cache as its clean-up sees it.
struct HomebrewCacheUsage {
    // What Clean Up would free: the bytes of Homebrew's own entries.
    qint64 removableBytes = 0;
    CacheLeftovers kept;

    bool operator==(const HomebrewCacheUsage&) const = default;
};

// How a clean-up of Homebrew's download cache ended, and what stayed.
struct CacheRemoval {
    FolderRemoval outcome = FolderRemoval::failed;
    CacheLeftovers left;

    bool operator==(const CacheRemoval&) const = default;
};

// The maintenance page's only way to the system: tool runs under the global
// turn, and the folder measurements and removals of the disk card. Nothing
// throws; a failure is an absent or neutral result.
class MaintenanceProbing {
public:
    virtual ~MaintenanceProbing() = default;

    // The installers linked from the cache folder and its "Cask" folder, largest first.
    virtual QCoro::Task<QList<CachedInstaller>> cachedInstallers(QString cacheDirectory) = 0;
    // Runs a tool under the global turn; nothing when it cannot start.
    virtual QCoro::Task<std::optional<BrewProbeResult>> run(QString executable, QStringList arguments,
                                                            std::optional<ProbeEnvironment> overrides) = 0;
    // Bytes the regular files below the folder occupy; 0 when it cannot be read.
    virtual QCoro::Task<qint64> directorySize(QString folder) = 0;
    // What a clean-up of Homebrew's download cache would free, and what it
    // would leave and why.
    virtual QCoro::Task<HomebrewCacheUsage> cacheUsage(QString cacheDirectory) = 0;
    // Cleans Homebrew's download cache: removes what Homebrew itself put in
    // the folder and leaves everything else, unless the folder is refused as
    // no cache of Homebrew's.
    virtual QCoro::Task<CacheRemoval> removeContents(QString folder) = 0;
};

// Homebrew's download cache: HOMEBREW_CACHE when it names an absolute folder,
// else "Homebrew" in the user's caches folder ("~/.cache" here, or
// XDG_CACHE_HOME; "~/Library/Caches" on a Mac), as brew itself decides.
// Read once per process.
QString homebrewCacheDirectory();
// The same rule over given inputs.
QString homebrewCacheDirectoryFor(const std::optional<QString>& homebrewCacheVariable,
                                  const QString& userCachesDirectory);

// The environment a `brew doctor` run gets: "PATH" led by the `brew`
// folder and its prefix's "sbin", so that doctor judges the tools of that
// Homebrew, then the inherited search path (a minimal one when there is none).
ProbeEnvironment brewProbeEnvironment(const QString& brewExecutable);
ProbeEnvironment brewProbeEnvironment(const QString& brewExecutable, const std::optional<QString>& inheritedPath);

} // namespace tarnova

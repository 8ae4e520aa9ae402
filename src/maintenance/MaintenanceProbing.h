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
    removed,
    // Something stayed, or the folder could not be read.
    failed,
    // Nothing was touched: the folder is the home folder or one above it, or
    // holds nothing that Homebrew keeps in its cache.
    refused,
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
    // Empties Homebrew's download cache: removes every entry directly inside
    // the folder, unless it is refused as no cache of Homebrew's.
    virtual QCoro::Task<FolderRemoval> removeContents(QString folder) = 0;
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

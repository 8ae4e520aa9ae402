#pragma once

#include "FileSystemIdentifying.h"
#include "MaintenanceProbing.h"

#include "homebrew/HomebrewGlobalTurn.h"
#include "homebrew/ProcessTreeStop.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class QThreadPool;

namespace tarnova {

// How long a maintenance tool may run, and how it is stopped after that.
struct MaintenanceRunLimits {
    // Generous: `brew cleanup` on a large Cellar, or doctor on a slow
    // network volume, can take minutes. A run that outlives it would hold
    // the global turn and block every cask operation for good.
    std::chrono::milliseconds timeLimit = std::chrono::minutes(10);
    // The tree is stopped the way a cask operation's cancel stops it.
    ProcessTreeSignalling signalling;
    // How long a stopped run may take to end. Past it the tool runner kills
    // the tool itself, so the turn is given back even when the stop cannot
    // reach it (the probe went away meanwhile).
    std::chrono::milliseconds stopGrace = std::chrono::seconds(30);
};

// The live probe. Tool runs wait for the process-wide global turn that cask
// operations take too, so maintenance and cask operations never run `brew`
// side by side; the tools run on toolRunPool() and the file work on a pool
// of its own, never on the GUI thread. A command under way when the program
// quits finishes on its own unless it has passed its time limit. Call it
// from the GUI thread.
class SystemMaintenanceProbe final : public MaintenanceProbing {
public:
    // The home folder is the one the cache clean-up never empties, nor any
    // folder above it; none: the user's own. The folder measurements and the
    // clean-up stay on the file system they start on, as `fileSystems` tells
    // it; none: the kernel's devices.
    explicit SystemMaintenanceProbe(MaintenanceRunLimits limits = {},
                                    HomebrewGlobalTurn& globalTurn = HomebrewGlobalTurn::shared(),
                                    QThreadPool* filePool = nullptr, std::optional<QString> homeFolder = {},
                                    std::shared_ptr<const FileSystemIdentifying> fileSystems = {});

    QCoro::Task<QList<CachedInstaller>> cachedInstallers(QString cacheDirectory) override;
    QCoro::Task<std::optional<BrewProbeResult>> run(QString executable, QStringList arguments,
                                                    std::optional<ProbeEnvironment> overrides) override;
    QCoro::Task<qint64> directorySize(QString folder) override;
    QCoro::Task<HomebrewCacheUsage> cacheUsage(QString cacheDirectory) override;
    QCoro::Task<CacheRemoval> removeContents(QString folder) override;

    // The file work's pool shared by every live probe: created on first use
    // and never torn down, so that a measurement on a hung volume cannot
    // hold up the end of the process. Apart from toolRunPool(), so that a
    // scan's many measurements never queue the scans of installed casks.
    static QThreadPool* sharedFilePool();

private:
    MaintenanceRunLimits limits_;
    HomebrewGlobalTurn& globalTurn_;
    QThreadPool* filePool_;
    QString homeFolder_;
    std::shared_ptr<const FileSystemIdentifying> fileSystems_;
    // Parent of the stops of runs past their limit: their pending steps end
    // with the probe.
    QObject stops_;
};

} // namespace tarnova

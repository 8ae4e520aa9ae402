#pragma once

#include "MaintenanceProbing.h"

#include "homebrew/HomebrewGlobalTurn.h"
#include "homebrew/SystemHomebrewCommandExecutor.h"

#include <chrono>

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
    // How long a stopped run may take to end before the turn is given back
    // regardless; a tree that ignores every signal then keeps only a worker.
    std::chrono::milliseconds stopGrace = std::chrono::seconds(30);
};

// The live probe. Tool runs wait for the process-wide global turn that cask
// operations take too, so maintenance and cask operations never run `brew`
// side by side; the tools and file work block threads of the probe's own
// pool, never the GUI thread. Call it from the GUI thread.
class SystemMaintenanceProbe final : public MaintenanceProbing {
public:
    explicit SystemMaintenanceProbe(MaintenanceRunLimits limits = {},
                                    HomebrewGlobalTurn& globalTurn = HomebrewGlobalTurn::shared(),
                                    QThreadPool* pool = nullptr);

    QCoro::Task<QList<CachedInstaller>> cachedInstallers(QString cacheDirectory) override;
    QCoro::Task<std::optional<BrewProbeResult>> run(QString executable, QStringList arguments,
                                                    std::optional<ProbeEnvironment> overrides) override;
    QCoro::Task<qint64> directorySize(QString folder) override;
    QCoro::Task<bool> removeContents(QString folder) override;

    // The pool shared by every live probe: created on first use and never
    // torn down, so that a tool that ignored its stop cannot hold up the
    // end of the process.
    static QThreadPool* sharedPool();

private:
    MaintenanceRunLimits limits_;
    HomebrewGlobalTurn& globalTurn_;
    QThreadPool* pool_;
};

} // namespace tarnova

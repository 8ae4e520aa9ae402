#include "SystemMaintenanceProbe.h"

#include "HomebrewCacheCleanUp.h"
#include "MaintenanceFileOperations.h"

#include "homebrew/DeferredEvent.h"
#include "installed/ToolRunner.h"
#include "support/ProcessHandle.h"

#include <QCoroFuture>
#include <QDir>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace tarnova {

namespace {

// True when the future finished within the limit, false when the limit came first.
template <typename T>
QCoro::Task<bool> finishesWithin(QFuture<T> future, std::chrono::milliseconds limit)
{
    if (future.isFinished())
        co_return true;
    DeferredEvent ended;
    QFutureWatcher<T> watcher;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &watcher, [&ended] { ended.fire(); });
    QObject::connect(&timer, &QTimer::timeout, &timer, [&ended] { ended.fire(); });
    watcher.setFuture(future);
    timer.start(limit);
    auto waiting = ended.wait();
    co_await waiting;
    co_return future.isFinished();
}

} // namespace

SystemMaintenanceProbe::SystemMaintenanceProbe(MaintenanceRunLimits limits, HomebrewGlobalTurn& globalTurn,
                                               QThreadPool* filePool, std::optional<QString> homeFolder,
                                               std::shared_ptr<const FileSystemIdentifying> fileSystems)
    : limits_(std::move(limits)),
      globalTurn_(globalTurn),
      filePool_(filePool ? filePool : sharedFilePool()),
      homeFolder_(homeFolder ? std::move(*homeFolder) : QDir::homePath()),
      fileSystems_(fileSystems ? std::move(fileSystems)
                               : std::shared_ptr<const FileSystemIdentifying>(
                                     &SystemFileSystemIdentifying::shared(), [](const FileSystemIdentifying*) {}))
{
}

QThreadPool* SystemMaintenanceProbe::sharedFilePool()
{
    static QThreadPool* const pool = [] {
        auto* created = new QThreadPool;
        // A scan measures six things at once, each application in a task of
        // its own.
        created->setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
        return created;
    }();
    return pool;
}

QCoro::Task<QList<CachedInstaller>> SystemMaintenanceProbe::cachedInstallers(QString cacheDirectory)
{
    QFuture<QList<CachedInstaller>> listing
        = QtConcurrent::run(filePool_, [cacheDirectory] { return listCachedInstallers(cacheDirectory); });
    co_return co_await listing;
}

QCoro::Task<std::optional<BrewProbeResult>> SystemMaintenanceProbe::run(QString executable, QStringList arguments,
                                                                        std::optional<ProbeEnvironment> overrides)
{
    // The frame may outlive the probe: keep what the run needs.
    HomebrewGlobalTurn& turn = globalTurn_;
    const MaintenanceRunLimits limits = limits_;
    const QPointer<QObject> stops(&stops_);

    auto acquiring = turn.acquire();
    // Refused while the program quits: as a tool that could not start.
    if (!co_await acquiring)
        co_return std::nullopt;

    // The tool's process once it runs; null when it could not start. The
    // limit counts from the start: a run queued behind other tool runs has
    // used none of it yet.
    const auto started = std::make_shared<QPromise<std::shared_ptr<ProcessHandle>>>();
    QFuture<std::shared_ptr<ProcessHandle>> starting = started->future();
    started->start();
    // The tool runner's own limit lies past the stop's grace, so it only
    // ends what the stop could not. A command under way when the program
    // quits is left to finish, as a cask operation's `brew` run is: killing
    // `brew cleanup` half-way would leave its work half done. Only one past
    // its limit, which the stop would have ended, is not.
    ToolRunLimits toolLimits{limits.timeLimit + limits.stopGrace};
    toolLimits.outlivesApplicationWithin = limits.timeLimit;
    QFuture<std::optional<ToolRunResult>> running
        = QtConcurrent::run(toolRunPool(), [started, executable, arguments, overrides, toolLimits] {
              bool announced = false;
              std::optional<ToolRunResult> result = runToolSynchronously(
                  executable, arguments, overrides, true, toolLimits,
                  [&started, &announced](const std::shared_ptr<ProcessHandle>& process) {
                      started->addResult(process);
                      started->finish();
                      announced = true;
                  });
              if (!announced) {
                  started->addResult(std::shared_ptr<ProcessHandle>());
                  started->finish();
              }
              return result;
          });
    const std::shared_ptr<ProcessHandle> process = co_await starting;

    bool inTime = true;
    if (process) {
        auto waiting = finishesWithin(running, limits.timeLimit);
        inTime = co_await waiting;
        if (!inTime && stops) {
            auto* stop = new ProcessTreeStop(process, limits.signalling, stops);
            QObject::connect(stop, &ProcessTreeStop::finished, stop, &QObject::deleteLater);
            stop->start();
        }
    }
    const std::optional<ToolRunResult> result = co_await running;
    turn.release();

    if (!result) {
        // Killed by the tool runner's own limit: what it printed is lost.
        if (!inTime)
            co_return BrewProbeResult{-1, QString(), true};
        co_return std::nullopt;
    }
    co_return BrewProbeResult{result->terminationStatus, result->output.value_or(QString()), !inTime};
}

QCoro::Task<qint64> SystemMaintenanceProbe::directorySize(QString folder)
{
    QFuture<qint64> measuring = QtConcurrent::run(
        filePool_, [folder, fileSystems = fileSystems_] { return measureDirectorySize(folder, *fileSystems); });
    co_return co_await measuring;
}

QCoro::Task<HomebrewCacheUsage> SystemMaintenanceProbe::cacheUsage(QString cacheDirectory)
{
    QFuture<HomebrewCacheUsage> measuring
        = QtConcurrent::run(filePool_, [cacheDirectory, home = homeFolder_, fileSystems = fileSystems_] {
              return measureHomebrewCache(cacheDirectory, home, *fileSystems);
          });
    co_return co_await measuring;
}

QCoro::Task<CacheRemoval> SystemMaintenanceProbe::removeContents(QString folder)
{
    QFuture<CacheRemoval> removing
        = QtConcurrent::run(filePool_, [folder, home = homeFolder_, fileSystems = fileSystems_] {
              return emptyHomebrewCache(folder, home, *fileSystems);
          });
    co_return co_await removing;
}

} // namespace tarnova

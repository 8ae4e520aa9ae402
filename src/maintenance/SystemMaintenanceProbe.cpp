#include "SystemMaintenanceProbe.h"

#include "MaintenanceFileOperations.h"

#include "homebrew/DeferredEvent.h"
#include "installed/ToolRunner.h"

#include <QCoroFuture>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>

namespace tarnova {

namespace {

// What the GUI thread knows of a tool that runs on a worker.
struct RunningTool {
    std::atomic<qint64> pid = 0;
    std::atomic<bool> ended = false;
};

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
                                               QThreadPool* pool)
    : limits_(std::move(limits)), globalTurn_(globalTurn), pool_(pool ? pool : sharedPool())
{
}

QThreadPool* SystemMaintenanceProbe::sharedPool()
{
    static QThreadPool* const pool = [] {
        auto* created = new QThreadPool;
        // A scan measures six things at once, each application in a task of
        // its own, beside a tool that may block a thread for minutes.
        created->setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
        return created;
    }();
    return pool;
}

QCoro::Task<QList<CachedInstaller>> SystemMaintenanceProbe::cachedInstallers(QString cacheDirectory)
{
    QFuture<QList<CachedInstaller>> listing
        = QtConcurrent::run(pool_, [cacheDirectory] { return listCachedInstallers(cacheDirectory); });
    co_return co_await listing;
}

QCoro::Task<std::optional<BrewProbeResult>> SystemMaintenanceProbe::run(QString executable, QStringList arguments,
                                                                        std::optional<ProbeEnvironment> overrides)
{
    // The frame may outlive the probe: keep what the run needs.
    HomebrewGlobalTurn& turn = globalTurn_;
    QThreadPool* const pool = pool_;
    const MaintenanceRunLimits limits = limits_;

    auto acquiring = turn.acquire();
    co_await acquiring;

    const auto tool = std::make_shared<RunningTool>();
    QFuture<std::optional<ToolRunResult>> running = QtConcurrent::run(pool, [tool, executable, arguments, overrides] {
        std::optional<ToolRunResult> result = runToolSynchronously(
            executable, arguments, overrides, true, [&tool](qint64 pid) { tool->pid.store(pid); });
        tool->ended.store(true);
        return result;
    });
    auto waiting = finishesWithin(running, limits.timeLimit);
    const bool inTime = co_await waiting;
    if (!inTime) {
        if (const qint64 pid = tool->pid.load(); pid > 0)
            interruptThenTerminate(pid, limits.signalling, [tool] { return !tool->ended.load(); });
        auto stopping = finishesWithin(running, limits.stopGrace);
        co_await stopping;
    }
    turn.release();

    if (!running.isFinished())
        co_return BrewProbeResult{-1, QString(), true};
    const std::optional<ToolRunResult> result = running.result();
    if (!result)
        co_return std::nullopt;
    co_return BrewProbeResult{result->terminationStatus, result->output.value_or(QString()), !inTime};
}

QCoro::Task<qint64> SystemMaintenanceProbe::directorySize(QString folder)
{
    QFuture<qint64> measuring = QtConcurrent::run(pool_, [folder] { return measureDirectorySize(folder); });
    co_return co_await measuring;
}

QCoro::Task<bool> SystemMaintenanceProbe::removeContents(QString folder)
{
    QFuture<bool> removing = QtConcurrent::run(pool_, [folder] { return removeFolderContents(folder); });
    co_return co_await removing;
}

} // namespace tarnova

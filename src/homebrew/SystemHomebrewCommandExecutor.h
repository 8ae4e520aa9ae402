#pragma once

#include "HomebrewCommandExecuting.h"
#include "HomebrewGlobalTurn.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace tarnova {

// How a cancel reaches the process tree.
struct ProcessTreeSignalling {
    // Lists a process's direct children ("pgrep -P pid").
    QString processListerPath = QStringLiteral("/usr/bin/pgrep");
    // How long an interrupted tree has before it is terminated.
    std::chrono::milliseconds terminateDelay = std::chrono::seconds(5);
};

// Sends `signal` to every descendant of `pid`, each before its parent, and
// then to `pid`. Blocks on the process lister: never on the GUI thread.
void signalProcessTree(qint64 pid, int signal, const QString& processListerPath);

// Interrupts the tree of `pid` at once and terminates it after the delay if
// `stillRuns` then says the same process still runs. A cancel and a
// maintenance command's time limit both stop a tree this way.
QCoro::Task<> interruptThenTerminate(qint64 pid, ProcessTreeSignalling signalling, std::function<bool()> stillRuns);

// The live executor: one process at a time under the global turn, a registry
// of running processes by token, and cancellation of the whole tree.
// GUI thread only.
class SystemHomebrewCommandExecutor final : public QObject, public HomebrewCommandExecuting {
    Q_OBJECT
public:
    explicit SystemHomebrewCommandExecutor(std::shared_ptr<BrewProcessRunning> processRunner = nullptr,
                                           ProcessTreeSignalling signalling = {},
                                           HomebrewGlobalTurn& globalTurn = HomebrewGlobalTurn::shared(),
                                           QObject* parent = nullptr);

    QCoro::Task<BrewProcessResult> execute(HomebrewCommandRequest request, StartHandler onStart,
                                           OutputHandler onOutput, TaskCancellation cancellation = {}) override;
    bool cancel(const QString& token) override;

    // The turn shared by every executor and the maintenance commands.
    static QCoro::Task<> acquireGlobalTurn() { return HomebrewGlobalTurn::shared().acquire(); }
    static void releaseGlobalTurn() { HomebrewGlobalTurn::shared().release(); }

    // The process running for a token, if any.
    std::optional<qint64> runningProcess(const QString& token) const;

private:
    std::shared_ptr<BrewProcessRunning> processRunner_;
    ProcessTreeSignalling signalling_;
    HomebrewGlobalTurn& globalTurn_;
    QHash<QString, qint64> runningProcesses_;
};

} // namespace tarnova

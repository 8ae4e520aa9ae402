#pragma once

#include "HomebrewCommandExecuting.h"
#include "HomebrewGlobalTurn.h"
#include "ProcessTreeStop.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <memory>

namespace tarnova {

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
    ~SystemHomebrewCommandExecutor() override;

    QCoro::Task<BrewProcessResult> execute(HomebrewCommandRequest request, StartHandler onStart,
                                           OutputHandler onOutput, TaskCancellation cancellation = {}) override;
    // Also true for a run that is being launched: the cancel is kept and
    // applied once its process is registered.
    bool cancel(const QString& token) override;

    // The turn shared by every executor and the maintenance commands.
    static QCoro::Task<bool> acquireGlobalTurn() { return HomebrewGlobalTurn::shared().acquire(); }
    static void releaseGlobalTurn() { HomebrewGlobalTurn::shared().release(); }

    // The process running for a token, if any; a reaped one no longer counts.
    std::optional<qint64> runningProcess(const QString& token) const;
    // Cancels whose signalling has not finished yet.
    qsizetype cancelsUnderWay() const { return cancels_.size(); }

private:
    void registerProcess(const QString& token, const std::shared_ptr<ProcessHandle>& process);
    void startCancel(const std::shared_ptr<ProcessHandle>& process);

    std::shared_ptr<BrewProcessRunning> processRunner_;
    ProcessTreeSignalling signalling_;
    HomebrewGlobalTurn& globalTurn_;
    QHash<QString, std::shared_ptr<ProcessHandle>> runningProcesses_;
    // Runs past the turn whose process is not registered yet, and which of
    // them were cancelled meanwhile.
    QSet<QString> launching_;
    QSet<QString> pendingCancels_;
    QList<ProcessTreeStop*> cancels_;
};

} // namespace tarnova

#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace tarnova {

class ProcessHandle;

// How a stop reaches the process tree.
struct ProcessTreeSignalling {
    // Lists a process's direct children ("pgrep -P pid").
    QString processListerPath = QStringLiteral("/usr/bin/pgrep");
    // How long an interrupted tree has before it is terminated.
    std::chrono::milliseconds terminateDelay = std::chrono::seconds(5);
    // How long a terminated tree has before what is left of it is killed.
    std::chrono::milliseconds killDelay = std::chrono::seconds(3);
};

// Processes of a run: each descendant before its parent.
using ProcessTree = QList<std::shared_ptr<ProcessHandle>>;

// The roots still alive and every descendant the lister finds below them,
// each process once and before its parent. Blocks on the process lister:
// never on the GUI thread.
ProcessTree findProcessTree(const ProcessTree& roots, const QString& processListerPath);

// Sends `signal` to every member of the tree that is still alive, in order.
void signalProcessTree(const ProcessTree& tree, int signal);

// Stops the process tree below `top`, the way a cask operation's cancel and
// a maintenance command's time limit both do. The tree is read when the stop
// begins and interrupted; what is left of it later is terminated, together
// with any children it started since and the process group that `top`
// leads, and what still lives after that is killed. The tree is remembered,
// so members that outlive `top` or leave its session are still reached; the
// handles keep every signal away from processes that merely got a number
// again. GUI thread only; its pending steps end with it, so its owner
// decides how long it may go on.
class ProcessTreeStop final : public QObject {
    Q_OBJECT
public:
    ProcessTreeStop(std::shared_ptr<ProcessHandle> top, ProcessTreeSignalling signalling, QObject* parent = nullptr);

    const std::shared_ptr<ProcessHandle>& top() const { return top_; }

    // Interrupts the tree now and goes on with the later steps.
    void start();

Q_SIGNALS:
    // The last step has been taken: nothing of the tree lived after the
    // termination, or the kill has gone out.
    void finished();

private:
    void terminate();
    void kill();
    bool anyAlive() const;
    void signalInBackground(ProcessTree roots, int signal, bool wholeGroup, std::function<void()> then);

    const std::shared_ptr<ProcessHandle> top_;
    const ProcessTreeSignalling signalling_;
    // Every process found so far, the earliest walk first.
    ProcessTree tree_;
};

} // namespace tarnova

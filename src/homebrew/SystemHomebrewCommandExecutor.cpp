#include "SystemHomebrewCommandExecutor.h"

#include "DiagnosticLineFilter.h"
#include "HomebrewToken.h"
#include "SystemBrewProcessRunner.h"

#include "installed/ToolRunner.h"
#include "support/Error.h"
#include "support/NewlineCharacters.h"
#include "support/ProcessHandle.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <utility>

namespace tarnova {

namespace {

// The direct children of a process, as the lister reports them.
QList<qint64> directChildren(qint64 pid, const QString& processListerPath)
{
    const std::optional<ToolRunResult> run
        = runToolSynchronously(processListerPath, {QStringLiteral("-P"), QString::number(pid)});
    if (!run || !run->output)
        return {};
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    QList<qint64> children;
    qsizetype start = 0;
    const QString& output = *run->output;
    for (qsizetype i = 0; i <= output.size(); ++i) {
        if (i < output.size() && !isNewlineCharacter(output[i]))
            continue;
        const QString word = output.mid(start, i - start);
        start = i + 1;
        bool ok = false;
        const qint32 child = decimal.match(word).hasMatch() ? word.toInt(&ok) : 0;
        if (ok)
            children.append(child);
    }
    return children;
}

void collectTree(const std::shared_ptr<ProcessHandle>& process, const QString& processListerPath,
                 QSet<qint64>& seen, ProcessTree& tree)
{
    if (seen.contains(process->pid()) || process->hasEnded())
        return;
    seen.insert(process->pid());
    ProcessTree children;
    for (qint64 pid : directChildren(process->pid(), processListerPath)) {
        if (std::shared_ptr<ProcessHandle> child = ProcessHandle::open(pid))
            children.append(std::move(child));
    }
    // Had the parent ended meanwhile, its number could have named another
    // process while the lister ran: then its list says nothing about it.
    if (!process->hasEnded()) {
        for (const std::shared_ptr<ProcessHandle>& child : std::as_const(children))
            collectTree(child, processListerPath, seen, tree);
    }
    tree.append(process);
}

// The group that `leader` leads, while it surely is still that group: the
// leader lives, or one of the tree's living members is in it (a group's
// number is not handed out again while the group has a member).
void signalProcessGroup(const ProcessHandle& leader, const ProcessTree& tree, int signal)
{
    const auto group = static_cast<pid_t>(leader.pid());
    bool known = !leader.hasEnded();
    for (qsizetype i = 0; !known && i < tree.size(); ++i)
        known = !tree[i]->hasEnded() && ::getpgid(static_cast<pid_t>(tree[i]->pid())) == group;
    if (known)
        ::killpg(group, signal);
}

// Refused before anything waits or starts: the token and every word that
// is not an option must have Homebrew's token form.
void checkRequest(const HomebrewCommandRequest& request)
{
    if (!isHomebrewTokenForm(request.token))
        throw InvalidHomebrewTokenError(request.token);
    for (const QString& argument : request.arguments) {
        if (!argument.startsWith(u'-') && !isHomebrewTokenForm(argument))
            throw InvalidHomebrewTokenError(argument);
    }
}

} // namespace

ProcessTree findProcessTree(const ProcessTree& roots, const QString& processListerPath)
{
    QSet<qint64> seen;
    ProcessTree tree;
    for (const std::shared_ptr<ProcessHandle>& root : roots) {
        if (root)
            collectTree(root, processListerPath, seen, tree);
    }
    return tree;
}

void signalProcessTree(const ProcessTree& tree, int signal)
{
    for (const std::shared_ptr<ProcessHandle>& process : tree)
        process->signal(signal); // one that has ended meanwhile is skipped
}

// One cancel under way. The tree is read when the cancel begins and
// interrupted; what is left of it later is terminated, together with any
// children it started since and the process group that `brew` leads, and
// what still lives after that is killed. The tree is remembered, so members
// that outlive `brew` or leave its session are still reached; the handles
// keep every signal away from processes that merely got a number again.
// Owned by the executor: its later steps end with it.
class SystemHomebrewCommandExecutor::TreeCancel final : public QObject {
public:
    TreeCancel(std::shared_ptr<ProcessHandle> top, ProcessTreeSignalling signalling,
               SystemHomebrewCommandExecutor* executor)
        : QObject(executor), executor_(executor), top_(std::move(top)), signalling_(std::move(signalling))
    {
    }

    const std::shared_ptr<ProcessHandle>& top() const { return top_; }

    void start()
    {
        signalInBackground({top_}, SIGINT, false, [this] {
            QTimer::singleShot(signalling_.terminateDelay, this, [this] { terminate(); });
        });
    }

private:
    void terminate()
    {
        signalInBackground(tree_, SIGTERM, true, [this] {
            if (!anyAlive()) {
                finish();
                return;
            }
            QTimer::singleShot(signalling_.killDelay, this, [this] { kill(); });
        });
    }

    void kill()
    {
        signalInBackground(tree_, SIGKILL, true, [this] { finish(); });
    }

    bool anyAlive() const
    {
        return std::any_of(tree_.cbegin(), tree_.cend(), [](const auto& process) { return !process->hasEnded(); });
    }

    void finish()
    {
        executor_->cancels_.removeOne(this);
        deleteLater();
    }

    // Walks and signals off the GUI thread (the lister blocks), then
    // remembers the tree and goes on here.
    void signalInBackground(ProcessTree roots, int signal, bool wholeGroup, std::function<void()> then)
    {
        auto* watcher = new QFutureWatcher<ProcessTree>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, then = std::move(then)] {
            // A number held by a living member is that member: no two
            // living processes share one.
            for (const std::shared_ptr<ProcessHandle>& process : watcher->result()) {
                const bool known = std::any_of(tree_.cbegin(), tree_.cend(), [&process](const auto& member) {
                    return member == process || (member->pid() == process->pid() && !member->hasEnded());
                });
                if (!known)
                    tree_.append(process);
            }
            watcher->deleteLater();
            then();
        });
        watcher->setFuture(QtConcurrent::run(
            [roots = std::move(roots), top = top_, signal, wholeGroup, lister = signalling_.processListerPath] {
                const ProcessTree tree = findProcessTree(roots, lister);
                signalProcessTree(tree, signal);
                if (wholeGroup)
                    signalProcessGroup(*top, tree, signal);
                return tree;
            }));
    }

    SystemHomebrewCommandExecutor* const executor_;
    const std::shared_ptr<ProcessHandle> top_;
    const ProcessTreeSignalling signalling_;
    // Every process found so far, the earliest walk first.
    ProcessTree tree_;
};

SystemHomebrewCommandExecutor::SystemHomebrewCommandExecutor(std::shared_ptr<BrewProcessRunning> processRunner,
                                                             ProcessTreeSignalling signalling,
                                                             HomebrewGlobalTurn& globalTurn, QObject* parent)
    : QObject(parent),
      processRunner_(processRunner ? std::move(processRunner) : std::make_shared<SystemBrewProcessRunner>()),
      signalling_(std::move(signalling)),
      globalTurn_(globalTurn)
{
}

SystemHomebrewCommandExecutor::~SystemHomebrewCommandExecutor()
{
    // A cancel's later steps end with the executor.
    qDeleteAll(std::exchange(cancels_, {}));
}

std::optional<qint64> SystemHomebrewCommandExecutor::runningProcess(const QString& token) const
{
    const auto it = runningProcesses_.constFind(token);
    if (it == runningProcesses_.cend() || (*it)->hasEnded())
        return std::nullopt;
    return (*it)->pid();
}

QCoro::Task<BrewProcessResult> SystemHomebrewCommandExecutor::execute(HomebrewCommandRequest request,
                                                                      StartHandler onStart, OutputHandler onOutput,
                                                                      TaskCancellation cancellation)
{
    checkRequest(request);
    // The frame may outlive this executor; keep what the end of the run needs.
    QPointer<SystemHomebrewCommandExecutor> self(this);
    HomebrewGlobalTurn& turn = globalTurn_;
    const std::shared_ptr<BrewProcessRunning> runner = processRunner_;

    auto acquiring = turn.acquire();
    co_await acquiring;
    if (cancellation.isCancelled()) {
        turn.release();
        throw CancellationError();
    }

    if (self)
        self->launching_.insert(request.token);
    const auto unregister = [&self, &request] {
        if (!self)
            return;
        self->launching_.remove(request.token);
        self->pendingCancels_.remove(request.token);
        self->runningProcesses_.remove(request.token);
    };
    try {
        auto running = runner->run(
            request.executableURL, request.arguments, request.environment,
            [self, token = request.token, onStart](const std::shared_ptr<ProcessHandle>& process) {
                if (self)
                    self->registerProcess(token, process);
                if (onStart)
                    onStart();
            },
            onOutput);
        BrewProcessResult result = co_await running;
        unregister();
        turn.release();
        co_return result;
    } catch (...) {
        unregister();
        turn.release();
        throw;
    }
}

void SystemHomebrewCommandExecutor::registerProcess(const QString& token, const std::shared_ptr<ProcessHandle>& process)
{
    launching_.remove(token);
    runningProcesses_.insert(token, process);
    if (pendingCancels_.remove(token))
        startCancel(process);
}

bool SystemHomebrewCommandExecutor::cancel(const QString& token)
{
    if (const auto it = runningProcesses_.constFind(token); it != runningProcesses_.cend()) {
        // Once reaped, the run is over; its number may already be another's.
        if ((*it)->hasEnded()) {
            runningProcesses_.erase(it);
            return false;
        }
        startCancel(*it);
        return true;
    }
    // Output can arrive before the launched process is registered; a cancel
    // in between waits for the registration instead of being lost.
    if (launching_.contains(token)) {
        pendingCancels_.insert(token);
        return true;
    }
    return false;
}

void SystemHomebrewCommandExecutor::startCancel(const std::shared_ptr<ProcessHandle>& process)
{
    const bool underWay = std::any_of(cancels_.cbegin(), cancels_.cend(),
                                      [&process](const TreeCancel* cancel) { return cancel->top() == process; });
    if (underWay)
        return;
    auto* cancel = new TreeCancel(process, signalling_, this);
    cancels_.append(cancel);
    cancel->start();
}

} // namespace tarnova

#include "ProcessTreeStop.h"

#include "installed/ToolRunner.h"
#include "support/NewlineCharacters.h"
#include "support/ProcessHandle.h"

#include <QFutureWatcher>
#include <QRegularExpression>
#include <QSet>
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

ProcessTreeStop::ProcessTreeStop(std::shared_ptr<ProcessHandle> top, ProcessTreeSignalling signalling,
                                 QObject* parent)
    : QObject(parent), top_(std::move(top)), signalling_(std::move(signalling))
{
}

void ProcessTreeStop::start()
{
    signalInBackground({top_}, SIGINT, false, [this] {
        QTimer::singleShot(signalling_.terminateDelay, this, [this] { terminate(); });
    });
}

void ProcessTreeStop::terminate()
{
    signalInBackground(tree_, SIGTERM, true, [this] {
        if (!anyAlive()) {
            Q_EMIT finished();
            return;
        }
        QTimer::singleShot(signalling_.killDelay, this, [this] { kill(); });
    });
}

void ProcessTreeStop::kill()
{
    signalInBackground(tree_, SIGKILL, true, [this] { Q_EMIT finished(); });
}

bool ProcessTreeStop::anyAlive() const
{
    return std::any_of(tree_.cbegin(), tree_.cend(), [](const auto& process) { return !process->hasEnded(); });
}

// Walks and signals off the GUI thread (the lister blocks), then remembers
// the tree and goes on here.
void ProcessTreeStop::signalInBackground(ProcessTree roots, int signal, bool wholeGroup, std::function<void()> then)
{
    auto* watcher = new QFutureWatcher<ProcessTree>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, then = std::move(then)] {
        // A number held by a living member is that member: no two living
        // processes share one.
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

} // namespace tarnova

#include "SystemHomebrewCommandExecutor.h"

#include "DiagnosticLineFilter.h"
#include "HomebrewToken.h"
#include "SystemBrewProcessRunner.h"

#include "installed/ToolRunner.h"
#include "support/Error.h"
#include "support/NewlineCharacters.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent>

#include <csignal>

namespace tarnova {

namespace {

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

// Awaited operands below are always named first: GCC 12 destroys a capturing
// lambda that is a temporary inside a co_await expression twice.
QCoro::Task<> signalTree(qint64 pid, int signal, QString processListerPath)
{
    auto signalling = QtConcurrent::run(
        [pid, signal, processListerPath] { signalProcessTree(pid, signal, processListerPath); });
    co_await signalling;
}

} // namespace

void signalProcessTree(qint64 pid, int signal, const QString& processListerPath)
{
    // 0 and negative numbers address process groups or every process.
    if (pid <= 0)
        return;
    for (qint64 child : directChildren(pid, processListerPath)) {
        if (child != pid)
            signalProcessTree(child, signal, processListerPath);
    }
    ::kill(static_cast<pid_t>(pid), signal);
}

QCoro::Task<> interruptThenTerminate(qint64 pid, ProcessTreeSignalling signalling, std::function<bool()> stillRuns)
{
    auto interrupting = signalTree(pid, SIGINT, signalling.processListerPath);
    co_await interrupting;
    auto waiting = QCoro::sleepFor(signalling.terminateDelay);
    co_await waiting;
    if (!stillRuns())
        co_return;
    auto terminating = signalTree(pid, SIGTERM, signalling.processListerPath);
    co_await terminating;
}

SystemHomebrewCommandExecutor::SystemHomebrewCommandExecutor(std::shared_ptr<BrewProcessRunning> processRunner,
                                                             ProcessTreeSignalling signalling,
                                                             HomebrewGlobalTurn& globalTurn, QObject* parent)
    : QObject(parent),
      processRunner_(processRunner ? std::move(processRunner) : std::make_shared<SystemBrewProcessRunner>()),
      signalling_(std::move(signalling)),
      globalTurn_(globalTurn)
{
}

std::optional<qint64> SystemHomebrewCommandExecutor::runningProcess(const QString& token) const
{
    const auto it = runningProcesses_.constFind(token);
    if (it == runningProcesses_.cend())
        return std::nullopt;
    return *it;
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

    const auto unregister = [&self, &request] {
        if (self)
            self->runningProcesses_.remove(request.token);
    };
    try {
        auto running = runner->run(
            request.executableURL, request.arguments, request.environment,
            [self, token = request.token, onStart](qint64 pid) {
                if (self)
                    self->runningProcesses_.insert(token, pid);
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

bool SystemHomebrewCommandExecutor::cancel(const QString& token)
{
    const std::optional<qint64> pid = runningProcess(token);
    if (!pid)
        return false;
    // The run may have ended, or another one taken the token, by the time
    // termination is due.
    interruptThenTerminate(*pid, signalling_,
                           [self = QPointer<SystemHomebrewCommandExecutor>(this), token, pid = *pid] {
                               return self && self->runningProcess(token) == pid;
                           });
    return true;
}

} // namespace tarnova

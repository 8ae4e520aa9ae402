/*
 * Puts an operation store into named states so that views can be shown in each, with an executor
 * that only records. The case name doubles as the cask token: prepare() picks the branch for it
 * and applies events to the store. Cancellable cases also enter the token in the executor's
 * running set, which is what makes cancel() answer true. watcher() prepares the case first and
 * then watches the same token through the backend, which is built over that store and executor.
 */
#include "OperationFixture.h"

namespace tarnova::test {

QCoro::Task<BrewProcessResult> RecordingExecutor::execute(HomebrewCommandRequest request, StartHandler onStart,
                                                          OutputHandler, TaskCancellation)
{
    // Recorded before the start handler runs, so a handler that looks at `requests` already finds
    // this run.
    requests.append(request);
    if (onStart)
        onStart();
    // Nothing is awaited on the way here and the output handler is never called: a run ends
    // without output.
    co_return BrewProcessResult{};
}

QList<QStringList> RecordingExecutor::argumentLists() const
{
    QList<QStringList> lists;
    for (const HomebrewCommandRequest& request : requests)
        lists.append(request.arguments);
    return lists;
}

bool RecordingExecutor::cancel(const QString& token)
{
    // Noted even when the answer is false. The token stays in `running`, so a second cancel also
    // answers true.
    cancelled.append(token);
    return running.contains(token);
}

CaskOperationProgress fixtureProgress(const QString& token, CaskAction action, CaskOperationPhase phase,
                                      std::optional<qint64> completed, std::optional<qint64> total)
{
    CaskOperationProgress progress;
    progress.token = token;
    progress.displayName = token;
    progress.action = action;
    progress.phase = phase;
    // An absent count stays distinct from zero: "downloadingUnknown" passes 0 of 0, "verifying"
    // passes neither.
    progress.completedBytes = completed;
    progress.totalBytes = total;
    return progress;
}

OperationFixture::OperationFixture(QObject* parent)
    : QObject(parent), backend_(std::make_unique<CaskOperationBackend>(store_, executor_))
{
}

OperationFixture::~OperationFixture() = default;

QStringList OperationFixture::cases()
{
    return {QStringLiteral("queued"),           QStringLiteral("preparing"),          QStringLiteral("preparingCancellable"),
            QStringLiteral("checkingDownload"), QStringLiteral("downloadingUnknown"), QStringLiteral("downloadingBytes"),
            QStringLiteral("downloadingOverfull"), QStringLiteral("usingCache"),      QStringLiteral("verifying"),
            QStringLiteral("performing"),       QStringLiteral("canceling"),          QStringLiteral("uninstalling"),
            QStringLiteral("updatingHomebrew")};
}

void OperationFixture::prepare(const QString& name)
{
    using P = CaskOperationPhase;
    using A = CaskAction;
    // Byte counts go through unchecked, which "downloadingOverfull" relies on: 30,000,000 of
    // 20,000,000 is one and a half times the total.
    const auto start = [&](A action, P phase, bool cancellable, std::optional<qint64> done = std::nullopt,
                           std::optional<qint64> total = std::nullopt) {
        store_.apply(CaskOperationEvent::start(fixtureProgress(name, action, phase, done, total), cancellable), name);
        if (cancellable)
            executor_.running.insert(name);
    };
    // Queueing carries an action but no progress. A name that matches no branch leaves the store
    // as it was.
    if (name == QLatin1String("queued"))
        store_.apply(CaskOperationEvent::queue(A::updating), name);
    else if (name == QLatin1String("preparing"))
        start(A::installing, P::preparing, false);
    else if (name == QLatin1String("preparingCancellable"))
        start(A::installing, P::preparing, true);
    else if (name == QLatin1String("checkingDownload"))
        start(A::installing, P::checkingDownload, true);
    else if (name == QLatin1String("downloadingUnknown"))
        start(A::installing, P::downloading, true, 0, 0);
    else if (name == QLatin1String("downloadingBytes"))
        start(A::installing, P::downloading, true, 48'300'000, 126'000'000);
    else if (name == QLatin1String("downloadingOverfull"))
        start(A::updating, P::downloading, true, 30'000'000, 20'000'000);
    else if (name == QLatin1String("usingCache"))
        start(A::updating, P::usingCachedDownload, true, 5'000, 20'000);
    else if (name == QLatin1String("verifying"))
        start(A::adopting, P::verifying, true);
    else if (name == QLatin1String("performing"))
        start(A::installing, P::performing, false);
    else if (name == QLatin1String("canceling")) {
        // The download has to be under way, here at 5 of 20 bytes, before its cancellation is
        // requested.
        start(A::installing, P::downloading, true, 5, 20);
        store_.apply(CaskOperationEvent::requestCancellation(), name);
    } else if (name == QLatin1String("uninstalling"))
        start(A::uninstalling, P::performing, false);
    else if (name == QLatin1String("updatingHomebrew"))
        start(A::updatingHomebrew, P::performing, false);
}

CaskOperationWatcher* OperationFixture::watcher(const QString& caseName)
{
    prepare(caseName);
    // Each call makes a new watcher with the fixture as its parent.
    return new CaskOperationWatcher(backend_.get(), caseName, this);
}

} // namespace tarnova::test

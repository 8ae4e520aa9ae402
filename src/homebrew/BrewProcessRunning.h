#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <functional>
#include <memory>

namespace tarnova {

class ProcessHandle;

// A child's complete environment.
using BrewEnvironment = QMap<QString, QString>;

// The outcome of one `brew` run.
struct BrewProcessResult {
    // The exit status, or the signal number when the child was ended by a signal.
    qint32 terminationStatus = 0;
    // The last 2,000 user-perceived characters of the cleaned, line-filtered output.
    QString outputTail;
    // The child did not exit by itself but was ended by a signal.
    bool terminatedByUncaughtSignal = false;

    bool operator==(const BrewProcessResult&) const = default;

    // `brew` answers SIGINT by exiting with 130 (128 + SIGINT); together with a
    // cancel request that is the user's cancel, just like a death by signal.
    bool endedThroughInterrupt() const
    {
        return terminatedByUncaughtSignal || terminationStatus == interruptedExitStatus;
    }

    static constexpr qint32 interruptedExitStatus = 130;
};

// Launches one `brew` child and collects its output.
class BrewProcessRunning {
public:
    // Receives the child right after the launch; the handle stops signals
    // once the child has been reaped.
    using StartHandler = std::function<void(const std::shared_ptr<ProcessHandle>& process)>;
    // Receives each non-empty cleaned chunk of output, in order.
    using OutputHandler = std::function<void(const QString& chunk)>;

    virtual ~BrewProcessRunning() = default;

    // Runs `executablePath` with `arguments` and exactly `environment`.
    // Started and resumed on the GUI thread; both handlers are called there,
    // and every chunk is delivered before the task completes. Throws the
    // launch error when the child cannot be started; once it runs, how it
    // ended is part of the result.
    virtual QCoro::Task<BrewProcessResult> run(QString executablePath, QStringList arguments,
                                               BrewEnvironment environment, StartHandler onStart,
                                               OutputHandler onOutput) = 0;
};

} // namespace tarnova

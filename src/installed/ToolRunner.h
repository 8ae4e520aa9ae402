#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace tarnova {

class ProcessHandle;

// What a finished tool run gives back.
struct ToolRunResult {
    // The exit status, or the signal number when a signal ended the tool.
    qint32 terminationStatus = 0;
    // Everything the tool printed; absent when it was not valid UTF-8.
    std::optional<QString> output;
    bool operator==(const ToolRunResult&) const = default;
};

// How long a tool run may take.
struct ToolRunLimits {
    // The tools run here answer in milliseconds; one still running after
    // this long is hung, and is killed.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(30);
    // Reading goes on this long after the tool has exited, for output still
    // on its way; a background descendant that keeps the pipe open does not
    // hold the run any longer.
    std::chrono::milliseconds exitGracePeriod = std::chrono::milliseconds(200);
    // What becomes of the tool when the application goes away meanwhile.
    // None: it is killed, as nobody waits for its answer any more. A tool
    // that changes things (a maintenance command) gives its caller's own
    // limit: it is left to finish after the program has ended, with its
    // output read and dropped, unless it has already run longer than that.
    std::optional<std::chrono::milliseconds> outlivesApplicationWithin;
};

// Receives a tool's process right after it started, on the thread of the
// run; the handle stops signals once the run has reaped the tool.
using ToolStartHandler = std::function<void(const std::shared_ptr<ProcessHandle>& process)>;

// The process environment with the overrides applied: an override replaces
// the inherited value of its name, and new names are added.
QHash<QString, QString> mergedProcessEnvironment(const QHash<QString, QString>& overrides);

// Runs a short command-line tool and reads all it prints on standard output
// (and standard error when merged; otherwise that goes to the null device).
// Without overrides the tool inherits the process environment unchanged.
// Gives nothing when the tool cannot start, and when it runs past the time
// limit (it is killed then) or the application is going away. The tool runs
// in a session of its own, with nothing to read, so that the terminal the
// program was started from cannot interrupt or hang it up.
//
// Blocks the calling thread while the tool runs: never call it on the GUI
// thread; run it on toolRunPool(). `onStart` lets a caller with a stop of
// its own (a maintenance command's time limit) reach the tool's process.
std::optional<ToolRunResult> runToolSynchronously(const QString& executable, const QStringList& arguments,
                                                  const std::optional<QHash<QString, QString>>& environmentOverrides
                                                  = std::nullopt,
                                                  bool mergeStandardError = false, ToolRunLimits limits = {},
                                                  const ToolStartHandler& onStart = {});

// The threads for work that waits on tools (scans, version probes,
// maintenance commands), apart from Qt's global pool so that the short
// blocking steps there (askpass files, launching and cancelling `brew`)
// never queue behind a slow tool. When the application object goes away,
// the tool runs under way are given up (see ToolRunLimits for what becomes
// of each tool) and the pool is drained, so quitting never waits on a tool.
QThreadPool* toolRunPool();

// The version `brew --version` reports: the last word of its first non-empty
// line. Nothing without a `brew`, or when it cannot start, fails or prints
// something unreadable. The run happens on toolRunPool().
QCoro::Task<std::optional<QString>> probeBrewVersion(std::optional<QString> brewExecutable);

} // namespace tarnova

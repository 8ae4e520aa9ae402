#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <functional>
#include <optional>

namespace tarnova {

// What a finished tool run gives back.
struct ToolRunResult {
    // The exit status, or the signal number when a signal ended the tool.
    qint32 terminationStatus = 0;
    // Everything the tool printed; absent when it was not valid UTF-8.
    std::optional<QString> output;
    bool operator==(const ToolRunResult&) const = default;
};

// The process environment with the overrides applied: an override replaces
// the inherited value of its name, and new names are added.
QHash<QString, QString> mergedProcessEnvironment(const QHash<QString, QString>& overrides);

// Runs a short command-line tool and reads all it prints on standard output
// (and standard error when merged; otherwise that goes to the null device).
// Without overrides the tool inherits the process environment unchanged.
// Gives nothing when the tool cannot start.
//
// Blocks the calling thread until the tool exits, with no time limit: never
// call it on the GUI thread; run it from a background task. `onStart` gets
// the tool's process identifier once it runs, on the calling thread, so that
// a caller with a time limit of its own can stop it.
std::optional<ToolRunResult> runToolSynchronously(const QString& executable, const QStringList& arguments,
                                                  const std::optional<QHash<QString, QString>>& environmentOverrides
                                                  = std::nullopt,
                                                  bool mergeStandardError = false,
                                                  const std::function<void(qint64)>& onStart = {});

// The version `brew --version` reports: the last word of its first non-empty
// line. Nothing without a `brew`, or when it cannot start, fails or prints
// something unreadable. The run happens on a background thread.
QCoro::Task<std::optional<QString>> probeBrewVersion(std::optional<QString> brewExecutable);

} // namespace tarnova

#pragma once

#include "UniqueFileDescriptor.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace tarnova {

// One process, addressed so that a signal never reaches another process that
// later got the same number. Where the system has process descriptors
// (pidfd) the signal goes through one; elsewhere it goes by number, and for
// a child of ours only until it has been reaped here. Safe on any thread.
class ProcessHandle {
public:
    // Nothing for a number that names no process (or no single process).
    static std::shared_ptr<ProcessHandle> open(qint64 pid);
    // A child of this process that nobody has reaped yet (so the number is
    // surely its own); null only for a number that cannot name a process.
    static std::shared_ptr<ProcessHandle> ofChild(qint64 pid);

    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    qint64 pid() const { return pid_; }

    // Sends the signal unless the process is known to have ended; false when
    // nothing was sent.
    bool signal(int signalNumber);
    // The process has ended (a child: has been reaped through waitForExit).
    bool hasEnded() const;
    // Becomes readable once the process has ended; -1 without process descriptors.
    int exitDescriptor() const { return descriptor_.get(); }

    // For a child of this process: blocks until it ends, then reaps it and
    // gives its wait status. Nothing when somebody else reaped it.
    std::optional<int> waitForExit();
    // The same without blocking: nothing while the child runs; once it has
    // ended, reaps it and gives its wait status, or -1 when somebody else
    // reaped it.
    std::optional<int> reapIfEnded();

private:
    ProcessHandle(qint64 pid, UniqueFileDescriptor descriptor);

    const qint64 pid_;
    const UniqueFileDescriptor descriptor_;
    // Held while signalling and while reaping, so that no signal goes out by
    // number once the number is free again.
    std::mutex reapLock_;
    std::atomic<bool> reaped_{false};
};

} // namespace tarnova

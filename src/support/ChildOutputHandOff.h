#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>

namespace tarnova {

// The read ends of the output of the runs that are to finish even when this
// process ends first: `brew` runs, and maintenance commands. A run adds its
// read end when its reader takes it and removes it before closing it.
void registerChildOutput(int readEnd);
void unregisterChildOutput(int readEnd);

// A descriptor that each helper below holds open for as long as it reads:
// the lock that tells a later copy of the program that runs of this one are
// still under way. Its owner removes it before closing it.
void registerHeldDescriptor(int fd);
void unregisterHeldDescriptor(int fd);

// The helper program that takes over the output (see outputDrainProgramName);
// the program sets it at start. Without one, or when it cannot be started,
// a fork of this process reads in its place.
void setChildOutputDrain(const QString& executable);

// Lets the runs under way outlive this process, which is about to end: their
// output goes to a small process of its own that reads and drops it until
// each run ends. Without a reader a run would not finish: closing a
// pseudo-terminal's master hangs up the session on it, and a pipe without a
// reader breaks its writer's next write. The helper runs in a session of its
// own with default signal handling, so SIGTERM or SIGHUP sent to it end it
// (and with its reading, the runs). A run already handed off is not handed
// off again, so a later call covers only the runs added since. Returns the
// helper's process id, or none when there is nothing new to hand off or no
// helper can be started. Safe on any thread.
std::optional<pid_t> keepChildrenRunningAfterExit();

} // namespace tarnova

#pragma once

#include <poll.h>

#include <cstddef>

namespace tarnova {

// The name of the small program that reads the output of the runs which
// outlive Tarnova (see ChildOutputHandOff.h), as `ps` and `top` show it.
inline constexpr char outputDrainProgramName[] = "tarnova-drain";

// Reads and drops what each descriptor delivers until every one is at its
// end: a pipe's end of file, or a pseudo-terminal's hang-up once the run's
// last holder of its other side is gone. Async-signal-safe, so that a forked
// child may run it. 0 once all have ended, 1 when waiting failed.
int drainUntilEnd(pollfd* ends, std::size_t count) noexcept;

} // namespace tarnova

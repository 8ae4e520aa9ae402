#pragma once

#include <spawn.h>
#include <sys/types.h>

namespace tarnova {

// One posix_spawn of a child that owes nothing to this process's own signal
// set-up: no blocked signals, default handling of every signal (a handler or
// an ignored signal of this process's would otherwise shape it), and a
// session of its own, so that an interrupt typed at the terminal the program
// was started from, or that terminal's hang-up, reaches the program alone.
// The caller adds the file actions, then spawns once.
class DetachedSpawn {
public:
    DetachedSpawn();
    ~DetachedSpawn();
    DetachedSpawn(const DetachedSpawn&) = delete;
    DetachedSpawn& operator=(const DetachedSpawn&) = delete;

    // False when the system could not prepare the spawn; nothing starts then.
    bool isValid() const { return actionsReady_ && attributesReady_; }
    posix_spawn_file_actions_t* fileActions() { return &actions_; }

    // Starts `path`; 0 with `pid` set, or the error number.
    int spawn(pid_t& pid, const char* path, char* const* argv, char* const* environment);

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool actionsReady_ = false;
    bool attributesReady_ = false;
};

} // namespace tarnova

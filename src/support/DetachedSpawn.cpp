/*
 * Sets up the file actions and attributes on construction, passes both to posix_spawn, and on
 * destruction frees only those whose set-up succeeded.
 */
#include "DetachedSpawn.h"

#include <cerrno>
#include <csignal>

namespace tarnova {

DetachedSpawn::DetachedSpawn()
{
    actionsReady_ = posix_spawn_file_actions_init(&actions_) == 0;
    attributesReady_ = posix_spawnattr_init(&attributes_) == 0;
    if (!attributesReady_)
        return;
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes_, &noSignals);
    posix_spawnattr_setsigdefault(&attributes_, &allSignals);
    // Without these flags the system ignores the two sets stored above, and the child would
    // inherit this process's signal mask and its ignored signals.
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
}

DetachedSpawn::~DetachedSpawn()
{
    if (attributesReady_)
        posix_spawnattr_destroy(&attributes_);
    if (actionsReady_)
        posix_spawn_file_actions_destroy(&actions_);
}

int DetachedSpawn::spawn(pid_t& pid, const char* path, char* const* argv, char* const* environment)
{
    if (!isValid())
        return EINVAL;
    return posix_spawn(&pid, path, &actions_, &attributes_, argv, environment);
}

} // namespace tarnova

#include "ChildOutputHandOff.h"

#include "DetachedSpawn.h"
#include "OutputDrain.h"

#include <QFile>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace tarnova {
namespace {

struct Registry {
    QMutex mutex;
    // Each read end, and whether a helper holds a copy of it already.
    std::map<int, bool> readEnds;
    std::set<int> held;
    QByteArray drain;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Starts the helper with the read ends as descriptors 3 onwards (named on
// its command line) and the held ones after them; nothing else of this
// process reaches it. posix_spawn does not copy this process's memory, so
// a large program pays nothing for it.
std::optional<pid_t> spawnDrain(const QByteArray& executable, const std::vector<int>& readEnds,
                                const std::vector<int>& held)
{
    std::vector<int> passed = readEnds;
    passed.insert(passed.end(), held.begin(), held.end());
    const int count = int(passed.size());
    // Copied above every source first, so that moving them down to 3 onwards
    // never overwrites one still to be moved.
    const int above = std::max(3 + count, *std::max_element(passed.begin(), passed.end()) + 1);

    std::vector<std::string> words{outputDrainProgramName};
    for (int i = 0; i < int(readEnds.size()); ++i)
        words.push_back(std::to_string(3 + i));
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    char* noEnvironment[] = {nullptr};

    DetachedSpawn spawn;
    if (!spawn.isValid())
        return std::nullopt;
    posix_spawn_file_actions_t* actions = spawn.fileActions();
    for (int i = 0; i < count; ++i)
        posix_spawn_file_actions_adddup2(actions, passed[size_t(i)], above + i);
    for (int i = 0; i < count; ++i)
        posix_spawn_file_actions_adddup2(actions, above + i, 3 + i);
    posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(actions, 3 + count);

    // A session of its own, and every signal handled by default: SIGTERM and
    // SIGHUP sent to it end it.
    pid_t pid = -1;
    const int error = spawn.spawn(pid, executable.constData(), argv.data(), noEnvironment);
    if (error != 0)
        return std::nullopt;
    return pid;
}

// Everything from here on runs in the forked child: async-signal-safe calls only.
[[noreturn]] void drainInFork(std::vector<pollfd>& ends, const std::vector<int>& kept) noexcept
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
        ::sigaction(signalNumber, &byDefault, nullptr);
    ::prctl(PR_SET_NAME, outputDrainProgramName, 0, 0, 0);
    // Nothing but the kept descriptors stays open, so the helper holds no
    // window system connection, socket or lock file of the program that ended.
    int next = 0;
    for (const int fd : kept) {
        if (fd > next)
            ::close_range(unsigned(next), unsigned(fd - 1), 0);
        next = fd + 1;
    }
    ::close_range(unsigned(next), UINT_MAX, 0);
    ::setsid();
    ::_exit(drainUntilEnd(ends.data(), ends.size()));
}

} // namespace

void registerChildOutput(int readEnd)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.readEnds.insert_or_assign(readEnd, false);
}

void unregisterChildOutput(int readEnd)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.readEnds.erase(readEnd);
}

void registerHeldDescriptor(int fd)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.held.insert(fd);
}

void unregisterHeldDescriptor(int fd)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.held.erase(fd);
}

void setChildOutputDrain(const QString& executable)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.drain = QFile::encodeName(executable);
}

std::optional<pid_t> keepChildrenRunningAfterExit()
{
    // Held across the start of the helper, so that no descriptor is closed
    // (and its number reused) between the list being taken and the helper
    // holding copies.
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    std::vector<int> readEnds;
    for (const auto& [fd, handedOff] : r.readEnds)
        if (!handedOff)
            readEnds.push_back(fd);
    if (readEnds.empty())
        return std::nullopt;
    const std::vector<int> held(r.held.begin(), r.held.end());

    std::optional<pid_t> pid;
    if (!r.drain.isEmpty())
        pid = spawnDrain(r.drain, readEnds, held);
    if (!pid) {
        std::vector<pollfd> ends;
        for (const int fd : readEnds)
            ends.push_back(pollfd{fd, POLLIN, 0});
        std::vector<int> kept = readEnds;
        kept.insert(kept.end(), held.begin(), held.end());
        std::sort(kept.begin(), kept.end());
        // Its end of this pipe closes with everything the child does not
        // keep: until then it still holds this process's locks.
        int closed[2];
        if (::pipe2(closed, O_CLOEXEC) != 0)
            return std::nullopt;
        const pid_t forked = ::fork();
        if (forked == 0)
            drainInFork(ends, kept);
        ::close(closed[1]);
        if (forked > 0) {
            char byte = 0;
            while (::read(closed[0], &byte, 1) < 0 && errno == EINTR) {
            }
            pid = forked;
        }
        ::close(closed[0]);
    }
    if (!pid)
        return std::nullopt;
    for (const int fd : readEnds)
        r.readEnds[fd] = true;
    return pid;
}

} // namespace tarnova

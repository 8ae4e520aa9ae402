#include "ToolRunner.h"

#include "support/ChildOutputHandOff.h"
#include "support/DetachedSpawn.h"
#include "support/ProcessHandle.h"
#include "support/UniqueFileDescriptor.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnova {
namespace {

// Arguments or environment entries as the NUL-terminated array exec wants.
class CStringArray {
public:
    explicit CStringArray(const QList<QByteArray>& entries) : storage_(entries)
    {
        pointers_.reserve(storage_.size() + 1);
        for (QByteArray& entry : storage_)
            pointers_.push_back(entry.data());
        pointers_.push_back(nullptr);
    }
    char* const* data() { return pointers_.data(); }

private:
    QList<QByteArray> storage_;
    std::vector<char*> pointers_;
};

using Clock = std::chrono::steady_clock;

std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Lets every tool run under way be given up at once when the application
// goes away: the flag refuses new runs, and the pipe, written once and never
// read, wakes the runs that wait.
struct ToolRunShutdown {
    std::atomic<bool> abandoned{false};
    UniqueFileDescriptor wakeRead;
    UniqueFileDescriptor wakeWrite;

    ToolRunShutdown()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead.reset(fds[0]);
            wakeWrite.reset(fds[1]);
        }
    }
    void abandon()
    {
        abandoned = true;
        if (wakeWrite.isValid()) {
            const ssize_t written = ::write(wakeWrite.get(), "x", 1);
            (void)written;
        }
    }
};

ToolRunShutdown& toolRunShutdown()
{
    static ToolRunShutdown shutdown;
    return shutdown;
}

void endToolRuns()
{
    toolRunShutdown().abandon();
    toolRunPool()->waitForDone();
}

// Reads what the pipe holds now; false once it is at its end.
bool readAvailable(int fd, QByteArray& bytes)
{
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0)
            bytes.append(buffer, count);
        else if (count == 0)
            return false;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        else if (errno != EINTR)
            return false;
    }
}

std::optional<int> reapIfEnded(ProcessHandle* handle, pid_t pid)
{
    // Through the handle when there is one, so that it stops signals from
    // the moment the number is free again.
    if (handle)
        return handle->reapIfEnded();
    int status = 0;
    pid_t reaped;
    do
        reaped = ::waitpid(pid, &status, WNOHANG);
    while (reaped < 0 && errno == EINTR);
    if (reaped == pid)
        return status;
    if (reaped < 0)
        return -1; // collected elsewhere: nothing more will come
    return std::nullopt;
}

qint32 terminationStatus(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return waitStatus;
}

int millisecondsUntil(Clock::time_point when, Clock::time_point now)
{
    if (when <= now)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<qint64>(left, std::numeric_limits<int>::max()));
}

// Kills a tool that overstayed, with whatever it started in its process
// group, and reaps it. A tool stuck where even SIGKILL cannot reach it (a
// hung file system) is left behind rather than waited for.
void killAndReap(ProcessHandle* handle, pid_t pid)
{
    if (handle)
        handle->signal(SIGKILL);
    else
        ::kill(pid, SIGKILL);
    // The tool leads its group, and is not reaped yet: the group is surely its own.
    ::kill(-pid, SIGKILL);
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(2);
    while (!reapIfEnded(handle, pid)) {
        const Clock::time_point now = Clock::now();
        if (now >= giveUp)
            return;
        if (handle && handle->exitDescriptor() >= 0) {
            pollfd ended{handle->exitDescriptor(), POLLIN, 0};
            ::poll(&ended, 1, millisecondsUntil(giveUp, now));
        } else {
            ::usleep(10 * 1000);
        }
    }
}

// The read end of a tool's output. While the tool may outlive the
// application, it is listed for the hand-off, so that a reader takes over
// when this process ends first.
class ToolOutput {
public:
    ToolOutput(UniqueFileDescriptor fd, bool listed) : fd_(std::move(fd)), listed_(listed && fd_.isValid())
    {
        if (listed_)
            registerChildOutput(fd_.get());
    }
    ToolOutput(const ToolOutput&) = delete;
    ToolOutput& operator=(const ToolOutput&) = delete;
    ~ToolOutput() { reset(); }

    int get() const { return fd_.get(); }
    bool isValid() const { return fd_.isValid(); }
    // Taken off the list first, so that a hand-off never copies a number
    // that is closed, or already names something else.
    void reset()
    {
        if (listed_)
            unregisterChildOutput(fd_.get());
        listed_ = false;
        fd_.reset();
    }

private:
    UniqueFileDescriptor fd_;
    bool listed_;
};

// Whether a tool given up as the application goes away is left to finish.
bool outlivesApplication(const ToolRunLimits& limits, Clock::time_point started, Clock::time_point now)
{
    return limits.outlivesApplicationWithin && now - started < *limits.outlivesApplicationWithin;
}

// Reads the tool's output until it has exited and the pipe is at its end,
// the grace period after the exit is over, or the time is up. Nothing when
// the tool had to be killed, or was left to finish on its own.
std::optional<ToolRunResult> collectRun(pid_t pid, const std::shared_ptr<ProcessHandle>& handle,
                                        UniqueFileDescriptor readEnd, const ToolRunLimits& limits)
{
    ToolRunShutdown& shutdown = toolRunShutdown();
    const Clock::time_point started = Clock::now();
    ToolOutput output(std::move(readEnd), limits.outlivesApplicationWithin.has_value());
    const int exitDescriptor = handle ? handle->exitDescriptor() : -1;
    const int flags = ::fcntl(output.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(output.get(), F_SETFL, flags | O_NONBLOCK);
    // Without a process descriptor the exit is looked for at short intervals.
    constexpr auto checkInterval = std::chrono::milliseconds(10);

    const Clock::time_point deadline = Clock::now() + limits.timeLimit;
    std::optional<Clock::time_point> readUntil;
    std::optional<int> waitStatus;
    QByteArray bytes;
    for (;;) {
        if (output.isValid() && !readAvailable(output.get(), bytes))
            output.reset();
        if (!waitStatus)
            waitStatus = reapIfEnded(handle.get(), pid);
        const Clock::time_point now = Clock::now();
        if (waitStatus) {
            if (!output.isValid())
                break;
            if (!readUntil)
                readUntil = now + limits.exitGracePeriod;
            if (now >= *readUntil)
                break;
        }
        if (now < deadline && shutdown.abandoned && !waitStatus && outlivesApplication(limits, started, now)) {
            // Someone must read what it still prints once this process is gone.
            if (output.isValid())
                keepChildrenRunningAfterExit();
            return std::nullopt;
        }
        if (shutdown.abandoned || now >= deadline) {
            if (!waitStatus)
                killAndReap(handle.get(), pid);
            return std::nullopt;
        }

        Clock::time_point wakeAt = readUntil ? std::min(deadline, *readUntil) : deadline;
        pollfd watched[3];
        nfds_t count = 0;
        if (output.isValid())
            watched[count++] = {output.get(), POLLIN, 0};
        if (!waitStatus) {
            if (exitDescriptor >= 0)
                watched[count++] = {exitDescriptor, POLLIN, 0};
            else
                wakeAt = std::min(wakeAt, now + checkInterval);
        }
        if (shutdown.wakeRead.isValid())
            watched[count++] = {shutdown.wakeRead.get(), POLLIN, 0};
        ::poll(watched, count, millisecondsUntil(wakeAt, now));
    }
    if (*waitStatus < 0)
        return std::nullopt;
    return ToolRunResult{terminationStatus(*waitStatus), decodeUtf8(bytes)};
}

// The first line of the output, split at line feeds with empty lines dropped.
// A carriage return directly before a line feed binds to it, so such a pair
// does not end a line.
std::optional<QString> firstNonEmptyLine(const QString& output)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= output.size(); ++i) {
        const bool atBreak = i == output.size()
            || (output.at(i) == QLatin1Char('\n') && (i == 0 || output.at(i - 1) != QLatin1Char('\r')));
        if (!atBreak)
            continue;
        if (i > start)
            return output.mid(start, i - start);
        start = i + 1;
    }
    return std::nullopt;
}

std::optional<QString> versionFromOutput(const QString& output)
{
    const std::optional<QString> line = firstNonEmptyLine(output);
    if (!line)
        return std::nullopt;
    const QStringList words = line->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    // "Homebrew 0.9.9 (git revision …)" and "Homebrew >=4.3.0 (shallow or no
    // git repository)" carry a comment after the version: take the word that
    // follows "Homebrew" rather than the last one.
    if (line->startsWith(QLatin1String("Homebrew ")) && words.size() >= 2)
        return words.at(1);
    return words.last();
}

} // namespace

QHash<QString, QString> mergedProcessEnvironment(const QHash<QString, QString>& overrides)
{
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QHash<QString, QString> environment;
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

std::optional<ToolRunResult> runToolSynchronously(const QString& executable, const QStringList& arguments,
                                                  const std::optional<QHash<QString, QString>>& environmentOverrides,
                                                  bool mergeStandardError, ToolRunLimits limits,
                                                  const ToolStartHandler& onStart)
{
    if (toolRunShutdown().abandoned)
        return std::nullopt;
    const QByteArray path = QFile::encodeName(executable);
    QList<QByteArray> argv{path};
    for (const QString& argument : arguments)
        argv.append(argument.toUtf8());
    CStringArray argvArray(argv);

    std::optional<CStringArray> envArray;
    if (environmentOverrides) {
        const QHash<QString, QString> environment = mergedProcessEnvironment(*environmentOverrides);
        QList<QByteArray> entries;
        entries.reserve(environment.size());
        for (auto it = environment.begin(); it != environment.end(); ++it)
            entries.append((it.key() + QLatin1Char('=') + it.value()).toUtf8());
        envArray.emplace(entries);
    }

    // Close-on-exec keeps the write end out of tools that other threads start
    // meanwhile, which would otherwise hold the pipe open past our child's exit.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    UniqueFileDescriptor readEnd(fds[0]);
    UniqueFileDescriptor writeEnd(fds[1]);

    // The tool starts with no blocked signals and default handlers, whatever
    // this process or the calling thread set up for itself, and in a session
    // of its own: an interrupt typed at the program's terminal, or that
    // terminal's hang-up, is the program's to answer, and must not end a
    // maintenance command half-way.
    DetachedSpawn spawn;
    if (!spawn.isValid())
        return std::nullopt;
    posix_spawn_file_actions_t* actions = spawn.fileActions();
    posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions, writeEnd.get(), STDOUT_FILENO);
    if (mergeStandardError)
        posix_spawn_file_actions_adddup2(actions, writeEnd.get(), STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = -1;
    const int spawnError
        = spawn.spawn(pid, path.constData(), argvArray.data(), envArray ? envArray->data() : environ);
    writeEnd.reset();
    if (spawnError != 0)
        return std::nullopt;

    // Opened before anything can reap the child, so it names this child.
    const std::shared_ptr<ProcessHandle> handle = ProcessHandle::ofChild(pid);
    if (onStart && handle)
        onStart(handle);
    return collectRun(pid, handle, std::move(readEnd), limits);
}

QThreadPool* toolRunPool()
{
    static QThreadPool* const pool = [] {
        // Never deleted: it is drained when the application object goes, and
        // stays for anything that still asks for it afterwards.
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("com.tarnova.tool-runs"));
        qAddPostRoutine(&endToolRuns);
        return created;
    }();
    return pool;
}

QCoro::Task<std::optional<QString>> probeBrewVersion(std::optional<QString> brewExecutable)
{
    if (!brewExecutable)
        co_return std::nullopt;
    // The future is named rather than awaited as a temporary: GCC 12 destroys
    // temporaries of a co_await expression twice.
    QFuture<std::optional<ToolRunResult>> run = QtConcurrent::run(toolRunPool(), [path = *brewExecutable] {
        return runToolSynchronously(path, {QStringLiteral("--version")});
    });
    const std::optional<ToolRunResult> result = co_await run;
    if (!result || result->terminationStatus != 0 || !result->output)
        co_return std::nullopt;
    co_return versionFromOutput(*result->output);
}

} // namespace tarnova

/*
 * Runs one program to its end on a pseudo-terminal, or on a pipe, and returns the last of its
 * output with its exit status. run() starts a collector thread on the read end, forks on a pool
 * thread, then starts a reaper thread for the child. Once the collector hands over its tail, run()
 * joins both threads and only then reads the wait status the reaper filled in. The parent's copy
 * of the write end is closed straight after the launch, since the output cannot end while it is
 * open.
 */
#include "SystemBrewProcessRunner.h"

#include "BrewOutputCollector.h"
#include "DeferredEvent.h"
#include "ProcessLaunchError.h"

#include "support/ProcessHandle.h"

#include <QCoroFuture>
#include <QFile>
#include <QThread>
#include <QtConcurrent>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace tarnova {

namespace {

constexpr char nullDevicePath[] = "/dev/null";
constexpr char masterDevicePath[] = "/dev/ptmx";

// Everything the child needs, prepared before the fork: after it only
// async-signal-safe calls may run.
struct ChildPlan {
    QByteArray path;
    // Owns the bytes that argv and envp point into, so it must stay untouched until the exec.
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    std::vector<char*> envp;
    int input = -1;
    int output = -1;
    bool controllingTerminal = false;
};

ChildPlan makeChildPlan(const QString& executablePath, const QStringList& arguments,
                        const BrewEnvironment& environment)
{
    ChildPlan plan;
    plan.path = QFile::encodeName(executablePath);
    plan.storage.reserve(1 + arguments.size() + environment.size());
    plan.storage.push_back(plan.path);
    for (const QString& argument : arguments)
        plan.storage.push_back(argument.toLocal8Bit());
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        plan.storage.push_back(it.key().toLocal8Bit() + '=' + it.value().toLocal8Bit());
    // Two arguments and three variables make six strings: indexes 0 to 2 go to argv, 3 to 5 to
    // envp.
    const size_t argumentCount = 1 + static_cast<size_t>(arguments.size());
    // Pointers are taken after the last push_back, which could have moved the strings; data() may
    // also detach and allocate, which has to happen before the fork.
    for (size_t i = 0; i < plan.storage.size(); ++i)
        (i < argumentCount ? plan.argv : plan.envp).push_back(plan.storage[i].data());
    plan.argv.push_back(nullptr);
    plan.envp.push_back(nullptr);
    return plan;
}

// A process started with a standard stream closed hands out 0 to 2 for new
// descriptors; keep ours clear of them so the child's dup2 calls cannot clash.
bool moveAboveStandardStreams(UniqueFileDescriptor& fd)
{
    if (fd.get() > STDERR_FILENO)
        return true;
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0)
        return false;
    fd.reset(moved);
    return true;
}

void closeDescriptors(unsigned first, unsigned last, int highestDescriptor)
{
    // An error report descriptor of 3 gives the empty range 3 to 2 below it.
    if (first > last)
        return;
    if (::close_range(first, last, 0) == 0)
        return;
    // For kernels without close_range. A last of ~0U would mean over four billion calls, so
    // highestDescriptor bounds the loop.
    for (long fd = first; fd <= static_cast<long>(last) && fd <= highestDescriptor; ++fd)
        ::close(static_cast<int>(fd));
}

[[noreturn]] void becomeChild(const ChildPlan& plan, int errorReport, int highestDescriptor) noexcept
{
    // Only async-signal-safe calls from here on.
    sigset_t none;
    // The mask is inherited through fork and exec: a signal blocked in the launching thread would
    // stay blocked in the program.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
        sigaction(signalNumber, &byDefault, nullptr); // ignored dispositions would survive exec

    // A new session has no controlling terminal yet, which TIOCSCTTY needs. It also makes the
    // child leader of its own process group, so signals to that group do not reach this program.
    bool ready = ::setsid() != -1;
    if (ready && plan.controllingTerminal)
        ready = ::ioctl(plan.output, TIOCSCTTY, 0) != -1;
    if (ready)
        ready = ::dup2(plan.input, STDIN_FILENO) != -1 && ::dup2(plan.output, STDOUT_FILENO) != -1
                && ::dup2(plan.output, STDERR_FILENO) != -1;
    if (ready) {
        // The report pipe is spared here: exec closes it by its flag, and that close is the
        // parent's sign of success.
        const auto report = static_cast<unsigned>(errorReport);
        closeDescriptors(STDERR_FILENO + 1, report - 1, highestDescriptor);
        closeDescriptors(report + 1, ~0U, highestDescriptor);
        ::execve(plan.path.constData(), plan.argv.data(), plan.envp.data());
    }
    // Reached when a step failed. errno is saved before write can change it, and _exit skips the
    // exit handlers and stream flushes copied from the parent.
    const int error = errno;
    ssize_t ignored = ::write(errorReport, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

struct Launch {
    pid_t pid = -1;
    int error = 0;
};

// Forks and execs; the close-on-exec report pipe tells a failed exec (with
// its errno) from a successful one (end of file).
Launch launchChild(const ChildPlan& plan)
{
    int reportFds[2];
    if (::pipe2(reportFds, O_CLOEXEC) != 0)
        return {-1, errno};
    UniqueFileDescriptor reportRead(reportFds[0]);
    UniqueFileDescriptor reportWrite(reportFds[1]);
    // Below 3 it would be overwritten by the child's dup2 calls; the read end may stay low, as the
    // child does not use it.
    if (!moveAboveStandardStreams(reportWrite))
        return {-1, errno};
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    // A limit of 1024 gives 1023; an unlimited one, or one from 1048576 up, gives 65535.
    const int highestDescriptor = openMax > 0 && openMax < (1 << 20) ? static_cast<int>(openMax) - 1 : 65535;

    const pid_t pid = ::fork();
    if (pid < 0)
        return {-1, errno};
    if (pid == 0)
        becomeChild(plan, reportWrite.get(), highestDescriptor);

    // While the parent holds a write end, the read below would never see the end of file.
    reportWrite.reset();
    int childError = 0;
    ssize_t n;
    do
        n = ::read(reportRead.get(), &childError, sizeof childError);
    while (n < 0 && errno == EINTR);
    // End of file reads 0 bytes: the exec went through. An int is small enough for the pipe to
    // deliver it whole.
    if (n != static_cast<ssize_t>(sizeof childError))
        return {pid, 0};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {-1, childError};
}

// A thread of the run whose end the coroutine can await without blocking.
class RunThread {
public:
    // Takes ownership of the thread. relay_ belongs to the constructing thread, so ended_ fires
    // there and not on the thread that ends.
    explicit RunThread(QThread* thread, const char* name) : thread_(thread)
    {
        thread_->setObjectName(QString::fromLatin1(name));
        // Connected before the start, so the end cannot slip past unseen.
        QObject::connect(thread_.get(), &QThread::finished, &relay_, [this] { ended_.fire(); }, Qt::QueuedConnection);
    }
    QThread* get() const { return thread_.get(); }
    QCoro::Task<> quitAndWait()
    {
        // Stops an event loop; a thread from QThread::create has none, and for it this waits until
        // its function returns.
        thread_->quit();
        co_await ended_.wait();
        thread_->wait(); // returns at once: the thread is past its finished signal
    }

private:
    std::unique_ptr<QThread> thread_;
    QObject relay_;
    DeferredEvent ended_;
};

} // namespace

std::optional<SystemBrewProcessRunner::PseudoTerminal> SystemBrewProcessRunner::openBrewPseudoTerminal()
{
    // Both sides close on exec from the moment they exist: a copy of the
    // slave in a child that another thread starts meanwhile would hold back
    // the end of output.
    constexpr int flags = O_RDWR | O_NOCTTY | O_CLOEXEC;
    UniqueFileDescriptor master(::posix_openpt(flags));
    // Some systems refuse O_CLOEXEC in posix_openpt with EINVAL; the device is then opened
    // directly with the same flags.
    if (!master.isValid() && errno == EINVAL)
        master.reset(::open(masterDevicePath, flags));
    if (!master.isValid() || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
        return std::nullopt;
    UniqueFileDescriptor slave;
#ifdef TIOCGPTPEER
    // Opens the slave through the master itself, so it works even where the /dev/pts path leads
    // elsewhere or nowhere. A kernel without the call yields -1, and the path is used below.
    slave.reset(::ioctl(master.get(), TIOCGPTPEER, flags));
#endif
    if (!slave.isValid()) {
        char name[128];
        if (::ptsname_r(master.get(), name, sizeof name) != 0)
            return std::nullopt;
        slave.reset(::open(name, flags));
    }
    struct winsize size {};
    size.ws_row = terminalRows;
    size.ws_col = terminalColumns;
    if (!slave.isValid() || ::ioctl(slave.get(), TIOCSWINSZ, &size) != 0)
        return std::nullopt;
    return PseudoTerminal{std::move(master), std::move(slave)};
}

QCoro::Task<BrewProcessResult> SystemBrewProcessRunner::run(QString executablePath, QStringList arguments,
                                                            BrewEnvironment environment, StartHandler onStart,
                                                            OutputHandler onOutput)
{
    UniqueFileDescriptor readEnd;
    UniqueFileDescriptor writeEnd;
    bool onTerminal = false;
    if (std::optional<PseudoTerminal> terminal = openBrewPseudoTerminal()) {
        readEnd = std::move(terminal->master);
        writeEnd = std::move(terminal->slave);
        onTerminal = true;
        environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
        environment.insert(QStringLiteral("COLUMNS"), QString::number(terminalColumns));
    } else {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw ProcessLaunchError(errno, executablePath);
        readEnd.reset(fds[0]);
        writeEnd.reset(fds[1]);
    }
    UniqueFileDescriptor input(::open(nullDevicePath, O_RDONLY | O_CLOEXEC));
    if (!input.isValid() || !moveAboveStandardStreams(input) || !moveAboveStandardStreams(writeEnd))
        throw ProcessLaunchError(errno, executablePath);

    ChildPlan plan = makeChildPlan(executablePath, arguments, environment);
    plan.input = input.get();
    plan.output = writeEnd.get();
    plan.controllingTerminal = onTerminal;

    // Declared before the relay, so they outlive every connection made to it.
    QString tail;
    DeferredEvent outputFinished;
    bool delivering = true;
    QObject relay;

    RunThread collectorThread(new QThread, "com.tarnova.brew-output");
    auto* collector = new BrewOutputCollector(std::move(readEnd));
    collector->moveToThread(collectorThread.get());
    QObject::connect(collectorThread.get(), &QThread::finished, collector, &QObject::deleteLater);
    // Queued to relay, so onOutput runs on the thread that called run(), not on the collector's.
    QObject::connect(
        collector, &BrewOutputCollector::forwarded, &relay,
        [&delivering, &onOutput](const QString& chunk) {
            if (delivering && onOutput)
                onOutput(chunk);
        },
        Qt::QueuedConnection);
    QObject::connect(
        collector, &BrewOutputCollector::finished, &relay,
        [&tail, &outputFinished](const QString& collected) {
            tail = collected;
            outputFinished.fire();
        },
        Qt::QueuedConnection);
    // Reading starts before the launch, so early output cannot fill the buffer and stall the
    // program.
    collectorThread.get()->start();
    QMetaObject::invokeMethod(collector, &BrewOutputCollector::attach, Qt::QueuedConnection);

    // launchChild blocks until the exec succeeds or fails, so it runs on a pool thread; plan stays
    // in this frame until the await returns.
    auto launching = QtConcurrent::run([&plan] { return launchChild(plan); });
    const Launch launch = co_await launching;
    writeEnd.reset();
    input.reset();
    if (launch.pid < 0) {
        // Chunks still queued are dropped, and the collector's thread must end before the throw
        // destroys it.
        delivering = false;
        co_await collectorThread.quitAndWait();
        throw ProcessLaunchError(launch.error, executablePath);
    }

    // Opened before anything can reap the child, so it names this child.
    const std::shared_ptr<ProcessHandle> process = ProcessHandle::ofChild(launch.pid);
    std::optional<int> waitStatus;
    RunThread reaper(QThread::create([process, &waitStatus, collector] {
                         waitStatus = process->waitForExit();
                         QMetaObject::invokeMethod(collector, &BrewOutputCollector::markExited,
                                                   Qt::QueuedConnection);
                     }),
                     "com.tarnova.brew-exit");
    reaper.get()->start();

    if (onStart)
        onStart(process);

    co_await outputFinished.wait();
    // Chunks queued before the tail have been delivered; later ones are not.
    delivering = false;
    co_await collectorThread.quitAndWait();
    // waitStatus is written on the reaper thread, so it may be read only after this join.
    co_await reaper.quitAndWait();

    BrewProcessResult result;
    result.outputTail = tail;
    if (!waitStatus) {
        // Somebody else collected the child: its status is lost, and a lost
        // status must not read as success.
        result.terminationStatus = -1;
    } else if (WIFSIGNALED(*waitStatus)) {
        // Death by SIGINT gives 2 with the flag set; an ordinary exit(2) gives 2 without it.
        result.terminationStatus = WTERMSIG(*waitStatus);
        result.terminatedByUncaughtSignal = true;
    } else {
        result.terminationStatus = WEXITSTATUS(*waitStatus);
    }
    co_return result;
}

} // namespace tarnova

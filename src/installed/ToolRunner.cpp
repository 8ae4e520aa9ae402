#include "ToolRunner.h"

#include "support/UniqueFileDescriptor.h"

#include <QCoroFuture>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QtConcurrent>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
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

QByteArray readToEnd(int fd)
{
    QByteArray bytes;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0)
            bytes.append(buffer, count);
        else if (count == 0 || errno != EINTR)
            return bytes;
    }
}

qint32 waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return WTERMSIG(status);
    return status;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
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
                                                  bool mergeStandardError,
                                                  const std::function<void(qint64)>& onStart)
{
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

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return std::nullopt;
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    if (mergeStandardError)
        posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The tool starts with no blocked signals and default handlers, whatever
    // this process or the calling thread set up for itself.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawnError = posix_spawn(&pid, path.constData(), &actions, &attributes, argvArray.data(),
                                       envArray ? envArray->data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.reset();
    if (spawnError != 0)
        return std::nullopt;
    if (onStart)
        onStart(pid);

    const QByteArray bytes = readToEnd(readEnd.get());
    readEnd.reset();
    const qint32 status = waitForExit(pid);
    return ToolRunResult{status, decodeUtf8(bytes)};
}

QCoro::Task<std::optional<QString>> probeBrewVersion(std::optional<QString> brewExecutable)
{
    if (!brewExecutable)
        co_return std::nullopt;
    // The future is named rather than awaited as a temporary: GCC 12 destroys
    // temporaries of a co_await expression twice.
    QFuture<std::optional<ToolRunResult>> run = QtConcurrent::run([path = *brewExecutable] {
        return runToolSynchronously(path, {QStringLiteral("--version")});
    });
    const std::optional<ToolRunResult> result = co_await run;
    if (!result || result->terminationStatus != 0 || !result->output)
        co_return std::nullopt;
    co_return versionFromOutput(*result->output);
}

} // namespace tarnova

#include "ApplicationLaunching.h"

#include "support/DetachedSpawn.h"
#include "support/Localizable.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarnova {
namespace {

// An opener may keep running as long as the application it started (a
// desktop without a launcher service runs it in the foreground): its waits
// get threads of their own, and the pool is never torn down, so that
// quitting never waits for an application the user opened.
QThreadPool& openerWaits()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool();
        made->setMaxThreadCount(64);
        return made;
    }();
    return *pool;
}

// The opener's last words on its error output, as they came.
QString lastLine(FILE* errors)
{
    std::rewind(errors);
    QByteArray said;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, errors)) > 0 && said.size() < 64 * 1024)
        said.append(buffer, qsizetype(read));
    const QList<QByteArray> lines = said.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromLocal8Bit(lines.last().trimmed());
}

std::optional<QString> runOpener(const QString& opener, const QString& applicationPath)
{
    const QString name = QFileInfo(applicationPath).fileName();
    const QString program = opener.contains(u'/') ? opener : QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return localized(QStringLiteral("open.noOpener"), {name, opener});

    FILE* errors = std::tmpfile();
    DetachedSpawn spawn;
    if (!errors || !spawn.isValid()) {
        if (errors)
            std::fclose(errors);
        return localized(QStringLiteral("open.notStarted"), {name, QString::fromLocal8Bit(std::strerror(EAGAIN))});
    }
    posix_spawn_file_actions_addopen(spawn.fileActions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(spawn.fileActions(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(spawn.fileActions(), fileno(errors), STDERR_FILENO);

    const QByteArray programBytes = QFile::encodeName(program);
    const QByteArray pathBytes = QFile::encodeName(applicationPath);
    char* const argv[] = {const_cast<char*>(programBytes.constData()), const_cast<char*>(pathBytes.constData()),
                          nullptr};
    pid_t pid = 0;
    if (const int failed = spawn.spawn(pid, programBytes.constData(), argv, environ); failed != 0) {
        std::fclose(errors);
        return localized(QStringLiteral("open.notStarted"), {name, QString::fromLocal8Bit(std::strerror(failed))});
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::fclose(errors);
        return std::nullopt;
    }
    const QString said = lastLine(errors);
    std::fclose(errors);
    const QString refused = localized(QStringLiteral("open.refused"), {name});
    return said.isEmpty() ? refused : refused + QStringLiteral("\n\n") + said;
}

} // namespace

WorkspaceApplicationLauncher::WorkspaceApplicationLauncher(QString openerPath) : openerPath_(std::move(openerPath))
{
}

QCoro::Task<std::optional<QString>> WorkspaceApplicationLauncher::openApplication(QString applicationPath)
{
    // The path is one argument of its own, never parsed by a shell.
    QFuture<std::optional<QString>> verdict = QtConcurrent::run(
        &openerWaits(), [opener = openerPath_, applicationPath] { return runOpener(opener, applicationPath); });
    co_return co_await verdict;
}

} // namespace tarnova

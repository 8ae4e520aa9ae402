/*
 * Finds, reaps and kills processes through Linux's own means: prctl, waitpid, kill and /proc. Once
 * this process is the subreaper, a descendant that loses its parent becomes its child, which
 * processIsGone() can reap and childrenNamed() can list.
 */
#include "ChildProcesses.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnova::test {

void adoptOrphanedDescendants()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

bool processIsGone(qint64 pid)
{
    if (pid <= 0)
        return true;
    // An ended child keeps its identifier until it is reaped, and kill() would still find it.
    // WNOHANG returns at once if it is still running.
    int status = 0;
    ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    // Only ESRCH means gone; EPERM would mean that the process exists but may not be signalled.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

qint64 readProcessIdentifier(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readAll().trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

QList<qint64> childrenNamed(const QByteArray& name)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Skips the parenthesis and the blank: "12 (a b) S 7" leaves "S" as field 0 and the parent
        // 7 as field 1.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // A child that has ended and waits to be reaped does not count.
        if (line.mid(open + 1, close - open - 1) == name && fields.value(0) != "Z"
            && fields.value(1).toLongLong() == ::getpid())
            children.append(pid);
    }
    return children;
}

ProcessSweeper::~ProcessSweeper()
{
    for (const QString& path : files_)
        pids_.append(readProcessIdentifier(path));
    for (qint64 pid : pids_) {
        // kill() takes 0 and negative numbers as process groups, so an unreadable file's 0 must
        // never reach it.
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
            continue;
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

void ProcessSweeper::add(qint64 pid)
{
    pids_.append(pid);
}

void ProcessSweeper::addFromFile(const QString& path)
{
    files_.append(path);
}

} // namespace tarnova::test

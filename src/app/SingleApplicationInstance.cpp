#include "SingleApplicationInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {
namespace {

// A real folder (not a link to one) of this user's that nobody else may
// enter. With `closeIfOurs`, a folder of ours that others may enter is
// closed first.
bool isPrivateFolder(const QString& path, bool closeIfOurs)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    const UniqueFileDescriptor folder(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.isValid() || ::fstat(folder.get(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && closeIfOurs && ::fchmod(folder.get(), 0700) == 0)
        return true;
    return (info.st_mode & 077) == 0;
}

} // namespace

std::optional<QString> SingleApplicationInstance::privateFolder(const QString& runtimeFolder, const QString& fallbackRoot)
{
    if (!runtimeFolder.isEmpty() && isPrivateFolder(runtimeFolder, false))
        return QDir::cleanPath(runtimeFolder);
    if (fallbackRoot.isEmpty() || !QDir::isAbsolutePath(fallbackRoot))
        return std::nullopt;
    const QString folder = QDir::cleanPath(fallbackRoot + QStringLiteral("/Tarnova"));
    QDir().mkpath(fallbackRoot);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!isPrivateFolder(folder, true))
        return std::nullopt;
    return folder;
}

std::optional<QString> SingleApplicationInstance::systemFolder()
{
    return privateFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                         QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

SingleApplicationInstance::SingleApplicationInstance(const std::optional<QString>& folder, QObject* parent)
    : QObject(parent)
{
    if (!folder) {
        problem_ = QStringLiteral("no folder private to this user for the single-instance lock");
        return;
    }
    socketPath_ = *folder + u'/' + socketFileName;
    const QByteArray lockPath = QFile::encodeName(*folder + u'/' + lockFileName);
    lock_.reset(::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock_.isValid()) {
        problem_ = QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The kernel lets the lock go with the process, so a crashed copy leaves none behind.
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            role_ = Role::secondary;
        } else {
            problem_ = QStringLiteral("cannot lock %1: %2").arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(errno)));
        }
        lock_.reset();
        return;
    }
    role_ = Role::primary;
    listen();
}

SingleApplicationInstance::~SingleApplicationInstance()
{
    // Closing removes the socket; the lock goes with the descriptor.
    if (server_)
        server_->close();
}

void SingleApplicationInstance::listen()
{
    const QByteArray path = QFile::encodeName(socketPath_);
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0) {
        // Whoever listened there held the lock, which is ours now: a copy that crashed left it.
        if (!S_ISSOCK(info.st_mode)) {
            problem_ = QStringLiteral("%1 is in the way of the single-instance socket").arg(socketPath_);
            return;
        }
        ::unlink(path.constData());
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        problem_ = QStringLiteral("cannot listen at %1: %2").arg(socketPath_, server_->errorString());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            serve(socket);
    });
}

void SingleApplicationInstance::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        while (socket->canReadLine()) {
            if (socket->readLine() != activateRequest)
                continue;
            Q_EMIT activationRequested();
            socket->write(activateAnswer);
        }
    });
}

bool SingleApplicationInstance::bringRunningCopyForward(int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    QLocalSocket socket;
    // The running copy takes the lock just before it listens; a start that
    // comes in between waits for it.
    for (;;) {
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired()) {
            problem_ = QStringLiteral("the running copy does not answer at %1: %2").arg(socketPath_, socket.errorString());
            return false;
        }
        socket.abort();
        QThread::msleep(50);
    }
    socket.write(activateRequest);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            problem_ = QStringLiteral("the running copy did not answer at %1").arg(socketPath_);
            return false;
        }
    }
    return socket.readLine() == activateAnswer;
}

} // namespace tarnova

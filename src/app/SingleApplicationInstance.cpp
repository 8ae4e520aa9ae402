#include "SingleApplicationInstance.h"

#include "support/ChildOutputHandOff.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPromise>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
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
    : QObject(parent), earlierRunsEnded_(QtFuture::makeReadyFuture())
{
    if (!folder) {
        problem_ = QStringLiteral("no folder private to this user for the single-instance lock");
        return;
    }
    folder_ = *folder;
    socketPath_ = *folder + u'/' + socketFileName;
    socketAddress_ = socketPath_;
    if (size_t(QFile::encodeName(socketPath_).size()) >= sizeof(sockaddr_un::sun_path)) {
        // A socket address holds a path of about a hundred bytes, which a
        // long home folder passes. Through a descriptor of the folder the same
        // socket has a short name, valid in a process that holds one: both
        // the running copy and a later start open their own.
        folderDescriptor_.reset(::open(QFile::encodeName(*folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folderDescriptor_.isValid())
            socketAddress_ = QStringLiteral("/proc/self/fd/%1/%2").arg(folderDescriptor_.get()).arg(socketFileName);
    }
    const QByteArray lockPath = QFile::encodeName(*folder + u'/' + lockFileName);
    lock_.reset(::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock_.isValid()) {
        problem_ = QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The kernel lets the lock go with the process, so a crashed copy leaves none behind.
    if (tryLock()) {
        becomePrimary();
    } else if (errno == EWOULDBLOCK) {
        // Kept open to try again should the running copy go away.
        role_ = Role::secondary;
    } else {
        problem_ = QStringLiteral("cannot lock %1: %2").arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(errno)));
        lock_.reset();
    }
}

SingleApplicationInstance::~SingleApplicationInstance()
{
    // Closing removes the socket; the lock goes with the descriptor.
    if (server_)
        server_->close();
    if (runsLock_.isValid())
        unregisterHeldDescriptor(runsLock_.get());
}

bool SingleApplicationInstance::tryLock()
{
    return ::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0;
}

void SingleApplicationInstance::becomePrimary()
{
    role_ = Role::primary;
    problem_.clear();
    // Whatever an earlier holder recorded is not about this copy (should
    // this fail, the record is ignored all the same once its writer is gone).
    [[maybe_unused]] const int cleared = ::ftruncate(lock_.get(), 0);
    holdRunsLock();
    listen();
    if (problem_.isEmpty())
        return;
    // A later start reads this instead of waiting for an answer that cannot come.
    const QByteArray record = QByteArray::number(::getpid()) + ' ' + problem_.toUtf8().replace('\n', ' ') + '\n';
    [[maybe_unused]] const ssize_t written = ::pwrite(lock_.get(), record.constData(), size_t(record.size()), 0);
}

void SingleApplicationInstance::holdRunsLock()
{
    runsLock_.reset(::open(QFile::encodeName(folder_ + u'/' + runsLockFileName).constData(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!runsLock_.isValid())
        return;
    // The helper that takes over this copy's runs at quit holds the lock on
    // for as long as they go on.
    registerHeldDescriptor(runsLock_.get());
    if (::flock(runsLock_.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return;
    // An earlier copy's runs go on. The lock is waited for on a thread of its
    // own, never joined: should this copy end first, the wait ends with it.
    // Taken through a copy of the descriptor, it belongs to the one above.
    UniqueFileDescriptor waiting(::fcntl(runsLock_.get(), F_DUPFD_CLOEXEC, 0));
    if (!waiting.isValid())
        return;
    auto ended = std::make_shared<QPromise<void>>();
    ended->start();
    try {
        std::thread([ended, fd = waiting.get()] {
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            ::close(fd);
            ended->finish();
        }).detach();
    } catch (const std::system_error&) {
        return;
    }
    // The thread closes it.
    waiting.release();
    earlierRunsEnded_ = ended->future();
}

QString SingleApplicationInstance::recordedProblem() const
{
    char buffer[1024];
    const ssize_t count = ::pread(lock_.get(), buffer, sizeof buffer, 0);
    if (count <= 0)
        return QString();
    const QByteArray record = QByteArray(buffer, count).trimmed();
    const qsizetype space = record.indexOf(' ');
    bool isNumber = false;
    const qint64 writer = record.left(space).toLongLong(&isNumber);
    if (space < 0 || !isNumber || writer <= 0)
        return QString();
    // A record of a copy that has ended (a crash) says nothing about this one.
    if (::kill(pid_t(writer), 0) != 0 && errno != EPERM)
        return QString();
    return QString::fromUtf8(record.mid(space + 1));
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
    if (!server_->listen(socketAddress_)) {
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

SingleApplicationInstance::Handover SingleApplicationInstance::bringRunningCopyForward(int timeoutMilliseconds)
{
    if (role_ != Role::secondary)
        return Handover::failed;
    const QDeadlineTimer deadline(timeoutMilliseconds);
    for (;;) {
        if (const QString recorded = recordedProblem(); !recorded.isEmpty()) {
            problem_ = QStringLiteral("it cannot be reached: %1").arg(recorded);
            return Handover::failed;
        }
        QLocalSocket socket;
        socket.connectToServer(socketAddress_);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(activateRequest);
            while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
                socket.waitForReadyRead(int(deadline.remainingTime()));
            if (socket.canReadLine()) {
                if (socket.readLine() == activateAnswer)
                    return Handover::broughtForward;
                problem_ = QStringLiteral("the running copy gave an answer it should not at %1").arg(socketPath_);
                return Handover::failed;
            }
            if (deadline.hasExpired()) {
                problem_ = QStringLiteral("the running copy did not answer at %1").arg(socketPath_);
                return Handover::failed;
            }
            // Closed without an answer: the running copy is going away.
        }
        // Nobody listens: the running copy has gone, or is going, or has not
        // begun to listen yet. Once gone it has freed the lock.
        if (tryLock()) {
            becomePrimary();
            return Handover::tookOver;
        }
        if (deadline.hasExpired()) {
            problem_ = QStringLiteral("the running copy does not answer at %1: %2").arg(socketPath_, socket.errorString());
            return Handover::failed;
        }
        QThread::msleep(50);
    }
}

} // namespace tarnova

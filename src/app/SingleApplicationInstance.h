#pragma once

#include "support/UniqueFileDescriptor.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace tarnova {

// One running copy of the application per user, as a desktop gives an
// application elsewhere: two copies would each hold their own global turn,
// so their `brew` runs could overlap. The first start holds a lock in a
// folder private to the user and listens on a local socket beside it; a
// later start asks it over that socket to bring its main window forward,
// then ends. A second lock there stays held while runs that a copy left
// under way as it quit go on (ChildOutputHandOff.h), so that a copy started
// meanwhile waits for them before it runs `brew` itself.
class SingleApplicationInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        // This process is the running copy.
        primary,
        // Another process is; ask it to come forward and end.
        secondary,
        // No private folder or no lock: this process runs without the guard.
        unguarded,
    };

    // How a later start's request to the running copy ended.
    enum class Handover {
        // It answered, and brings its main window forward.
        broughtForward,
        // It went away meanwhile: this process is the running copy now.
        tookOver,
        // It did not answer in time, or cannot be reached at all (problem() says why).
        failed,
    };

    static inline const QString lockFileName = QStringLiteral("tarnova.lock");
    static inline const QString runsLockFileName = QStringLiteral("tarnova-runs.lock");
    static inline const QString socketFileName = QStringLiteral("tarnova.socket");
    static inline const QByteArray activateRequest = QByteArrayLiteral("activate\n");
    static inline const QByteArray activateAnswer = QByteArrayLiteral("ok\n");

    // The folder for the locks and the socket: `runtimeFolder` when it is a
    // real folder of this user's that nobody else may enter; else the folder
    // "Tarnova" under `fallbackRoot`, made (mode 0700) or closed to others
    // when it is ours; none when neither is private.
    static std::optional<QString> privateFolder(const QString& runtimeFolder, const QString& fallbackRoot);
    // The same for this session: $XDG_RUNTIME_DIR, else the user's caches.
    static std::optional<QString> systemFolder();

    // Claims the running copy in `folder` at once.
    explicit SingleApplicationInstance(const std::optional<QString>& folder, QObject* parent = nullptr);
    ~SingleApplicationInstance() override;

    Role role() const { return role_; }
    // Why the guard is off or the running copy cannot be reached; empty when it works.
    QString problem() const { return problem_; }
    QString socketPath() const { return socketPath_; }

    // For a second copy: asks the running one to bring its main window
    // forward, waiting at most `timeoutMilliseconds` for its answer. A copy
    // that goes away meanwhile (it quits) leaves the lock free, and this one
    // takes it. Blocks: it runs before this copy has an event loop.
    Handover bringRunningCopyForward(int timeoutMilliseconds = 20000);

    // For the running copy: finished once the runs that an earlier copy left
    // under way as it quit have ended (at once when there are none).
    QFuture<void> earlierRunsEnded() const { return earlierRunsEnded_; }

Q_SIGNALS:
    // A later start asked this copy to come forward.
    void activationRequested();

private:
    bool tryLock();
    void becomePrimary();
    void listen();
    void serve(QLocalSocket* socket);
    void holdRunsLock();
    // What the running copy recorded in the lock file about why it cannot be
    // reached; empty while nothing is recorded.
    QString recordedProblem() const;

    Role role_ = Role::unguarded;
    QString problem_;
    QString folder_;
    QString socketPath_;
    // The address the socket is reached at: its path, or one through the
    // folder's descriptor when the path is too long for a socket address.
    QString socketAddress_;
    UniqueFileDescriptor folderDescriptor_;
    UniqueFileDescriptor lock_;
    UniqueFileDescriptor runsLock_;
    QFuture<void> earlierRunsEnded_;
    QLocalServer* server_ = nullptr;
};

} // namespace tarnova

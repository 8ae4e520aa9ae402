#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <utility>

class QLocalServer;
class QLocalSocket;

namespace tarnova {

class TarnovaScenes;

// A read-only window onto the running program for the tests that start it
// as a user would: over a local socket named by the environment variable
// "TARNOVA_UI_PROBE" it answers one request per line, each with one line of
// JSON. It reads and never changes anything:
//   "windows"             every window: identifier, title, visible, active,
//                         size, and the window system's handle (0 before it
//                         has one), so that a driver can point into it;
//   "texts <identifier>"  the texts that show in that window's visible area;
//   "grab <identifier>"   that window's picture as base64-encoded PNG;
//   "locate <identifier> <name>"  where the first shown item whose object
//                         name or text is <name> lies in that window, in
//                         window coordinates, so that a driver can point at it;
//   "focus <identifier>"  the item that holds that window's keyboard focus:
//                         its object name, where it lies (as "locate"
//                         gives it), its type, and the name and role
//                         a screen reader reads for it (empty fields when
//                         nothing holds the focus).
// Without the variable no socket is opened, and a path where something
// already is is refused: the probe never replaces or removes a file it did
// not make.
class UiProbe : public QObject {
    Q_OBJECT
public:
    static inline const char* environmentVariable = "TARNOVA_UI_PROBE";

    // Listens at the path the environment names; returns none without one.
    static UiProbe* startFromEnvironment(TarnovaScenes& scenes, QObject* parent = nullptr);
    UiProbe(TarnovaScenes& scenes, const QString& socketPath, QObject* parent = nullptr);
    ~UiProbe() override;

    bool isListening() const;
    // Why it does not listen; empty when it does.
    QString problem() const { return problem_; }
    // The answer to one request line.
    QJsonObject answer(const QString& request) const;

private:
    void serve(QLocalSocket* socket);

    TarnovaScenes& scenes_;
    QLocalServer* server_ = nullptr;
    QString problem_;
    QString socketPath_;
    // The socket's file as it was made.
    std::optional<std::pair<dev_t, ino_t>> socket_;
};

} // namespace tarnova

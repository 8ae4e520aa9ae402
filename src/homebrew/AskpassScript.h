#pragma once

#include "support/Error.h"
#include "support/HomebrewFailure.h"

#include <QString>
#include <QCoroTask>

#include <optional>
#include <variant>

namespace tarnova {

// Why an askpass script could not be prepared.
class AskpassScriptError final : public Error {
public:
    struct FileSystem {
        AskpassFailureStage stage = AskpassFailureStage::unknown;
        HomebrewFailureKind failureKind = HomebrewFailureKind::askpassUnavailable;
        bool operator==(const FileSystem&) const = default;
    };
    struct ExecutableUnavailable {
        bool operator==(const ExecutableUnavailable&) const = default;
    };
    using Case = std::variant<FileSystem, ExecutableUnavailable>;

    explicit AskpassScriptError(Case value) : value_(value) {}
    static AskpassScriptError fileSystem(AskpassFailureStage stage, HomebrewFailureKind failureKind)
    {
        return AskpassScriptError(FileSystem{stage, failureKind});
    }
    static AskpassScriptError executableUnavailable() { return AskpassScriptError(ExecutableUnavailable{}); }

    const Case& value() const { return value_; }
    bool operator==(const AskpassScriptError& other) const { return value_ == other.value_; }

    QString typeName() const override { return QStringLiteral("AskpassScriptError"); }
    QString domain() const override { return QStringLiteral("Tarnova.AskpassScriptError"); }
    qint64 code() const override { return static_cast<qint64>(value_.index()); }
    std::unique_ptr<Error> clone() const override { return std::make_unique<AskpassScriptError>(*this); }

private:
    Case value_;
};

// Where askpass scripts may live. Each root gets a child folder "Tarnova"
// that only this user may enter; the first root that gives one is used. A
// shared temporary folder is never used: the script is how the
// administrator password reaches `sudo`.
struct AskpassScriptLocations {
    // The user's application-support folder.
    QString applicationSupportFolder;
    // The user's private runtime folder ($XDG_RUNTIME_DIR); used only when it
    // is owned by this user and closed to everyone else.
    QString runtimeFolder;

    static AskpassScriptLocations system();
};

// storageFull for an out-of-space error number, askpassUnavailable otherwise.
HomebrewFailureKind askpassFailureKind(int errnoValue);

// The token without every character that is not a letter, a number or one
// of "-", "_", "+", "@", ".".
QString sanitizedAskpassToken(const QString& token);

// The file the prompt leaves when the user cancels: the script path + ".cancelled".
QString askpassCancelMarkerPath(const QString& scriptPath);

// The two lines of the script, every word single-quoted for the shell.
QString askpassScriptText(const QString& executablePath, const QString& sanitizedToken, const QString& markerPath);

// Writes a fresh script that runs `executablePath` in askpass mode for the
// token; returns its path. With `directory` the script goes straight into
// that folder (which must be private to this user as well). Runs off the GUI
// thread; throws AskpassScriptError.
QCoro::Task<QString> writeAskpassScript(QString token, std::optional<QString> directory,
                                        std::optional<QString> executablePath,
                                        AskpassScriptLocations locations = AskpassScriptLocations::system());

// Deletes the script and its marker; never fails.
QCoro::Task<> removeAskpassScript(QString scriptPath);

// What a failure to prepare the script means for the operation.
LocalHomebrewError askpassUnavailableError(const std::exception& error);

} // namespace tarnova

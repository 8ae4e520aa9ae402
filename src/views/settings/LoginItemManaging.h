#pragma once

#include "support/ApplicationIdentity.h"
#include "support/Error.h"

#include <QString>

namespace tarnova {

// Whether the program starts when the user logs in.
class LoginItemManaging {
public:
    virtual ~LoginItemManaging() = default;
    virtual bool isEnabled() const = 0;
    // Throws an Error when the change cannot be made.
    virtual void setEnabled(bool enabled) = 0;
};

// A login-item change that could not be made.
class LoginItemError final : public Error {
public:
    enum Code : qint64 {
        // The executable to start is not an absolute path.
        invalidExecutable = 1,
        // A file of the entry's name that this program did not write is in the way.
        foreignEntry = 2,
        writeFailed = 3,
        removeFailed = 4,
    };

    explicit LoginItemError(Code code) : code_(code) {}

    QString typeName() const override { return QStringLiteral("LoginItemError"); }
    QString domain() const override { return QStringLiteral("Tarnova.LoginItemError"); }
    qint64 code() const override { return code_; }
    // A sentence that names no path, since the error may be reported.
    QString errorDescription() const override;
    std::unique_ptr<Error> clone() const override { return std::make_unique<LoginItemError>(*this); }

private:
    Code code_;
};

// The folder of the user's autostart entries: "autostart" in XDG_CONFIG_HOME
// when that is an absolute path, else in "~/.config".
QString xdgAutostartDirectory(const QString& xdgConfigHome, const QString& homeDirectory);
// The same for this process's environment and the user's home folder.
QString defaultAutostartDirectory();

// One argument of a desktop entry's "Exec" key, quoted and escaped so that
// a launcher reads back exactly the given text.
QString desktopEntryExecArgument(const QString& argument);

// Launch at login through an XDG autostart entry: a desktop file in the
// user's autostart folder that starts this program. The entry carries a key
// of ours, so only a file this program wrote is ever replaced or removed.
// An entry that the desktop has switched off ("Hidden=true", or GNOME's
// "X-GNOME-Autostart-enabled=false") counts as off. An entry of ours under
// the file name earlier versions used is moved to the current one first, so
// that launch at login stays on across the rename.
class SystemLoginItemManager final : public LoginItemManaging {
public:
    // The key that marks an entry as this program's.
    static inline const QString ownerKey = QStringLiteral("X-Tarnova-Autostart");
    static inline const QString defaultEntryFileName = applicationId() + QStringLiteral(".desktop");
    static inline const QString earlierEntryFileName = QStringLiteral("tarnova.desktop");

    // executablePath: what the entry starts (absolute); by default this
    // process's own executable.
    explicit SystemLoginItemManager(QString executablePath = {}, QString autostartDirectory = defaultAutostartDirectory(),
                                    QString entryFileName = defaultEntryFileName);

    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    QString entryPath() const;
    // The desktop file that starts the executable.
    QString entryContents() const;

private:
    // Moves an entry of ours from the earlier file name to the current one;
    // when an entry of ours already has the current name, the earlier one
    // is a duplicate and goes. A foreign file of either name stays as it is.
    void adoptEarlierEntry() const;

    QString executablePath_;
    QString autostartDirectory_;
    QString entryFileName_;
};

} // namespace tarnova

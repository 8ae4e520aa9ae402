#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnova {

// Opens an installed application.
class ApplicationLaunching {
public:
    virtual ~ApplicationLaunching() = default;
    // Hands the application at the path to whatever opens it and completes
    // once that has taken it or given up: none when it was taken, otherwise
    // why it could not be opened, in words for the user. Never throws.
    virtual QCoro::Task<std::optional<QString>> openApplication(QString applicationPath) = 0;
};

// Hands the application to the desktop's opener, in a session of its own so
// that it outlives this program, and waits for the opener's verdict off the
// GUI thread.
class WorkspaceApplicationLauncher final : public ApplicationLaunching {
public:
    explicit WorkspaceApplicationLauncher(QString openerPath = QStringLiteral("xdg-open"));
    QCoro::Task<std::optional<QString>> openApplication(QString applicationPath) override;

private:
    QString openerPath_;
};

} // namespace tarnova

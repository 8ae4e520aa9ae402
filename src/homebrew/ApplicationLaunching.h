#pragma once

#include <QString>
#include <QStringList>

namespace tarnova {

// Opens an installed application.
class ApplicationLaunching {
public:
    virtual ~ApplicationLaunching() = default;
    // Starts opening the application at the path and returns at once; a
    // launch that fails later is not observed.
    virtual void openApplication(const QString& applicationPath) = 0;
};

// Hands the application to the desktop's opener, detached, from a worker
// thread so that the GUI thread never waits for the start.
class WorkspaceApplicationLauncher final : public ApplicationLaunching {
public:
    explicit WorkspaceApplicationLauncher(QString openerPath = QStringLiteral("xdg-open"));
    void openApplication(const QString& applicationPath) override;

private:
    QString openerPath_;
};

} // namespace tarnova

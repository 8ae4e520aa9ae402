#include "ApplicationLaunching.h"

#include <QProcess>
#include <QtConcurrent>

namespace tarnova {

WorkspaceApplicationLauncher::WorkspaceApplicationLauncher(QString openerPath) : openerPath_(std::move(openerPath))
{
}

void WorkspaceApplicationLauncher::openApplication(const QString& applicationPath)
{
    // The path is one argument of its own, never parsed by a shell.
    (void)QtConcurrent::run([opener = openerPath_, applicationPath] {
        QProcess::startDetached(opener, {applicationPath});
    });
}

} // namespace tarnova

/*
 * Starts a dbus-daemon with a configuration written to a temporary folder and reads the bus's
 * address from its output. The constructor returns at the first step that fails, with error_ set
 * and address_ still empty, so callers check error() before they use address(). The destructor
 * ends the daemon before the members go; folder_ is declared first and so is removed last, after
 * the process that keeps its socket there.
 */
#include "PrivateSessionBus.h"

#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace tarnova::test {

namespace {

// In milliseconds, and for each wait by itself, so a slow start may take longer in all.
constexpr int startTimeout = 30000;

// A session bus as the desktop's own is configured, less the folders of
// services to start on demand.
QByteArray configuration(const QString& socketFolder)
{
    // With "unix:dir=" the daemon picks the socket's name in the folder itself, which is why its
    // address has to be read back. The path is escaped because it stands inside XML.
    return QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:dir=")
        + socketFolder.toHtmlEscaped().toUtf8()
        + QByteArrayLiteral("</listen>\n"
                            "  <auth>EXTERNAL</auth>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n"
                            "  </policy>\n"
                            "</busconfig>\n");
}

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    const QString configurationFile = folder_.filePath(QStringLiteral("session.conf"));
    QFile file(configurationFile);
    const QByteArray contents = configuration(folder_.path());
    if (!folder_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        error_ = QStringLiteral("the bus's configuration could not be written");
        return;
    }
    // Flushes what is still buffered, so that the daemon finds the whole configuration.
    file.close();
    daemon_.setProgram(daemon);
    // With --nofork the daemon stays the very process that QProcess started, so terminate() and
    // the signal set below reach it.
    daemon_.setArguments({QStringLiteral("--nofork"), QStringLiteral("--nopidfile"), QStringLiteral("--nosyslog"),
                          QStringLiteral("--print-address"), QStringLiteral("--config-file=") + configurationFile});
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    // A test killed at its time limit takes its bus with it.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start();
    if (!daemon_.waitForStarted(startTimeout)) {
        error_ = QStringLiteral("dbus-daemon did not start");
        return;
    }
    // Output may arrive in pieces, so this goes on until a whole line is there.
    while (!daemon_.canReadLine()) {
        if (!daemon_.waitForReadyRead(startTimeout)) {
            error_ = QStringLiteral("dbus-daemon named no address");
            return;
        }
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Does nothing when the daemon was never started, and the wait then returns at once.
    daemon_.terminate();
    daemon_.waitForFinished(startTimeout);
}

} // namespace tarnova::test

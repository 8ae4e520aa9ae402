// Askpass mode as a user meets it: `sudo` runs the askpass script, which
// starts the built program; its window shows in a real X server, and the
// keys reach it through the X server the way a keyboard's do.

#include "homebrew/AskpassScript.h"

#include "FileTree.h"
#include "TaskWaiting.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <xcb/xcb.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

const QString windowTitle = QStringLiteral("Tarnova needs administrator access");
constexpr int commandTimeout = 30000;

struct Outcome {
    QByteArray standardOutput;
    QByteArray standardError;
    int exitCode = -1;
    bool exitedNormally = false;
};

// Asks the window to close the way a window manager does when the user
// clicks its close button.
bool requestClose(const QByteArray& display, xcb_window_t window)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Waiting for the server's answer makes sure that it handled the request
    // before the connection goes: a busy server may drop what was only flushed.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char*>(&event)));
    const bool sent = error == nullptr;
    free(error);
    xcb_disconnect(connection);
    return sent;
}

} // namespace

class tst_AskpassWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void returnHandsThePasswordToSudo();
    void cancelLeavesTheMarker_data();
    void cancelLeavesTheMarker();
    void noDisplayFailsQuietly();

private:
    // Starts the askpass script the way sudo does and waits for its window
    // to show and hold the focus; returns what went wrong, if anything.
    QString startPrompt(const QString& token, QProcess& process, QString& windowId);
    void startScript(const QString& token, QProcess& process, const QByteArray& display);
    // Makes sure the window holds the keyboard focus before keys are sent.
    bool focus(const QString& windowId);
    std::optional<QByteArray> xdotool(const QStringList& arguments, int timeout = commandTimeout);
    QProcessEnvironment xdotoolEnvironment() const;
    // The prompt's window, once it shows; nothing when the prompt ended first.
    std::optional<QString> waitForWindow(QProcess& prompt);
    Outcome finish(QProcess& process);
    void verifyNothingStored();

    QProcess server_;
    QByteArray display_;
    QString xdotool_;
    QTemporaryDir root_;
    QString scriptFolder_;
    QString home_;
    QString script_;
};

void tst_AskpassWindow::initTestCase()
{
    // CI installs both; a missing one is a broken machine, not a reason to skip.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QVERIFY2(!xvfb.isEmpty(), "Xvfb is not installed (scripts/install-deps.sh installs it)");
    QVERIFY2(!xdotool_.isEmpty(), "xdotool is not installed (scripts/install-deps.sh installs it)");
    QVERIFY2(QFileInfo(QStringLiteral(TARNOVA_EXECUTABLE)).isExecutable(), TARNOVA_EXECUTABLE);

    // The server picks a free display itself and names it once it accepts
    // clients, so parallel runs never meet.
    server_.setProgram(xvfb);
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start();
    QVERIFY2(server_.waitForStarted(commandTimeout), "Xvfb did not start");
    while (!server_.canReadLine())
        QVERIFY2(server_.waitForReadyRead(commandTimeout), "Xvfb named no display");
    display_ = ':' + server_.readLine().trimmed();

    QVERIFY(root_.isValid());
    scriptFolder_ = root_.filePath(QStringLiteral("scripts"));
    home_ = root_.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home_));
    QVERIFY(QDir().mkpath(root_.filePath(QStringLiteral("runtime"))));
    QVERIFY(QFile::setPermissions(root_.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void tst_AskpassWindow::cleanupTestCase()
{
    server_.terminate();
    server_.waitForFinished(commandTimeout);
}

QProcessEnvironment tst_AskpassWindow::xdotoolEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
    // xdotool reads the text to type in the locale's encoding.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

std::optional<QByteArray> tst_AskpassWindow::xdotool(const QStringList& arguments, int timeout)
{
    QProcess process;
    process.setProcessEnvironment(xdotoolEnvironment());
    process.start(xdotool_, arguments);
    if (!process.waitForFinished(timeout) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return process.readAllStandardOutput().trimmed();
}

void tst_AskpassWindow::startScript(const QString& token, QProcess& process, const QByteArray& display)
{
    script_ = waitForTask(writeAskpassScript(token, scriptFolder_, QStringLiteral(TARNOVA_EXECUTABLE)));

    // The user's own folders point into the test's tree, so that anything
    // the prompt stored would show there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("HOME"), home_);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_ + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_ + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home_ + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_.filePath(QStringLiteral("runtime")));
    process.setProcessEnvironment(environment);
    process.start(script_, {});
}

QString tst_AskpassWindow::startPrompt(const QString& token, QProcess& process, QString& windowId)
{
    startScript(token, process, display_);
    if (!process.waitForStarted(commandTimeout))
        return QStringLiteral("the script did not start");

    const std::optional<QString> window = waitForWindow(process);
    if (!window)
        return process.state() == QProcess::NotRunning ? QStringLiteral("the prompt ended without a window")
                                                       : QStringLiteral("the window did not show");
    windowId = *window;
    return focus(windowId) ? QString() : QStringLiteral("the window did not take the focus");
}

std::optional<QString> tst_AskpassWindow::waitForWindow(QProcess& prompt)
{
    const QDeadlineTimer deadline(commandTimeout);
    while (!deadline.hasExpired() && prompt.state() != QProcess::NotRunning) {
        QProcess search;
        search.setProcessEnvironment(xdotoolEnvironment());
        search.start(xdotool_, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), u'^' + windowTitle + u'$'});
        QEventLoop loop;
        connect(&search, &QProcess::finished, &loop, &QEventLoop::quit);
        connect(&prompt, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        if (search.state() != QProcess::NotRunning && prompt.state() != QProcess::NotRunning)
            loop.exec();
        if (search.state() != QProcess::NotRunning) {
            search.kill();
            search.waitForFinished();
            continue;
        }
        const QByteArray found = search.readAllStandardOutput().trimmed();
        if (search.exitStatus() == QProcess::NormalExit && search.exitCode() == 0 && !found.isEmpty())
            return QString::fromLatin1(found.split('\n').first());
        // xdotool gives up when a window it looks at vanishes meanwhile, as
        // the windows of the previous prompt do while the server tears them
        // down: look again.
    }
    return std::nullopt;
}

bool tst_AskpassWindow::focus(const QString& windowId)
{
    // The prompt takes the focus itself once it is mapped; without a window
    // manager nobody else moves it, so asking again only settles a race.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (xdotool({QStringLiteral("getwindowfocus")}) == windowId.toLatin1())
            return true;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId}, 5000);
    }
    return false;
}

Outcome tst_AskpassWindow::finish(QProcess& process)
{
    Outcome outcome;
    if (!process.waitForFinished(commandTimeout)) {
        process.kill();
        process.waitForFinished();
    }
    outcome.standardOutput = process.readAllStandardOutput();
    outcome.standardError = process.readAllStandardError();
    outcome.exitCode = process.exitCode();
    outcome.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    return outcome;
}

void tst_AskpassWindow::verifyNothingStored()
{
    QCOMPARE(filesBelow(home_), QStringList());
    QCOMPARE(filesBelow(root_.filePath(QStringLiteral("runtime"))), QStringList());
}

void tst_AskpassWindow::returnHandsThePasswordToSudo()
{
    // A token that Qt would read as an option of its own.
    QProcess process;
    QString window;
    const QString started = startPrompt(QStringLiteral("-platform"), process, window);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString password = QStringLiteral("Zürich horse-Battery 9!");

    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), password}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));

    const Outcome outcome = finish(process);
    QVERIFY(outcome.exitedNormally);
    QCOMPARE(outcome.standardOutput, password.toUtf8() + '\n');
    QCOMPARE(outcome.standardError, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(!QFileInfo::exists(askpassCancelMarkerPath(script_)));
    verifyNothingStored();
}

void tst_AskpassWindow::cancelLeavesTheMarker_data()
{
    QTest::addColumn<bool>("closeWindow");

    QTest::newRow("Escape") << false;
    QTest::newRow("closing the window") << true;
}

void tst_AskpassWindow::cancelLeavesTheMarker()
{
    QFETCH(bool, closeWindow);

    QProcess process;
    QString window;
    const QString started = startPrompt(QStringLiteral("keka"), process, window);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("typed")}));
    if (closeWindow)
        QVERIFY(requestClose(display_, window.toUInt()));
    else
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));

    const Outcome outcome = finish(process);
    QVERIFY(outcome.exitedNormally);
    QCOMPARE(outcome.standardOutput, QByteArray());
    QCOMPARE(outcome.standardError, QByteArray());
    QCOMPARE(outcome.exitCode, 1);
    const QString marker = askpassCancelMarkerPath(script_);
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(marker).constData(), &info), 0);
    QCOMPARE(info.st_mode, mode_t(S_IFREG | 0600));
    QCOMPARE(info.st_size, off_t(0));
    verifyNothingStored();
}

void tst_AskpassWindow::noDisplayFailsQuietly()
{
    // sudo then reports a failed askpass; the missing marker tells the step
    // that the user declined nothing.
    QProcess process;
    startScript(QStringLiteral("keka"), process, QByteArray());

    const Outcome outcome = finish(process);
    QVERIFY(outcome.exitedNormally);
    QCOMPARE(outcome.standardOutput, QByteArray());
    QCOMPARE(outcome.standardError, QByteArray());
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY(!QFileInfo::exists(askpassCancelMarkerPath(script_)));
    verifyNothingStored();
}

QTEST_GUILESS_MAIN(tst_AskpassWindow)
#include "tst_AskpassWindow.moc"

/*
 * Runs the program in a prepared environment and talks to it from outside: over a local socket for
 * what it shows, through xdotool for the pointer and the focus. The constructor makes the folders
 * and the environment, which every run of the object then shares, so settings stored by runToEnd()
 * are there for the later start(). The questions (texts, windows, picture, locate) go through
 * ask() as one line out and one line of JSON back, and click() builds on locate() and windows().
 * Starting and clicking report failure as text, the process ends as a status.
 */
#include "ProgramUnderTest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tarnova::test {

namespace {

constexpr int commandTimeout = Xdotool::commandTimeout;

// Waits for the process to end, and kills it when it does not in time; its
// exit status, or ProgramUnderTest::endedAbnormally.
int endOf(QProcess& process, int timeout)
{
    // waitForFinished() also answers false for a process that is not running, such as one that
    // failed to start; that counts as an abnormal end here.
    if (process.waitForFinished(timeout))
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : ProgramUnderTest::endedAbnormally;
    process.kill();
    // Collects the killed process, so that it is gone before the caller goes on.
    process.waitForFinished();
    return ProgramUnderTest::endedAbnormally;
}

// A status other than the one the test expects goes to the test log with
// what the program wrote to its standard error, which is peeked rather than
// read: the test may still look for its own lines there.
void logUnexpectedEnd(QProcess& process, int status, int expected)
{
    if (status == expected)
        return;
    // peek() and bytesAvailable() work on the current read channel, so it is switched to standard
    // error and then put back for the test's own reads.
    const QProcess::ProcessChannel channel = process.readChannel();
    process.setReadChannel(QProcess::StandardError);
    const QByteArray standardError = process.peek(process.bytesAvailable());
    process.setReadChannel(channel);
    qWarning().noquote() << QStringLiteral("The program ended with status %1 where %2 was expected; its standard error:\n")
                                    .arg(status)
                                    .arg(expected)
                                + QString::fromLocal8Bit(standardError);
}

} // namespace

// Keeps a reference to the harness, which must therefore outlive this object.
ProgramUnderTest::ProgramUnderTest(const ProgramHarness& harness, const QString& root)
    : harness_(harness), home_(root + QStringLiteral("/home")), runtime_(root + QStringLiteral("/runtime"))
{
    QDir().mkpath(home_);
    QDir().mkpath(runtime_);
    // The XDG rules want a runtime folder that its owner alone can access, and Qt checks for that.
    QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment_ = harness.environment(home_, runtime_);
    environment_.insert(QStringLiteral("TARNOVA_UI_PROBE"), root + QStringLiteral("/probe"));
    // Programs differ in which spelling they read, so both are set.
    for (const char* variable : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        environment_.insert(QString::fromLatin1(variable), harness.deadProxy());
    // The environment starts from the one the test runs in; an exception list inherited from there
    // would let the hosts it names go past the dead proxy.
    environment_.remove(QStringLiteral("no_proxy"));
    environment_.remove(QStringLiteral("NO_PROXY"));
}

ProgramUnderTest::~ProgramUnderTest()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

int ProgramUnderTest::runToEnd(const QStringList& arguments, int expected)
{
    // A process of its own, so process_ and its output stay untouched by such a run.
    QProcess command;
    command.setProcessEnvironment(environment_);
    command.start(harness_.executable(), arguments);
    const int status = endOf(command, commandTimeout);
    logUnexpectedEnd(command, status, expected);
    return status;
}

void ProgramUnderTest::start(const QStringList& arguments)
{
    // The environment is handed over at this point: changes made through environment() later reach
    // the next start, not the running program.
    process_.setProcessEnvironment(environment_);
    process_.start(harness_.executable(), arguments);
}

QString ProgramUnderTest::startAndFocusMainWindow()
{
    start();
    if (!process_.waitForStarted(commandTimeout))
        return QStringLiteral("the program did not start");
    // The pattern is a regular expression; the anchors keep out windows that merely have the name
    // somewhere in their title.
    const std::optional<QString> window = harness_.xdotool().waitForWindow(QStringLiteral("^Tarnova$"), process_);
    if (!window)
        return process_.state() == QProcess::NotRunning
                   ? QStringLiteral("the program ended without a window: ") + process_.readAllStandardError()
                   : QStringLiteral("the main window did not show");
    // Stored before the focus is tried, so mainWindow() is known even when that step fails.
    mainWindow_ = *window;
    return harness_.xdotool().focus(*window) ? QString() : QStringLiteral("the main window did not take the focus");
}

QString ProgramUnderTest::startWithSettings(const StoredSettings& settings)
{
    // Each value is stored by a run that has ended before the next begins, and the first failure
    // keeps the program from being started.
    for (const auto& [key, value] : settings)
        if (runToEnd({QStringLiteral("--set-default"), key, value}) != 0)
            return QStringLiteral("--set-default failed");
    return startAndFocusMainWindow();
}

QJsonObject ProgramUnderTest::ask(const QString& request)
{
    // The connection is made on the first request and then kept for those that follow.
    if (socket_.state() != QLocalSocket::ConnectedState) {
        // Wherever the environment has put it, as for a second copy on the same home.
        socket_.connectToServer(environment_.value(QStringLiteral("TARNOVA_UI_PROBE")));
        if (!socket_.waitForConnected(5000))
            return {};
    }
    // The newline ends the request, so `request` must not contain one itself.
    socket_.write(request.toUtf8() + '\n');
    // An answer can arrive in pieces; the time limit starts anew for each wait, not for the answer
    // as a whole.
    while (!socket_.canReadLine())
        if (!socket_.waitForReadyRead(commandTimeout))
            return {};
    return QJsonDocument::fromJson(socket_.readLine()).object();
}

QStringList ProgramUnderTest::texts(const QString& window)
{
    // Without an answer from the probe the list is empty, just as for a window without texts.
    QStringList texts;
    for (const QJsonValue& text : ask(QStringLiteral("texts ") + window).value(QStringLiteral("texts")).toArray())
        texts.append(text.toString());
    return texts;
}

QHash<QString, QJsonObject> ProgramUnderTest::windows()
{
    QHash<QString, QJsonObject> windows;
    for (const QJsonValue& window : ask(QStringLiteral("windows")).value(QStringLiteral("windows")).toArray())
        windows.insert(window[QStringLiteral("identifier")].toString(), window.toObject());
    return windows;
}

QImage ProgramUnderTest::picture(const QString& window)
{
    const QByteArray png = QByteArray::fromBase64(
        ask(QStringLiteral("grab ") + window).value(QStringLiteral("png")).toString().toLatin1());
    // A missing or undecodable picture gives a null image.
    return QImage::fromData(png, "PNG");
}

QRectF ProgramUnderTest::locate(const QString& window, const QString& name)
{
    // Both values go in with one arg() call, so a "%1" or "%2" inside them is not replaced in
    // turn. Without an answer the numbers fall back to 0, which makes the empty rectangle click()
    // tests for.
    const QJsonObject area = ask(QStringLiteral("locate %1 %2").arg(window, name));
    return QRectF(area.value(QStringLiteral("x")).toDouble(), area.value(QStringLiteral("y")).toDouble(),
                  area.value(QStringLiteral("width")).toDouble(), area.value(QStringLiteral("height")).toDouble());
}

QString ProgramUnderTest::click(const QString& window, const QString& name, int timeout)
{
    const Xdotool& xdotool = harness_.xdotool();
    QRectF area;
    qint64 handle = 0;
    // The pointer goes onto the control first, found afresh each time: a
    // window just shown may still change the X window that bears it.
    const auto pointerOnControl = [&] {
        // `area` and `handle` live outside the lambda, so after a timeout the last attempt still
        // shows which step failed.
        if (process_.state() == QProcess::NotRunning || (area = locate(window, name)).isEmpty())
            return false;
        // The X window by the handle the probe gives, as two windows may bear one title.
        handle = qint64(windows().value(window).value(QStringLiteral("handle")).toDouble());
        // The position is relative to that X window: an area at (10, 20) sized 100 by 30 gives the
        // point (60, 35).
        return handle != 0
            && xdotool.run({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(handle),
                            QString::number(int(area.center().x())), QString::number(int(area.center().y()))});
    };
    if (!QTest::qWaitFor(pointerOnControl, timeout)) {
        if (area.isEmpty())
            return QStringLiteral("'%1' does not show in the %2 window").arg(name, window);
        if (handle == 0)
            return QStringLiteral("the %1 window has no X window").arg(window);
        return QStringLiteral("the pointer did not reach '%1'").arg(name);
    }
    // The click lands where the pointer already rests; the second move has no --window and so
    // counts from the screen's corner, to (1599, 999) on a 1600 by 1000 screen.
    const QSize screen = ProgramHarness::screenSize;
    if (!xdotool.run({QStringLiteral("click"), QStringLiteral("1")})
        || !xdotool.run({QStringLiteral("mousemove"), QString::number(screen.width() - 1),
                         QString::number(screen.height() - 1)}))
        return QStringLiteral("the click on '%1' did not go out").arg(name);
    return {};
}

int ProgramUnderTest::finish(int expected, int timeout)
{
    // An end that came while the test waited for something else counts:
    // waitForFinished() then answers false.
    const int status = process_.state() == QProcess::NotRunning
        ? (process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : endedAbnormally)
        : endOf(process_, timeout);
    // Only peeks at the standard error, so the test can still read it afterwards.
    logUnexpectedEnd(process_, status, expected);
    return status;
}

} // namespace tarnova::test

#include "ProgramUnderTest.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace tarnova::test {

namespace {

constexpr int commandTimeout = Xdotool::commandTimeout;

// Waits for the process to end, and kills it when it does not in time; its
// exit status, or ProgramUnderTest::endedAbnormally.
int endOf(QProcess& process, int timeout)
{
    if (process.waitForFinished(timeout))
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : ProgramUnderTest::endedAbnormally;
    process.kill();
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

ProgramUnderTest::ProgramUnderTest(const QString& executable, const QByteArray& display, const QString& root)
    : executable_(executable), home_(root + QStringLiteral("/home")), runtime_(root + QStringLiteral("/runtime"))
{
    QDir().mkpath(home_);
    QDir().mkpath(runtime_);
    QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment_ = privateDesktopEnvironment(display, home_, runtime_);
    environment_.insert(QStringLiteral("TARNOVA_UI_PROBE"), root + QStringLiteral("/probe"));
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
    QProcess command;
    command.setProcessEnvironment(environment_);
    command.start(executable_, arguments);
    const int status = endOf(command, commandTimeout);
    logUnexpectedEnd(command, status, expected);
    return status;
}

void ProgramUnderTest::start(const QStringList& arguments)
{
    process_.setProcessEnvironment(environment_);
    process_.start(executable_, arguments);
}

QString ProgramUnderTest::startWithSettings(const QList<std::pair<QString, QString>>& settings,
                                           const Xdotool& xdotool, QString& windowId)
{
    for (const auto& [key, value] : settings)
        if (runToEnd({QStringLiteral("--set-default"), key, value}) != 0)
            return QStringLiteral("--set-default failed");
    return startAndFocusMainWindow(*this, xdotool, &windowId);
}

QJsonObject ProgramUnderTest::ask(const QString& request)
{
    if (socket_.state() != QLocalSocket::ConnectedState) {
        // Wherever the environment has put it, as for a second copy on the same home.
        socket_.connectToServer(environment_.value(QStringLiteral("TARNOVA_UI_PROBE")));
        if (!socket_.waitForConnected(5000))
            return {};
    }
    socket_.write(request.toUtf8() + '\n');
    while (!socket_.canReadLine())
        if (!socket_.waitForReadyRead(commandTimeout))
            return {};
    return QJsonDocument::fromJson(socket_.readLine()).object();
}

QStringList ProgramUnderTest::texts(const QString& window)
{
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
    return QImage::fromData(png, "PNG");
}

QRectF ProgramUnderTest::locate(const QString& window, const QString& name)
{
    const QJsonObject area = ask(QStringLiteral("locate %1 %2").arg(window, name));
    return QRectF(area.value(QStringLiteral("x")).toDouble(), area.value(QStringLiteral("y")).toDouble(),
                  area.value(QStringLiteral("width")).toDouble(), area.value(QStringLiteral("height")).toDouble());
}

int ProgramUnderTest::finish(int expected, int timeout)
{
    // An end that came while the test waited for something else counts:
    // waitForFinished() then answers false.
    const int status = process_.state() == QProcess::NotRunning
        ? (process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : endedAbnormally)
        : endOf(process_, timeout);
    logUnexpectedEnd(process_, status, expected);
    return status;
}

void serveFixtureCatalogue(LoopbackHttpServer& server)
{
    server.setRoute(QStringLiteral("/api/cask.json"), {200, readFixture(QStringLiteral("catalog_model/cask.json")), {}});
    const QByteArray month = readFixture(QStringLiteral("catalog_model/analytics-cask-install-30d.json"));
    server.setRoute(QStringLiteral("/api/analytics/cask-install/30d.json"), {200, month, {}});
    server.setRoute(QStringLiteral("/api/analytics/cask-install/90d.json"), {200, month, {}});
    server.setRoute(QStringLiteral("/api/analytics/cask-install/365d.json"),
                    {200, readFixture(QStringLiteral("catalog_model/analytics-cask-install-365d.json")), {}});
    // Newer category data than the built-in copy, naming a category of its own.
    server.setRoute(QStringLiteral("/metadata/categories.json"), {200, readFixture(QStringLiteral("app/categories.json")), {}});
    server.setRoute(QStringLiteral("/metadata/added_dates.json"),
                    {200, readFixture(QStringLiteral("catalog_model/added_dates.json")), {}});
}

QString startAndFocusMainWindow(ProgramUnderTest& program, const Xdotool& xdotool, QString* windowId)
{
    program.start();
    if (!program.process().waitForStarted(commandTimeout))
        return QStringLiteral("the program did not start");
    const std::optional<QString> window = xdotool.waitForWindow(QStringLiteral("^Tarnova$"), program.process());
    if (!window)
        return program.process().state() == QProcess::NotRunning
                   ? QStringLiteral("the program ended without a window: ") + program.process().readAllStandardError()
                   : QStringLiteral("the main window did not show");
    if (windowId)
        *windowId = *window;
    return xdotool.focus(*window) ? QString() : QStringLiteral("the main window did not take the focus");
}

} // namespace tarnova::test

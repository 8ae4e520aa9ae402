#include "ProgramUnderTest.h"

#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace tarnova::test {

namespace {
constexpr int commandTimeout = Xdotool::commandTimeout;
}

ProgramUnderTest::ProgramUnderTest(const QString& executable, const QByteArray& display, const QString& root)
    : executable_(executable), home_(root + QStringLiteral("/home")), runtime_(root + QStringLiteral("/runtime")),
      probe_(root + QStringLiteral("/probe"))
{
    QDir().mkpath(home_);
    QDir().mkpath(runtime_);
    QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment_ = privateDesktopEnvironment(display, home_, runtime_);
    environment_.insert(QStringLiteral("TARNOVA_UI_PROBE"), probe_);
}

ProgramUnderTest::~ProgramUnderTest()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

int ProgramUnderTest::runToEnd(const QStringList& arguments)
{
    QProcess command;
    command.setProcessEnvironment(environment_);
    command.start(executable_, arguments);
    if (!command.waitForFinished(commandTimeout))
        return -1;
    return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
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
    start();
    if (!process_.waitForStarted(commandTimeout))
        return QStringLiteral("the program did not start");
    const std::optional<QString> window = xdotool.waitForWindow(QStringLiteral("^Tarnova$"), process_);
    if (!window)
        return process_.state() == QProcess::NotRunning
                   ? QStringLiteral("the program ended without a window: ") + process_.readAllStandardError()
                   : QStringLiteral("the main window did not show");
    windowId = *window;
    return xdotool.focus(windowId) ? QString() : QStringLiteral("the main window did not take the focus");
}

QJsonObject ProgramUnderTest::ask(const QString& request)
{
    if (socket_.state() != QLocalSocket::ConnectedState) {
        socket_.connectToServer(probe_);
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

int ProgramUnderTest::finish(int timeout)
{
    if (!process_.waitForFinished(timeout)) {
        process_.kill();
        process_.waitForFinished();
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

} // namespace tarnova::test

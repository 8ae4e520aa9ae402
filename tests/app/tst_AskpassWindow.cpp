// Askpass mode as a user meets it: `sudo` runs the askpass script, which
// starts the built program; its window shows in a real X server, and the
// keys reach it through the X server the way a keyboard's do.

#include "homebrew/AskpassScript.h"

#include "FileTree.h"
#include "PrivateSessionBus.h"
#include "TaskWaiting.h"
#include "XDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

const QString windowTitle = QStringLiteral("Tarnova needs administrator access");
constexpr int commandTimeout = Xdotool::commandTimeout;

struct Outcome {
    QByteArray standardOutput;
    QByteArray standardError;
    int exitCode = -1;
    bool exitedNormally = false;
};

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
    std::optional<QByteArray> xdotool(const QStringList& arguments) { return xdotool_->run(arguments); }
    Outcome finish(QProcess& process);
    void verifyNothingStored();

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<Xdotool> xdotool_;
    std::unique_ptr<PrivateSessionBus> bus_;
    QByteArray display_;
    QTemporaryDir root_;
    QString scriptFolder_;
    QString home_;
    QString script_;
};

void tst_AskpassWindow::initTestCase()
{
    server_ = std::make_unique<XvfbServer>();
    QVERIFY2(server_->error().isEmpty(), qPrintable(server_->error()));
    display_ = server_->display();
    xdotool_ = std::make_unique<Xdotool>(display_);
    QVERIFY2(xdotool_->error().isEmpty(), qPrintable(xdotool_->error()));
    bus_ = std::make_unique<PrivateSessionBus>();
    QVERIFY2(bus_->error().isEmpty(), qPrintable(bus_->error()));
    QVERIFY2(QFileInfo(QStringLiteral(TARNOVA_EXECUTABLE)).isExecutable(), TARNOVA_EXECUTABLE);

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
    bus_.reset();
    server_.reset();
}

void tst_AskpassWindow::startScript(const QString& token, QProcess& process, const QByteArray& display)
{
    script_ = waitForTask(writeAskpassScript(token, scriptFolder_, QStringLiteral(TARNOVA_EXECUTABLE)));

    // The user's own folders point into the test's tree, so that anything
    // the prompt stored would show there.
    process.setProcessEnvironment(
        privateDesktopEnvironment(display, bus_->address(), home_, root_.filePath(QStringLiteral("runtime"))));
    process.start(script_, {});
}

QString tst_AskpassWindow::startPrompt(const QString& token, QProcess& process, QString& windowId)
{
    startScript(token, process, display_);
    if (!process.waitForStarted(commandTimeout))
        return QStringLiteral("the script did not start");

    const std::optional<QString> window = xdotool_->waitForWindow(u'^' + windowTitle + u'$', process);
    if (!window)
        return process.state() == QProcess::NotRunning ? QStringLiteral("the prompt ended without a window")
                                                       : QStringLiteral("the window did not show");
    windowId = *window;
    return xdotool_->focus(windowId) ? QString() : QStringLiteral("the window did not take the focus");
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

    // xdotool types a letter the keyboard map lacks by mapping a spare key
    // for a moment; such letters get a long pause, so that a busy prompt
    // reads the map before it is put back.
    static const QRegularExpression runs(QStringLiteral("[\\x{20}-\\x{7e}]+|[^\\x{20}-\\x{7e}]+"));
    for (const QRegularExpressionMatch& run : runs.globalMatch(password)) {
        const bool ascii = run.captured().front().unicode() < 0x7f;
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(ascii ? 30 : 400),
                         run.captured()}));
    }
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
        QVERIFY(requestWindowClose(display_, window.toUInt()));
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

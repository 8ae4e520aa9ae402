#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <utility>

namespace tarnova::test {

class LoopbackHttpServer;
class Xdotool;

// One run of the built program on a home folder of its own (under `root`),
// in the X server `display`. What it shows is read through its read-only
// probe: texts, windows and a picture of a window.
class ProgramUnderTest {
public:
    ProgramUnderTest(const QString& executable, const QByteArray& display, const QString& root);
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    // The status finish() and runToEnd() give for a program that crashed
    // or did not end in time.
    static constexpr int endedAbnormally = -1;

    // Runs the program with `arguments` to its end, as a user at a terminal
    // would; its exit status, or endedAbnormally. When that is not
    // `expected`, the test log shows it with the program's standard error.
    int runToEnd(const QStringList& arguments, int expected = 0);

    void start(const QStringList& arguments = {});
    // Stores each setting (key, value) as a user would with "--set-default",
    // starts the program and waits until its main window shows and holds
    // the focus; sets `windowId`. What went wrong, if anything.
    QString startWithSettings(const QList<std::pair<QString, QString>>& settings, const Xdotool& xdotool,
                              QString& windowId);

    QProcess& process() { return process_; }
    QProcessEnvironment& environment() { return environment_; }
    QString home() const { return home_; }
    QString runtime() const { return runtime_; }

    // The probe's answer to one request; an empty object when there is none.
    QJsonObject ask(const QString& request);
    QStringList texts(const QString& window);
    // The windows the program has made, by identifier.
    QHash<QString, QJsonObject> windows();
    QImage picture(const QString& window);
    // Where the first shown item named `name` (its object name or its text)
    // lies in the window; empty while there is none.
    QRectF locate(const QString& window, const QString& name);

    // Waits for the program to end by itself; its exit status, or
    // endedAbnormally when it crashed or did not end in time (it is then
    // killed). When that is not `expected`, the test log shows it with the
    // program's standard error (a sanitizer's report, a failed assertion);
    // the error stays there to be read.
    int finish(int expected = 0, int timeout = 30000);

private:
    QString executable_;
    QString home_;
    QString runtime_;
    QProcessEnvironment environment_;
    QProcess process_;
    QLocalSocket socket_;
};

// Serves what the start tests' program loads: the fixture catalogue with its
// counts for every period, and newer category and added-date lists under
// "/metadata/".
void serveFixtureCatalogue(LoopbackHttpServer& server);

// Starts the program and waits until its main window shows and holds the
// focus; empty, or what went wrong. `windowId` receives the window's X id.
QString startAndFocusMainWindow(ProgramUnderTest& program, const Xdotool& xdotool, QString* windowId = nullptr);

} // namespace tarnova::test

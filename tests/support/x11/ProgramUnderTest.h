#pragma once

#include "ProgramHarness.h"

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

namespace tarnova::test {

// One run of the harness's program on a home folder of its own (under
// `root`). What it shows is read through its read-only probe: texts,
// windows, where an item lies and a picture of a window.
class ProgramUnderTest {
public:
    // How long an item may take to show before a click on it gives up.
    static constexpr int showTimeout = 20000;

    ProgramUnderTest(const ProgramHarness& harness, const QString& root);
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
    // Starts the program and waits until its main window shows and holds
    // the focus. What went wrong, if anything.
    QString startAndFocusMainWindow();
    // Stores each setting as a user would with "--set-default", then starts
    // as startAndFocusMainWindow() does. What went wrong, if anything.
    QString startWithSettings(const StoredSettings& settings);
    // The X window of the main window, once a start above has shown it.
    QString mainWindow() const { return mainWindow_; }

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
    // Once the item shows, clicks its middle, then moves the pointer off
    // every window, so that nothing shows hovered or opens a help tip.
    // What went wrong, if anything.
    QString click(const QString& window, const QString& name, int timeout = showTimeout);

    // Waits for the program to end by itself; its exit status, or
    // endedAbnormally when it crashed or did not end in time (it is then
    // killed). When that is not `expected`, the test log shows it with the
    // program's standard error (a sanitizer's report, a failed assertion);
    // the error stays there to be read.
    int finish(int expected = 0, int timeout = 30000);

private:
    const ProgramHarness& harness_;
    QString home_;
    QString runtime_;
    QProcessEnvironment environment_;
    QProcess process_;
    QLocalSocket socket_;
    QString mainWindow_;
};

} // namespace tarnova::test

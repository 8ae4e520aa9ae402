#pragma once

#include "LoopbackHttpServer.h"
#include "PrivateSessionBus.h"
#include "XDisplay.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>

namespace tarnova::test {

// Settings as "--set-default" stores them: each a key and its value.
using StoredSettings = QList<std::pair<QString, QString>>;

// The built program as a user meets it, for the tests that start it and for
// the tour that pictures its windows: a private X server with xdotool on
// it, a private session bus, and the fixture catalogue served from this
// machine. Each run of the
// program is a ProgramUnderTest on a home folder of its own, read through
// its probe; a Homebrew prefix with a stand-in `brew` is made where a run
// needs one.
class ProgramHarness {
public:
    // Large enough for the main window at its first size.
    static constexpr QSize screenSize{1600, 1000};

    explicit ProgramHarness(QString executable);
    ProgramHarness(const ProgramHarness&) = delete;
    ProgramHarness& operator=(const ProgramHarness&) = delete;

    // Empty once the program, the X server, xdotool, the bus and the
    // catalogue are ready; what is missing otherwise.
    QString error() const;

    QString executable() const { return executable_; }
    const XvfbServer& server() const { return server_; }
    QByteArray display() const { return server_.display(); }
    const Xdotool& xdotool() const { return xdotool_; }
    // The environment of a run on this harness's display and bus, as
    // privateDesktopEnvironment() makes it.
    QProcessEnvironment environment(const QString& home, const QString& runtime) const;
    LoopbackHttpServer& catalogue() { return catalogue_; }
    // A proxy on this machine where nothing listens, set for every run: a
    // request for anywhere but this machine fails there instead of leaving
    // it (loopback is never proxied).
    QString deadProxy() const { return deadProxy_; }

    // What points a program at the served catalogue and its makers'
    // metadata, or at the catalogue at `address` instead.
    StoredSettings catalogueSettings(const QString& address = {}) const;
    // The served catalogue keeps only the casks named; how many it serves.
    qsizetype serveOnly(const QStringList& tokens);

private:
    QString executable_;
    XvfbServer server_;
    Xdotool xdotool_;
    PrivateSessionBus bus_;
    LoopbackHttpServer catalogue_;
    QString deadProxy_;
};

// A stand-in for `brew` that answers "--version" as Homebrew does and does
// nothing else.
extern const QByteArray versionOnlyBrew;

// Makes a Homebrew prefix at `prefix`: an empty Caskroom, and bin/brew
// running `script`. What went wrong, if anything.
QString makeBrewPrefix(const QString& prefix, const QByteArray& script = versionOnlyBrew);

// Leaves the cask `token` at `version` in the prefix's Caskroom with a
// receipt naming its application `app`, and the application (a bundle that
// says its version) in `home`'s Applications folder, as an install does.
// What went wrong, if anything.
QString addInstalledCask(const QString& prefix, const QString& home, const QString& token, const QString& version,
                         const QString& app);

} // namespace tarnova::test

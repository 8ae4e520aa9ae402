#pragma once

// A temporary machine whose `brew` is a real child on a pseudo-terminal: the
// live executor and process runner run a fake brew script in the prefix; it
// prints what real brew printed and changes a real Caskroom and application
// folder, which the real scanner then reads. The service writes its
// settings to the standard store, so a test holds a ScopedStandardDefaults
// while a machine lives, and adopts orphaned children once
// (adoptOrphanedDescendants) so that every brew it starts is reaped.

#include "ServiceHarness.h"

#include "ChildProcesses.h"
#include "TestSupport.h"

namespace tarnova::test {

// The fake brew with its askpass stand-in in a harness's prefix, and the
// service over them with every live part but the scanner's package tool.
class LiveMachine {
public:
    LiveMachine()
    {
        UserDefaults::standard().setValue(QStringLiteral("customBrewPrefix"), harness.prefix());
        harness.store = &UserDefaults::standard();
        writeExecutable(harness.brew(), readFixture(QStringLiteral("operations/fake-brew.sh")));
        writeExecutable(askpassStandIn(), readFixture(QStringLiteral("operations/askpass-standin.sh")));
        sweeper.addFromFile(inPrefix(QStringLiteral("brew.pid")));
        sweeper.addFromFile(inPrefix(QStringLiteral("download.pid")));
    }

    // Starts the service, registers the catalogue and reads the machine;
    // `adjust` may change a collaborator last.
    LocalHomebrewService& start(const ServiceHarness::Adjust& adjust = {})
    {
        const QString standIn = askpassStandIn();
        harness.start([&](LocalHomebrewDependencies& d) {
            d.processRunner.reset();
            d.brewBinaryProvider = liveBrewLocator();
            d.brewVersionProvider = liveBrewVersionProbe();
            d.permissionProbe = {};
            // The askpass scripts start the stand-in where they would start this program.
            d.askpassProvider = askpassProvider([standIn] { return std::optional<QString>(standIn); },
                                                harness.askpassFolder());
            if (adjust)
                adjust(d);
        });
        LocalHomebrewService& service = *harness;
        waitForTask(service.registerCatalog(catalogue()));
        waitForTask(service.refresh());
        return service;
    }

    static QList<Cask> catalogue()
    {
        return {applicationCask(QStringLiteral("vlc"), QStringLiteral("VLC.app"), QStringLiteral("2.2.4")),
                cask(QStringLiteral("qlstephen"), {QStringLiteral("QLStephen")}, QList<ArtifactStanza>{},
                     QStringLiteral("1.5.1")),
                applicationCask(QStringLiteral("darktable"), QStringLiteral("darktable.app"), QStringLiteral("4.6.1")),
                applicationCask(QStringLiteral("keka"), QStringLiteral("Keka.app"), QStringLiteral("1.1.28")),
                applicationCask(QStringLiteral("suspicious-package"), QStringLiteral("Suspicious Package.app"),
                                QStringLiteral("4.1")),
                applicationCask(QStringLiteral("charles"), QStringLiteral("Charles.app"), QStringLiteral("4.2")),
                applicationCask(QStringLiteral("firefox"), QStringLiteral("Firefox.app"), QStringLiteral("97.0.1"))};
    }

    static Cask catalogued(const QString& token)
    {
        for (const Cask& each : catalogue()) {
            if (each.token == token)
                return each;
        }
        return {};
    }

    QString inPrefix(const QString& name) const { return harness.prefix() + u'/' + name; }
    QString askpassStandIn() const { return inPrefix(QStringLiteral("askpass-standin")); }

    // What brew was asked, one line per run: its arguments and the
    // environment variables that shape it.
    QStringList brewLog() const
    {
        return QString::fromUtf8(readFile(inPrefix(QStringLiteral("log")))).split(u'\n', Qt::SkipEmptyParts);
    }

    std::optional<LocalCaskInstallation> installation(const QString& token) const
    {
        const auto& casks = harness->installationSnapshot().installedCasks;
        return casks.contains(token) ? std::optional(casks.value(token)) : std::nullopt;
    }

    CaskLocalState localState(const QString& token) const
    {
        return harness->localStateResolver().resolve(catalogued(token));
    }

    std::optional<CaskOperationState> state(const QString& token) const
    {
        return harness->operationStore()->state(token);
    }

    ProcessSweeper sweeper;
    ServiceHarness harness;
};

inline QString logLine(const char* arguments, const char* autoremove = "")
{
    return QStringLiteral("%1 | autoremove=%2 ask=1").arg(QLatin1String(arguments), QLatin1String(autoremove));
}


} // namespace tarnova::test

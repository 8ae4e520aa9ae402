#pragma once

#include "MaintenanceProbing.h"

#include "installed/FileManager.h"
#include "installed/HomebrewLocator.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnova {

// One line of the health card: `brew` found, developer tools present, or one
// advisory of `brew doctor`. Label and detail are plain text (doctor's come
// from brew's output).
struct HealthCheck {
    enum class Status { pass, advisory };

    // "brew", "clt", "doctor-0", "doctor-1", …
    QString id;
    Status status = Status::advisory;
    QString label;
    // Further lines, separated by line feeds; may be empty.
    QString detail;

    bool operator==(const HealthCheck&) const = default;
};

inline size_t qHash(HealthCheck::Status status, size_t seed = 0) { return ::qHash(static_cast<int>(status), seed); }

// How this platform answers "are the developer tools Homebrew builds with
// installed?": a tool that prints their path and exits 0 when they are. A
// Mac asks `xcode-select -p` for the Command Line Tools; elsewhere Homebrew
// needs the system's C compiler, so the shell looks `cc` up on the search path.
struct DeveloperToolsQuery {
    QString executable;
    QStringList arguments;
    // The texts of the check: its title, the passing detail (taking the
    // path) and the failing detail.
    QString labelKey;
    QString passKey;
    QString failKey;

    bool operator==(const DeveloperToolsQuery&) const = default;

    static DeveloperToolsQuery commandLineTools();
    static DeveloperToolsQuery systemCompiler();
    static DeveloperToolsQuery forThisPlatform();
};

// The "brew" check from what is known of the located `brew`; it runs
// nothing. The detail names the prefix, else the folder holding `brew`, and
// the version the service read ("?" before it has).
HealthCheck makeBrewHealthCheck(const std::optional<QString>& brewExecutable, const std::optional<QString>& brewVersion,
                                const HomebrewLocationResolving& resolver, const FileManager& fileManager);

// The "clt" check from the query's run: it passes when the tool ran, exited 0
// and printed a path.
HealthCheck evaluateDeveloperToolsCheck(const DeveloperToolsQuery& query, const std::optional<BrewProbeResult>& run);
// Runs the query through the probe, under the global turn, and judges it.
QCoro::Task<HealthCheck> makeCommandLineToolsCheck(std::shared_ptr<MaintenanceProbing> probe,
                                                   DeveloperToolsQuery query);

// The advisories of `brew doctor` output: a block per "Warning: " or
// "Error: " line, in output order; lines before the first are dropped.
QList<HealthCheck> parseDoctorOutput(const QString& output);
// One block (its header line first) as the advisory "doctor-<position>".
HealthCheck makeDoctorAdvisory(const QStringList& block, int position);
// The advisories of a doctor run, whatever its exit status; none when it
// could not start. A run stopped at its time limit keeps what it printed
// and adds one advisory saying it did not finish.
QList<HealthCheck> doctorHealthChecks(const std::optional<BrewProbeResult>& run);

// The whole list of a health-check run, one check after another: the given
// brew check, the developer tools, then `brew doctor` (with the probe
// environment of `brew`) when there is a `brew`.
QCoro::Task<QList<HealthCheck>> collectHealthChecks(std::shared_ptr<MaintenanceProbing> probe, HealthCheck brewCheck,
                                                    std::optional<QString> brewExecutable,
                                                    DeveloperToolsQuery developerTools);

// How many checks are advisories (a missing `brew` or developer tools count too).
qint64 advisoryCount(const QList<HealthCheck>& checks);

} // namespace tarnova

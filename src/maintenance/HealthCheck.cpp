/*
 * Turns the results of a few probe commands into the advisory and pass lines of a health card.
 * collectHealthChecks drives it: it starts from a ready-made brew check, awaits the developer
 * tools query, then awaits `brew doctor` and appends what the text parser finds. Judging is kept
 * apart from running, so the functions that read a finished run need no probe. They share no
 * state; everything passes through arguments and returned lists.
 */
#include "HealthCheck.h"

#include "BrewOutputLines.h"

#include "support/Localizable.h"

#include <QFileInfo>

namespace tarnova {

DeveloperToolsQuery DeveloperToolsQuery::commandLineTools()
{
    return {QStringLiteral("/usr/bin/xcode-select"),
            {QStringLiteral("-p")},
            QStringLiteral("maintenance.check.clt.label"),
            QStringLiteral("maintenance.check.clt.pass"),
            QStringLiteral("maintenance.check.clt.fail")};
}

DeveloperToolsQuery DeveloperToolsQuery::systemCompiler()
{
    // A fixed command line: the search path is the only input.
    return {QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("command -v cc")},
            QStringLiteral("maintenance.check.cc.label"),
            QStringLiteral("maintenance.check.cc.pass"),
            QStringLiteral("maintenance.check.cc.fail")};
}

DeveloperToolsQuery DeveloperToolsQuery::forThisPlatform()
{
#ifdef Q_OS_MACOS
    return commandLineTools();
#else
    return systemCompiler();
#endif
}

HealthCheck makeBrewHealthCheck(const std::optional<QString>& brewExecutable, const std::optional<QString>& brewVersion,
                                const HomebrewLocationResolving& resolver, const FileManager& fileManager)
{
    const QString label = localized(QStringLiteral("maintenance.check.brew.label"));
    if (!brewExecutable)
        return {QStringLiteral("brew"), HealthCheck::Status::advisory, label,
                localized(QStringLiteral("maintenance.check.brew.fail"))};
    // The fallback is the folder of the executable, not its prefix: `/opt/x/bin/brew` without a
    // resolved prefix shows `/opt/x/bin`.
    const QString path = resolver.resolveHomebrewPrefix(*brewExecutable, fileManager)
                             .value_or(QFileInfo(*brewExecutable).path());
    return {QStringLiteral("brew"), HealthCheck::Status::pass, label,
            LocalizedStringResource::maintenanceCheckBrewPass(brewVersion.value_or(QStringLiteral("?")), path)
                .toString()};
}

HealthCheck evaluateDeveloperToolsCheck(const DeveloperToolsQuery& query, const std::optional<BrewProbeResult>& run)
{
    // A run that never started gives an empty path and so ends as an advisory. Trimming drops the
    // line feed after the printed path, and makes blank output count as none.
    const QString path = run ? run->output.trimmed() : QString();
    const QString label = localized(query.labelKey);
    if (run && !run->timedOut && run->exitCode == 0 && !path.isEmpty())
        return {QStringLiteral("clt"), HealthCheck::Status::pass, label, localized(query.passKey, {path})};
    return {QStringLiteral("clt"), HealthCheck::Status::advisory, label, localized(query.failKey)};
}

// Both parameters are taken by value, so the coroutine keeps its own copies alive while it is
// suspended.
QCoro::Task<HealthCheck> makeCommandLineToolsCheck(std::shared_ptr<MaintenanceProbing> probe,
                                                   DeveloperToolsQuery query)
{
    auto running = probe->run(query.executable, query.arguments, std::nullopt);
    const std::optional<BrewProbeResult> result = co_await running;
    co_return evaluateDeveloperToolsCheck(query, result);
}

QList<HealthCheck> parseDoctorOutput(const QString& output)
{
    QList<QStringList> blocks;
    // Only a line that begins with the prefix opens a block; an indented "Warning: " joins the
    // block before it. Empty lines are kept here and dropped in makeDoctorAdvisory.
    for (const QString& line : brewOutputLines(output, Qt::KeepEmptyParts)) {
        if (line.startsWith(QLatin1String("Warning: ")) || line.startsWith(QLatin1String("Error: ")))
            blocks.append(QStringList{line});
        else if (!blocks.isEmpty())
            blocks.last().append(line);
    }
    QList<HealthCheck> advisories;
    // The index becomes part of the id, so ids are unique within one output, but an advisory can
    // get another id when an earlier one disappears.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        advisories.append(makeDoctorAdvisory(blocks.at(i), static_cast<int>(i)));
    return advisories;
}

HealthCheck makeDoctorAdvisory(const QStringList& block, int position)
{
    QString header = block.value(0);
    header.remove(QLatin1String("Warning: "));
    header.remove(QLatin1String("Error: "));

    QString label;
    QStringList detail;
    // Splits at the first full stop followed by a space: "Warning: A is old. Update it." gives the
    // label "A is old" and the detail "Update it."
    if (const qsizetype stop = header.indexOf(QLatin1String(". ")); stop >= 0) {
        label = header.left(stop);
        detail.append(header.mid(stop + 2));
    } else {
        label = header;
        // A header of one sentence loses a single closing mark: "Warning: Files were found:"
        // becomes "Files were found".
        if (label.endsWith(u':') || label.endsWith(u'.'))
            label.chop(1);
    }
    detail.append(block.mid(1));
    // A null string equals an empty one, so this removes blank lines and an empty rest of the
    // header. Lines holding only spaces stay.
    detail.removeAll(QString());
    return {QStringLiteral("doctor-") + QString::number(position), HealthCheck::Status::advisory, label,
            detail.join(u'\n')};
}

QList<HealthCheck> doctorHealthChecks(const std::optional<BrewProbeResult>& run)
{
    if (!run)
        return {};
    QList<HealthCheck> checks = parseDoctorOutput(run->output);
    // Appended after parsing, so the numbered advisories from the partial output keep their order
    // and ids.
    if (run->timedOut)
        checks.append({QStringLiteral("doctor-timeout"), HealthCheck::Status::advisory,
                       localized(QStringLiteral("maintenance.check.doctor.timedOut")),
                       localized(QStringLiteral("maintenance.check.doctor.timedOutDetail"))});
    return checks;
}

QCoro::Task<QList<HealthCheck>> collectHealthChecks(std::shared_ptr<MaintenanceProbing> probe, HealthCheck brewCheck,
                                                    std::optional<QString> brewExecutable,
                                                    DeveloperToolsQuery developerTools)
{
    QList<HealthCheck> checks{brewCheck};
    auto developerToolsCheck = makeCommandLineToolsCheck(probe, developerTools);
    // Awaited before doctor is started, so the two commands never overlap and the list order is
    // fixed. Without a `brew` the list ends here with two checks.
    checks.append(co_await developerToolsCheck);
    if (brewExecutable) {
        auto doctor = probe->run(*brewExecutable, {QStringLiteral("doctor")}, brewProbeEnvironment(*brewExecutable));
        const std::optional<BrewProbeResult> result = co_await doctor;
        checks.append(doctorHealthChecks(result));
    }
    co_return checks;
}

qint64 advisoryCount(const QList<HealthCheck>& checks)
{
    return std::count_if(checks.begin(), checks.end(),
                         [](const HealthCheck& check) { return check.status == HealthCheck::Status::advisory; });
}

} // namespace tarnova

/*
 * Checks how brew doctor's text, a developer tools query and the location of brew become a list of
 * health checks, each one a pass or an advisory. The table tests hand fixed text or ready-made run
 * results to the evaluating functions, so they need no Homebrew or Xcode. The later tests start
 * scripts through SystemMaintenanceProbe and then check the joined list, in which the brew check
 * comes first, the tools check second and doctor's findings last.
 */
#include "maintenance/HealthCheck.h"
#include "maintenance/SystemMaintenanceProbe.h"

#include "FakeBrew.h"
#include "FileTree.h"
#include "TaskWaiting.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;
using namespace std::chrono_literals;

using HealthChecks = QList<HealthCheck>;
using OptionalProbeResult = std::optional<BrewProbeResult>;
// QVariant has to know these types before a test table can hold them in a column. The unset
// optional stands for a command that could not be started.
Q_DECLARE_METATYPE(HealthChecks)
Q_DECLARE_METATYPE(OptionalProbeResult)

namespace tarnova {
// QCOMPARE finds this overload through the namespace of HealthCheck and prints its text when two
// checks differ. QTest::toString allocates the text and QCOMPARE frees it. Label and detail go
// into one arg call, so a "%4" inside a label is not taken for a placeholder.
char* toString(const HealthCheck& check)
{
    return QTest::toString(QStringLiteral("%1 [%2] %3 | %4")
                               .arg(check.id)
                               .arg(check.status == HealthCheck::Status::pass ? "pass" : "advisory")
                               .arg(check.label, check.detail));
}
} // namespace tarnova

namespace {

// Builds the check expected from doctor at a position counted from 0: advisory(1, ...) has the id
// "doctor-1". Without a detail the text is empty, as for a header with no lines under it.
HealthCheck advisory(int position, const QString& label, const QString& detail = {})
{
    return {QStringLiteral("doctor-") + QString::number(position), HealthCheck::Status::advisory, label, detail};
}

QString fixtureText(const char* name)
{
    return QString::fromUtf8(readFixture(QStringLiteral("maintenance/") + QLatin1String(name)));
}

// The limit bounds one command run. The one-minute default is far longer than the small scripts
// here should need.
std::shared_ptr<MaintenanceProbing> probeWithLimit(std::chrono::milliseconds limit = std::chrono::minutes(1))
{
    return std::make_shared<SystemMaintenanceProbe>(MaintenanceRunLimits{limit, {}, 10s});
}

} // namespace

// The slots go from text parsing through single checks to whole runs, so when several fail, the
// first failure is usually nearest to the cause.
class tst_HealthChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void doctorOutput_data();
    void doctorOutput();
    void doctorRun_data();
    void doctorRun();
    void brewCheck_data();
    void brewCheck();
    void developerTools_data();
    void developerTools();
    void systemCompilerOnTheSearchPath();
    void wholeRun();
    void wholeRunWithoutBrew();
};

void tst_HealthChecks::doctorOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<HealthChecks>("checks");

    const QString casks = QStringLiteral("Some installed casks are deprecated or disabled");
    const QString formulae = QStringLiteral("Some installed formulae are deprecated or disabled");
    QTest::newRow("real: all clear") << fixtureText("doctor-clean.txt") << HealthChecks();
    // The label stops at the end of the header's first sentence. The rest of the header and the
    // lines below it become the detail, joined by line breaks.
    QTest::newRow("real: deprecated casks and formulae")
        << fixtureText("doctor-deprecated-casks.txt")
        << HealthChecks{advisory(0, casks, QStringLiteral("You should find replacements for the following casks:\nimhex")),
                        advisory(1, formulae,
                                 QStringLiteral("You should find replacements for the following formulae:\nicu4c@77"))};
    // In the third warning the label ends before the path, and the bracketed path opens the detail
    // with its closing colon kept.
    QTest::newRow("real: a header that runs on with a path")
        << fixtureText("doctor-three-warnings.txt")
        << HealthChecks{
               advisory(0, casks, QStringLiteral("You should find replacements for the following casks:\nqlmarkdown")),
               advisory(1, formulae,
                        QStringLiteral("You should find replacements for the following formulae:\nicu4c@76")),
               advisory(2, QStringLiteral("Found Ruby file outside dwarvesf/tap tap formula directory"),
                        QStringLiteral("(/opt/homebrew/Library/Taps/dwarvesf/homebrew-tap/Formula):\n"
                                       "/opt/homebrew/Library/Taps/dwarvesf/homebrew-tap/glod-cli.rb\n"
                                       "/opt/homebrew/Library/Taps/dwarvesf/homebrew-tap/miner.rb"))};
    // The dot in "11.0" does not end the label, as no space follows it. Commands in backquotes
    // stay in the detail as they are.
    QTest::newRow("real: sentence headers")
        << fixtureText("doctor-unlinked-xcode-symlinks.txt")
        << HealthChecks{
               advisory(0, QStringLiteral("You have unlinked kegs in your Cellar"),
                        QStringLiteral("Leaving kegs unlinked can lead to build-trouble and cause formulae that depend on\n"
                                       "those kegs to fail to run properly once built. Run `brew link` on these:\n"
                                       "python@2\nimath\nqt\nnumpy\nopenexr\nnumpy@1.16")),
               advisory(1, QStringLiteral("Your Xcode (11.0) is outdated"),
                        QStringLiteral("Please update to Xcode 11.3.1 (or delete it).\n"
                                       "Xcode can be updated from the App Store.")),
               advisory(2, QStringLiteral("Broken symlinks were found"),
                        QStringLiteral("Remove them with `brew cleanup`:\n/usr/local/bin/captype\n"
                                       "/usr/local/bin/mmdbresolve\n/usr/local/bin/reordercap\n"
                                       "/usr/local/share/man/man5/package-locks.5\n"
                                       "/usr/local/share/man/man5/shrinkwrap-json.5\n"
                                       "/usr/local/share/man/man7/semver.7"))};
    // "First one:" loses its colon, and its detail loses the indentation and the blank line,
    // leaving "a" and "b". "Error:" starts a block just as "Warning:" does, and both share one
    // numbering. The third header is cut at the full stop before "Here it is", not at its inner
    // colon.
    QTest::newRow("warnings and an error in order")
        << "Warning: First one:\n  a\n\n  b\nError: Second one.\nWarning: Third: more text. Here it is.\n"
        << HealthChecks{advisory(0, QStringLiteral("First one"), QStringLiteral("a\nb")),
                        advisory(1, QStringLiteral("Second one")),
                        advisory(2, QStringLiteral("Third: more text"), QStringLiteral("Here it is."))};
    // "Warning:" without a space after it is no header. Before the first block such a line is
    // dropped; inside a block it becomes part of the detail.
    QTest::newRow("a header without its blank starts no block")
        << "Warning:glued on\nWarning: Real one.\nWarning:glued on too\n"
        << HealthChecks{advisory(0, QStringLiteral("Real one"), QStringLiteral("Warning:glued on too"))};
    // A header has to begin its line, so a time stamp in front of it leaves nothing to report.
    QTest::newRow("prefixed lines, as a CI log writes them")
        << "12:19:37 Warning: You have unlinked kegs in your Cellar\n12:19:37   sphinx\n" << HealthChecks();
}

void tst_HealthChecks::doctorOutput()
{
    QFETCH(QString, output);
    QFETCH(HealthChecks, checks);
    QCOMPARE(parseDoctorOutput(output), checks);
}

void tst_HealthChecks::doctorRun_data()
{
    QTest::addColumn<OptionalProbeResult>("run");
    QTest::addColumn<QStringList>("ids");

    const QString oneWarning = QStringLiteral("Warning: Your Xcode (11.0) is outdated.\n");
    // A doctor that could not start adds no check of its own, which differs from a run that was
    // stopped.
    QTest::newRow("could not start") << OptionalProbeResult() << QStringList();
    // Exit status 1 does not discard the output: the warning printed before it is still parsed.
    QTest::newRow("warnings exit 1") << OptionalProbeResult(BrewProbeResult{1, oneWarning, false})
                                     << QStringList{QStringLiteral("doctor-0")};
    // Warnings printed before the stop are kept, and a separate check placed after them tells that
    // the run was cut short.
    QTest::newRow("stopped at the time limit") << OptionalProbeResult(BrewProbeResult{2, oneWarning, true})
                                               << QStringList{QStringLiteral("doctor-0"),
                                                              QStringLiteral("doctor-timeout")};
}

void tst_HealthChecks::doctorRun()
{
    QFETCH(OptionalProbeResult, run);
    QFETCH(QStringList, ids);
    QStringList found;
    // Both the parsed warnings and the timeout entry have to be advisories; the ids then show
    // their number and order.
    for (const HealthCheck& check : doctorHealthChecks(run)) {
        QCOMPARE(check.status, HealthCheck::Status::advisory);
        found.append(check.id);
    }
    QCOMPARE(found, ids);
}

void tst_HealthChecks::brewCheck_data()
{
    QTest::addColumn<QString>("brewName");
    QTest::addColumn<std::optional<QString>>("version");
    QTest::addColumn<HealthCheck::Status>("status");
    QTest::addColumn<QString>("detail");

    // <root> stands for the temporary directory, whose path is known only at run time. The plain
    // literals become QString in the columns, because Qt Test converts const char* when a row is
    // filled.
    QTest::newRow("found in a prefix") << "prefix/bin/brew" << std::optional<QString>(QStringLiteral("4.6.1"))
                                       << HealthCheck::Status::pass << "Homebrew 4.6.1 at <root>/prefix";
    QTest::newRow("version not read yet") << "prefix/bin/brew" << std::optional<QString>()
                                          << HealthCheck::Status::pass << "Homebrew ? at <root>/prefix";
    // This script is not at prefix/bin/brew, so the text names the folder that holds it instead of
    // a prefix.
    QTest::newRow("no prefix: the folder holding it")
        << "tools/brew.sh" << std::optional<QString>(QStringLiteral("4.6.1")) << HealthCheck::Status::pass
        << "Homebrew 4.6.1 at <root>/tools";
    // A known version makes no difference when there is no brew: the check is an advisory and does
    // not mention the version.
    QTest::newRow("no brew") << QString() << std::optional<QString>(QStringLiteral("4.6.1"))
                             << HealthCheck::Status::advisory << "Homebrew wasn't found";
}

void tst_HealthChecks::brewCheck()
{
    QFETCH(QString, brewName);
    QFETCH(std::optional<QString>, version);
    QFETCH(HealthCheck::Status, status);
    QFETCH(QString, detail);

    QTemporaryDir root;
    std::optional<QString> brew;
    // An empty name leaves the path unset, which is how a missing brew is passed on; an empty path
    // would be a different input.
    if (!brewName.isEmpty()) {
        brew = root.filePath(brewName);
        writeFile(*brew, "#!/bin/sh\n");
        QFile::setPermissions(*brew, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const HealthCheck check
        = makeBrewHealthCheck(brew, version, SystemHomebrewLocationResolver(), FileManager::defaultManager());
    QCOMPARE(check.id, QStringLiteral("brew"));
    QCOMPARE(check.status, status);
    QCOMPARE(check.label, QStringLiteral("Homebrew"));
    QCOMPARE(check.detail, QString(detail).replace(QLatin1String("<root>"), root.path()));
}

void tst_HealthChecks::developerTools_data()
{
    QTest::addColumn<OptionalProbeResult>("run");
    QTest::addColumn<HealthCheck::Status>("status");
    QTest::addColumn<QString>("detail");

    // A pass needs a run that ended by itself, exit status 0 and some text besides blanks. The
    // line break is trimmed from the path. Each of the rows below breaks one of these conditions
    // and expects the same advisory.
    QTest::newRow("a path and a line break, exit 0")
        << OptionalProbeResult(BrewProbeResult{0, QStringLiteral("/Library/Developer/CommandLineTools\n"), false})
        << HealthCheck::Status::pass << "Installed at /Library/Developer/CommandLineTools";
    QTest::newRow("the same, exit 2")
        << OptionalProbeResult(BrewProbeResult{2, QStringLiteral("/Library/Developer/CommandLineTools\n"), false})
        << HealthCheck::Status::advisory << "Command Line Tools aren't installed";
    QTest::newRow("nothing printed") << OptionalProbeResult(BrewProbeResult{0, QStringLiteral(" \n"), false})
                                     << HealthCheck::Status::advisory << "Command Line Tools aren't installed";
    QTest::newRow("could not start") << OptionalProbeResult() << HealthCheck::Status::advisory
                                     << "Command Line Tools aren't installed";
    // A stopped run counts as a failure even with status 0 and a path in its output, so the
    // timeout flag outweighs both.
    QTest::newRow("stopped at the time limit")
        << OptionalProbeResult(BrewProbeResult{0, QStringLiteral("/Library/Developer/CommandLineTools\n"), true})
        << HealthCheck::Status::advisory << "Command Line Tools aren't installed";
}

void tst_HealthChecks::developerTools()
{
    QFETCH(OptionalProbeResult, run);
    QFETCH(HealthCheck::Status, status);
    QFETCH(QString, detail);
    // The query supplies the label and texts while the result comes from the row, so nothing is
    // started and the outcome does not depend on the machine.
    const HealthCheck check = evaluateDeveloperToolsCheck(DeveloperToolsQuery::commandLineTools(), run);
    QCOMPARE(check, (HealthCheck{QStringLiteral("clt"), status, QStringLiteral("Command Line Tools"), detail}));
}

void tst_HealthChecks::systemCompilerOnTheSearchPath()
{
    FakeBrewBuilder fake;
    const auto probe = probeWithLimit();
    const DeveloperToolsQuery query = DeveloperToolsQuery::systemCompiler();
    {
        // With just the fake folder on the path, a compiler installed on the machine cannot be
        // found. The braces end this setting before the second half sets PATH again.
        ScopedEnvironmentVariable path("PATH", fake.folder());
        const HealthCheck missing = waitForTask(makeCommandLineToolsCheck(probe, query));
        QCOMPARE(missing, (HealthCheck{QStringLiteral("clt"), HealthCheck::Status::advisory,
                                       QStringLiteral("C Compiler"),
                                       QStringLiteral("No C compiler (cc) on the search path. Homebrew needs one to build software; install your system's build tools.")}));
    }
    // The script has to be written after the first half, which relies on the folder holding no cc.
    // The folder then comes before /usr/bin, so this cc is found ahead of the system's own.
    const QString compiler = fake.writeScript(QStringLiteral("cc"), "exit 0\n");
    ScopedEnvironmentVariable path("PATH", fake.folder() + QStringLiteral(":/usr/bin:/bin"));
    const HealthCheck found = waitForTask(makeCommandLineToolsCheck(probe, query));
    QCOMPARE(found, (HealthCheck{QStringLiteral("clt"), HealthCheck::Status::pass, QStringLiteral("C Compiler"),
                                 QStringLiteral("cc found at ") + compiler}));
}

void tst_HealthChecks::wholeRun()
{
    FakeBrewBuilder fake;
    fake.writeFile(QStringLiteral("doctor.txt"), readFixture("maintenance/doctor-deprecated-casks.txt"));
    // The script refuses any subcommand but doctor, saves the PATH it was given and exits with 1,
    // as in the table row for warnings.
    const QString brew = fake.writeBrew("[ \"$1\" = doctor ] || exit 64\n"
                                        "echo \"$PATH\" > \"$FAKE_BREW_DIR/path\"\n"
                                        "cat \"$FAKE_BREW_DIR/doctor.txt\"\nexit 1\n");
    const HealthCheck brewCheck = makeBrewHealthCheck(brew, QStringLiteral("4.6.1"), SystemHomebrewLocationResolver(),
                                                      FileManager::defaultManager());
    // A script takes the place of xcode-select and prints a fixed path, so the tools check passes
    // on a machine without Xcode.
    const DeveloperToolsQuery tools{fake.writeScript(QStringLiteral("xcode-select"), "echo /Library/Developer/CommandLineTools\n"),
                                    {QStringLiteral("-p")},
                                    QStringLiteral("maintenance.check.clt.label"),
                                    QStringLiteral("maintenance.check.clt.pass"),
                                    QStringLiteral("maintenance.check.clt.fail")};

    const HealthChecks checks = waitForTask(collectHealthChecks(probeWithLimit(), brewCheck, brew, tools));
    QStringList ids;
    for (const HealthCheck& check : checks)
        ids.append(check.id);
    // The order is fixed even if doctor or the tools query finishes first: brew, then the tools,
    // then the warnings as doctor printed them.
    QCOMPARE(ids, (QStringList{QStringLiteral("brew"), QStringLiteral("clt"), QStringLiteral("doctor-0"),
                               QStringLiteral("doctor-1")}));
    QCOMPARE(checks.at(1).status, HealthCheck::Status::pass);
    // The brew and tools checks pass, so the two deprecation warnings are the whole count.
    QCOMPARE(advisoryCount(checks), 2);
    // doctor judges the tools of this Homebrew first.
    const QString bin = QFileInfo(brew).path();
    // For a brew at /opt/homebrew/bin/brew the search path has to begin with
    // "/opt/homebrew/bin:/opt/homebrew/sbin:". The final colon shows that further entries follow.
    QVERIFY(QString::fromUtf8(readFile(fake.filePath(QStringLiteral("path"))))
                .startsWith(bin + u':' + QFileInfo(bin).path() + QStringLiteral("/sbin:")));
}

void tst_HealthChecks::wholeRunWithoutBrew()
{
    const HealthCheck brewCheck = makeBrewHealthCheck(std::nullopt, std::nullopt, SystemHomebrewLocationResolver(),
                                                      FileManager::defaultManager());
    const HealthChecks checks = waitForTask(
        collectHealthChecks(probeWithLimit(), brewCheck, std::nullopt, DeveloperToolsQuery::systemCompiler()));
    // Without brew doctor adds nothing, so the brew and tools checks remain. The status of the
    // tools check is left open, because it depends on whether this machine has a cc.
    QCOMPARE(checks.size(), 2);
    QCOMPARE(checks.at(0).status, HealthCheck::Status::advisory);
    QCOMPARE(checks.at(1).id, QStringLiteral("clt"));
}

// The event loop of QCoreApplication is enough for the processes started here, so the tests also
// run without a display.
QTEST_GUILESS_MAIN(tst_HealthChecks)
#include "tst_HealthChecks.moc"

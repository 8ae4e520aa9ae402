// A Brewfile imported end to end: read from a real file by the shelf page's
// model, planned against the catalogue view model, and installed by the
// import sheet through the real local Homebrew service, whose live executor
// runs a fake `brew` on a pseudo-terminal that prints what real brew
// printed and changes a real Caskroom.

#include "../../operations/LiveMachine.h"

#include "ShelfSetupFixture.h"
#include "TaskWaiting.h"

#include "views/cask/CaskViewServices.h"
#include "views/help_setup/ShelfSetupModel.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Each phase of the sheet with the progress line it showed.
struct Step {
    // Counts from zero while running, whereas the progress line counts from one.
    BrewfileImportPhase phase;
    // Empty in the done phase.
    QString line;
    // Lets QCOMPARE check a whole list of steps at once, which fixes their order and number too.
    bool operator==(const Step&) const = default;
};

// Reduces the log of the fake brew to its install commands, in the order they ran. A line is cut
// at its first " |", so "install --cask vlc | more" becomes "install --cask vlc"; a line without
// that mark is kept whole.
QStringList installLines(const QStringList& log)
{
    QStringList installs;
    for (const QString& line : log) {
        if (line.startsWith(QLatin1String("install ")))
            installs.append(line.section(QLatin1String(" |"), 0, 0));
    }
    return installs;
}

} // namespace

// Each test builds its own machine, catalogue and page as locals. Only the two members below
// outlive a test function, and init() renews both.
class tst_BrewfileImportEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void secondOfThreeFails();
    void cancelledInstallIsNotCounted();

private:
    // Imports the Brewfile text through a fresh page model and starts the installs.
    BrewfileImportSheetModel* importAndStart(ShelfSetupModel& page, LiveMachine& machine, const QByteArray& brewfile);

    // Held by pointer so that it can be replaced between tests.
    std::unique_ptr<ScopedStandardDefaults> standard_;
    // Filled by the connection made in importAndStart(), one step per phase change.
    QList<Step> steps_;
};

void tst_BrewfileImportEndToEnd::initTestCase()
{
    adoptOrphanedDescendants();
    // The tests compare English sentences word for word, so the default locale is fixed before any
    // of them runs.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void tst_BrewfileImportEndToEnd::init()
{
    // The old object has to go first: a plain assignment would build the new one while the old one
    // still exists, and the old one's destructor would then run after the new one's set-up.
    standard_.reset();
    standard_ = std::make_unique<ScopedStandardDefaults>();
    steps_.clear();
}

// QtTest calls this after a failed test as well.
void tst_BrewfileImportEndToEnd::cleanup()
{
    standard_.reset();
}

// The machine must be started and the page given its view model before this call. The result is
// null when the import opened no sheet, and callers check that themselves because QVERIFY cannot
// leave a function that returns a value.
BrewfileImportSheetModel* tst_BrewfileImportEndToEnd::importAndStart(ShelfSetupModel& page, LiveMachine& machine,
                                                                     const QByteArray& brewfile)
{
    // The file lies in the harness's home folder, which is why the plan names it "~/Brewfile".
    const QString path = machine.harness.home() + QStringLiteral("/Brewfile");
    writeFile(path, brewfile);
    // The sheet is asked for only after the import task has ended.
    waitForTask(page.importFile(QUrl::fromLocalFile(path)));
    BrewfileImportSheetModel* sheet = page.importSheet();
    if (!sheet)
        return nullptr;
    // Connected before the start because the first phase is entered during startImport() itself; a
    // later connection would miss running(0).
    connect(sheet, &BrewfileImportSheetModel::phaseChanged, this,
            [this, sheet] { steps_.append({sheet->currentPhase(), sheet->progressLine()}); });
    sheet->startImport();
    return sheet;
}

// A failure in the middle must not stop the queue: the third cask is still installed and the sheet
// ends with a count of both outcomes.
void tst_BrewfileImportEndToEnd::secondOfThreeFails()
{
    LiveMachine machine;
    // Already on disk when the plan is made, so qlstephen is the one skipped entry and three of
    // the four casks remain to be installed.
    machine.harness.installOnDisk(QStringLiteral("qlstephen"), QStringLiteral("1.5.1"));
    LocalHomebrewService& service = machine.start();
    FixtureCatalogue catalogue(service, LiveMachine::catalogue());
    ShelfSetupModel page;
    page.setViewModel(&catalogue.model());

    BrewfileImportSheetModel* sheet = importAndStart(page, machine,
                                                     "tap \"homebrew/bundle\"\n"
                                                     "brew \"git\"\n"
                                                     "cask \"vlc\"\n"
                                                     "cask \"quicklook-everything\"\n"
                                                     "cask \"keka\"\n"
                                                     "cask \"qlstephen\"\n");
    QVERIFY(sheet);
    QCOMPARE(sheet->plan().fileName, QStringLiteral("~/Brewfile"));
    // Counts casks that are already present. The tap and brew lines are reported separately, in
    // the text checked next.
    QCOMPARE(sheet->plan().skippedEntries.size(), 1);
    // The lines an import of casks leaves aside are named before anything runs.
    QCOMPARE(sheet->skippedLinesText(),
             QStringLiteral("Skipped, as Tarnova installs casks only: tap \"homebrew/bundle\"; brew \"git\"."));
    // Three installs run one after another on a pseudo-terminal, so the wait is longer than the
    // QTRY default of five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(sheet->phase() == BrewfileImportSheetModel::Done, 30000);

    // running(2) follows the failed running(1), and done(1) carries the number of casks not
    // installed: one of three.
    QCOMPARE(steps_, (QList<Step>{{BrewfileImportPhase::running(0), QStringLiteral("Installing VLC (1 of 3)…")},
                                  {BrewfileImportPhase::running(1), QStringLiteral("Installing quicklook-everything (2 of 3)…")},
                                  {BrewfileImportPhase::running(2), QStringLiteral("Installing Keka (3 of 3)…")},
                                  {BrewfileImportPhase::done(1), QString()}}));
    QCOMPARE(sheet->summary(), QStringLiteral("Installed 2 of 3 apps; 1 not installed."));
    // Which one, and why, in the words the rest of the application uses; no success shown.
    QVERIFY(!sheet->allInstalled());
    // The expected message is taken from the service's own state, so the test does not depend on
    // its wording.
    const std::optional<CaskOperationFailure> failure = failureOf(machine.state(QStringLiteral("quicklook-everything")));
    QVERIFY(failure);
    QCOMPARE(sheet->failures(),
             (QList<BrewfileImportFailure>{{QStringLiteral("quicklook-everything"), failure->message}}));
    // Without this check, two empty messages would also compare equal above.
    QVERIFY(!failure->message.isEmpty());
    // The sheet's line uses only the first line of the message, while failures() keeps all of it.
    QCOMPARE(sheet->failureLines(), QStringLiteral("quicklook-everything was not installed: ")
                                        + failure->message.trimmed().section(u'\n', 0, 0).trimmed());
    // qlstephen is missing from the log, so no install was tried for it, and the failed cask was
    // tried just once.
    QCOMPARE(installLines(machine.brewLog()),
             (QStringList{QStringLiteral("install --cask vlc"), QStringLiteral("install --cask quicklook-everything"),
                          QStringLiteral("install --cask keka")}));
    // Together with qlstephen these two make the 3 apps named in the export description below.
    QVERIFY(machine.installation(QStringLiteral("vlc")));
    QVERIFY(machine.installation(QStringLiteral("keka")));
    QVERIFY(failureOf(machine.state(QStringLiteral("quicklook-everything"))));
    // The export description follows the installs.
    QVERIFY(page.exportDescription().startsWith(QStringLiteral("Save all 3 apps")));
}

void tst_BrewfileImportEndToEnd::cancelledInstallIsNotCounted()
{
    LiveMachine machine;
    // Written before anything is installed, so that vlc is still under way when the test cancels
    // it.
    writeFile(machine.inPrefix(QStringLiteral("hold-download")));
    LocalHomebrewService& service = machine.start();
    FixtureCatalogue catalogue(service, LiveMachine::catalogue());
    // Shares only the service with the page, so the sheet has to learn of the cancellation through
    // the service.
    CaskViewServices controls(service, nullptr, nullptr);
    ShelfSetupModel page;
    page.setViewModel(&catalogue.model());

    BrewfileImportSheetModel* sheet = importAndStart(page, machine, "cask \"vlc\"\ncask \"keka\"\n");
    QVERIFY(sheet);
    // Checked without waiting, as the first phase has been entered by the time startImport()
    // returns.
    QCOMPARE(sheet->currentPhase(), BrewfileImportPhase::running(0));
    QCOMPARE(sheet->progressLine(), QStringLiteral("Installing VLC (1 of 2)…"));
    // A positive process number shows that the download is really running and there is something
    // to cancel.
    QTRY_VERIFY(readProcessIdentifier(machine.inPrefix(QStringLiteral("download.pid"))) > 0);
    // Tested from left to right on each poll, so neither an empty state nor a null running part is
    // ever dereferenced.
    QTRY_VERIFY(machine.state(QStringLiteral("vlc")) && machine.state(QStringLiteral("vlc"))->asRunning()
                && machine.state(QStringLiteral("vlc"))->asRunning()->canCancel);

    // The cask's own Cancel control, as the status bar or a card offers it.
    controls.cancelOperation(QStringLiteral("vlc"));
    // The queue goes on to keka after the cancellation, so this waits for a complete install too.
    QTRY_VERIFY_WITH_TIMEOUT(sheet->phase() == BrewfileImportSheetModel::Done, 30000);

    // A cancelled cask counts as not installed, just like a failed one.
    QCOMPARE(sheet->currentPhase(), BrewfileImportPhase::done(1));
    QCOMPARE(sheet->summary(), QStringLiteral("Installed 1 of 2 apps; 1 not installed."));
    QCOMPARE(sheet->failureLines(), QStringLiteral("VLC was not installed: The install was cancelled."));
    QVERIFY(!sheet->allInstalled());
    // The Brewfile holds casks only, so there is nothing to name as skipped.
    QCOMPARE(sheet->skippedLinesText(), QString());
    QCOMPARE(machine.installation(QStringLiteral("vlc")), std::nullopt);
    QVERIFY(machine.installation(QStringLiteral("keka")));
    // Unlike the failed install in the test above, a cancelled one leaves no operation state
    // behind.
    QCOMPARE(machine.state(QStringLiteral("vlc")), std::nullopt);
}

// Needs a full application object, unlike the parser and plan tests, which run on a core
// application.
QTEST_MAIN(tst_BrewfileImportEndToEnd)
#include "tst_BrewfileImportEndToEnd.moc"

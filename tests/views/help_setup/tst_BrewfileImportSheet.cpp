// The import sheet's decisions and its install loop over a real local
// Homebrew service whose `brew` runs a scripted executor plays.

#include "ShelfSetupFixture.h"
#include "TaskWaiting.h"

#include "views/help_setup/BrewfileImportSheet.h"
#include "views/help_setup/BrewfileImportSheetModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

// The macro specialises a Qt template, so it stands at global scope with the qualified name,
// outside both namespaces. It comes before the first addColumn and QFETCH of this type, which
// carry the value through a QVariant.
Q_DECLARE_METATYPE(tarnova::HomebrewMutationOutcome)

namespace {

// Every phase the sheet passed through, in order.
class PhaseTrail {
public:
    // Recording starts here, so the phase the sheet is already in is not part of the trail. A test
    // must build the trail before it calls startImport, or the first running phase is lost.
    explicit PhaseTrail(BrewfileImportSheetModel& sheet) : sheet_(sheet)
    {
        // The lambda uses this object, so the connection is bound to context_ and ends with it.
        // The phase is read back from the sheet while the signal is being delivered, which gives
        // one entry for each signal even when phases follow each other quickly.
        QObject::connect(&sheet, &BrewfileImportSheetModel::phaseChanged, &context_,
                         [this] { phases.append(sheet_.currentPhase()); });
    }
    QList<BrewfileImportPhase> phases;

private:
    BrewfileImportSheetModel& sheet_;
    // Declared last and therefore destroyed first: the connection is gone before the list that the
    // lambda appends to.
    QObject context_;
};

// Keeps the order of the entries, so comparing the result checks the order as well as the content.
QStringList tokensOf(const QList<BrewfileImportPlan::Entry>& entries)
{
    QStringList tokens;
    for (const BrewfileImportPlan::Entry& entry : entries)
        tokens.append(entry.token);
    return tokens;
}

// All three are new to the fixture's machine, and lulu is the one the catalogue does not know. The
// order matters to the tests: lulu is row 1 and the second install.
const QString threeApps = QStringLiteral("cask \"firefox\"\ncask \"lulu\"\ncask \"rectangle\"\n");

} // namespace

// Qt Test runs initTestCase once, then each slot; a slot with a _data partner runs once per row.
// The first three pairs check free functions. The other tests build a ShelfSetupFixture of their
// own inside the slot, so neither a selection nor an operation carries over from one test or row
// to the next.
class tst_BrewfileImportSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void installSucceeded_data();
    void installSucceeded();
    void summary_data();
    void summary();
    void progressFraction_data();
    void progressFraction();
    void nothingToChoose_data();
    void nothingToChoose();
    void entryTexts_data();
    void entryTexts();

    void everyNewEntryStartsChosen();
    void choosing();
    void previewLines();
    void secondOfThreeFails();
    void refusedAndCancelledInstallsAreNotInstalled();
    void secondPressDoesNothing();
    void installsUnderTheTokenAsWritten();
    void dismissalWaitsForTheInstalls();
};

void tst_BrewfileImportSheet::initTestCase()
{
    // The expected texts below are English, so the default locale is fixed before any sheet
    // exists. Otherwise formatting that follows the default QLocale would depend on the machine
    // running the test.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void tst_BrewfileImportSheet::installSucceeded_data()
{
    // QFETCH finds a column by its name, so the strings here must match the variable names in
    // installSucceeded.
    QTest::addColumn<HomebrewMutationOutcome>("outcome");
    QTest::addColumn<bool>("installed");
    QTest::newRow("completed") << HomebrewMutationOutcome::completed << true;
    // The effect decides, not the exit code: a recovered install counts as installed just as a
    // completed one does.
    QTest::newRow("took effect despite a nonzero exit") << HomebrewMutationOutcome::recovered << true;
    QTest::newRow("cancelled") << HomebrewMutationOutcome::cancelled << false;
    QTest::newRow("refused by the operation store") << HomebrewMutationOutcome::refused << false;
}

void tst_BrewfileImportSheet::installSucceeded()
{
    QFETCH(HomebrewMutationOutcome, outcome);
    QFETCH(bool, installed);
    QCOMPARE(brewfileInstallSucceeded(outcome), installed);
}

void tst_BrewfileImportSheet::summary_data()
{
    // The failed count is part of the selected count, so the number installed is the difference: 3
    // selected and 1 failed reads "Installed 2 of 3".
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("text");
    QTest::newRow("all installed") << 3 << 0 << QStringLiteral("All 3 apps are installed.");
    QTest::newRow("one of three not") << 3 << 1 << QStringLiteral("Installed 2 of 3 apps; 1 not installed.");
    QTest::newRow("none installed") << 2 << 2 << QStringLiteral("Installed 0 of 2 apps; 2 not installed.");
    QTest::newRow("the only one installed") << 1 << 0 << QStringLiteral("The app is installed.");
    // The noun follows the total and not the number installed: 0 of 1 takes "app", while 0 of 2
    // above takes "apps".
    QTest::newRow("the only one not") << 1 << 1 << QStringLiteral("Installed 0 of 1 app; 1 not installed.");
}

void tst_BrewfileImportSheet::summary()
{
    QFETCH(int, selected);
    QFETCH(int, failed);
    QFETCH(QString, text);
    QCOMPARE(brewfileImportSummary(selected, failed), text);
}

void tst_BrewfileImportSheet::progressFraction_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("fraction");
    // The fraction counts the installs finished before the current one, index / count. Index 2 of
    // 4 has two behind it, which gives 2 / 4 = 0.5.
    QTest::newRow("the first of four: empty") << 0 << 4 << 0.0;
    QTest::newRow("the third of four") << 2 << 4 << 0.5;
    QTest::newRow("the last of four: never full") << 3 << 4 << 0.75;
    // An index beyond the list is treated as the last one: 7 of 4 becomes 3, and 3 / 4 = 0.75.
    QTest::newRow("past the end stays below full") << 7 << 4 << 0.75;
    // A count of zero has to give 0.0 without dividing by it.
    QTest::newRow("nothing to install") << 0 << 0 << 0.0;
}

void tst_BrewfileImportSheet::progressFraction()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(double, fraction);
    QCOMPARE(brewfileProgressFraction(index, count), fraction);
}

void tst_BrewfileImportSheet::nothingToChoose_data()
{
    QTest::addColumn<QString>("brewfile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dismiss");
    // An empty text means there is something to choose. One new entry is enough for that, although
    // iterm2 is already installed.
    QTest::newRow("something new") << QStringLiteral("cask \"firefox\"\ncask \"iterm2\"\n") << QString()
                                   << QStringLiteral("Cancel");
    QTest::newRow("everything here already")
        << QStringLiteral("cask \"iterm2\"\ncask \"zoom\"\n")
        << QStringLiteral("Every app in this Brewfile is already installed.") << QStringLiteral("Done");
    // Not "already installed": the bad line is not.
    QTest::newRow("here already or not importable")
        << QStringLiteral("cask \"iterm2\"\ncask \"-v\"\n")
        << QStringLiteral("Nothing in this Brewfile can be installed: the apps are already here or can't be imported.")
        << QStringLiteral("Done");
}

void tst_BrewfileImportSheet::nothingToChoose()
{
    QFETCH(QString, brewfile);
    QFETCH(QString, text);
    QFETCH(QString, dismiss);
    ShelfSetupFixture fixture;
    BrewfileImportSheetModel* sheet = fixture.sheet(brewfile);
    QCOMPARE(sheet->nothingToChooseText(), text);
    // Ties the two answers together: the explanation appears exactly when there is no new entry,
    // so a view can rely on either.
    QCOMPARE(sheet->hasNewEntries(), text.isEmpty());
    QCOMPARE(sheet->dismissTitle(), dismiss);
}

// An empty version stands for an entry without a catalogue cask. The letter comes from the token
// and not from the displayed name: firefox gives F although its name starts with M, and
// homebrew/cask/obsidian gives H.
void tst_BrewfileImportSheet::entryTexts_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("letter");
    QTest::newRow("a catalogue cask") << QStringLiteral("firefox") << QStringLiteral("Mozilla Firefox")
                                      << QStringLiteral("v128.0.3") << QStringLiteral("F");
    QTest::newRow("a version with a comma") << QStringLiteral("rectangle") << QStringLiteral("Rectangle")
                                            << QStringLiteral("v0.82") << QStringLiteral("R");
    // The "v" is put before versions such as 128.0.3 but not before a word, so "latest" does not
    // turn into "vlatest".
    QTest::newRow("a version that is a word, without the v") << QStringLiteral("keka") << QStringLiteral("Keka")
                                              << QStringLiteral("latest") << QStringLiteral("K");
    QTest::newRow("Homebrew's own tap names the catalogue cask")
        << QStringLiteral("homebrew/cask/obsidian") << QStringLiteral("Obsidian") << QStringLiteral("v1.6.7")
        << QStringLiteral("H");
    // Someone else's cask of the same name must not borrow the official one's identity.
    QTest::newRow("another tap keeps its own name") << QStringLiteral("someone/tools/firefox")
                                                    << QStringLiteral("someone/tools/firefox") << QString()
                                                    << QStringLiteral("S");
    QTest::newRow("unknown to the catalogue") << QStringLiteral("lulu") << QStringLiteral("lulu") << QString()
                                              << QStringLiteral("L");
}

void tst_BrewfileImportSheet::entryTexts()
{
    QFETCH(QString, token);
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(QString, letter);
    ShelfSetupFixture fixture;
    BrewfileImportSheetModel* sheet = fixture.sheet(QStringLiteral("cask \"%1\"\n").arg(token));
    // The rest reads row 0 and relies on it being this entry. If the token were sorted among the
    // installed or unimportable ones, the test would stop here instead of comparing some other
    // row.
    QCOMPARE(sheet->plan().newEntries.size(), 1);
    const BrewfileImportRows& rows = *sheet->rows();
    const QModelIndex row = rows.index(0);
    // The token role keeps the text of the Brewfile, tap included, even where the display name
    // comes from the catalogue.
    QCOMPARE(row.data(BrewfileImportRows::TokenRole).toString(), token);
    QCOMPARE(row.data(BrewfileImportRows::TextRole).toString(), name);
    QCOMPARE(row.data(BrewfileImportRows::DetailRole).toString(), version);
    QCOMPARE(row.data(BrewfileImportRows::TileLetterRole).toString(), letter);
    // Works as a check because every catalogue cask in the data has a version: no version text
    // means no cask behind the row.
    QCOMPARE(row.data(BrewfileImportRows::CaskRole).isValid(), !version.isEmpty());
}

void tst_BrewfileImportSheet::everyNewEntryStartsChosen()
{
    ShelfSetupFixture fixture;
    BrewfileImportSheetModel* sheet = fixture.sheet();
    // Nothing has been chosen by hand yet, so this is the starting selection. The order is that of
    // the first five rows in previewLines.
    QCOMPARE(tokensOf(sheet->selectedEntries()),
             (QStringList{QStringLiteral("firefox"), QStringLiteral("obsidian"), QStringLiteral("rectangle"),
                          QStringLiteral("someone/tools/firefox"), QStringLiteral("lulu")}));
    QCOMPARE(sheet->phase(), BrewfileImportSheetModel::Preview);
    QVERIFY(sheet->allSelected());
    QCOMPARE(sheet->selectAllLabel(), QStringLiteral("Deselect All"));
    QCOMPARE(sheet->installButtonTitle(), QStringLiteral("Install 5 Apps"));
    // Every line the file named: the new, the ones here already and the ones that cannot be imported.
    QCOMPARE(sheet->subtitle(), QStringLiteral("~/Brewfile lists 10 casks."));
}

void tst_BrewfileImportSheet::choosing()
{
    ShelfSetupFixture fixture;
    BrewfileImportSheetModel* sheet = fixture.sheet(threeApps + QStringLiteral("cask \"iterm2\"\n"));
    // Both spies start after the sheet is built, so they count only the changes made by this test
    // and not those of the initial selection.
    QSignalSpy changed(sheet, &BrewfileImportSheetModel::selectionChanged);
    QSignalSpy rowsChanged(sheet->rows(), &QAbstractItemModel::dataChanged);

    sheet->setSelected(QStringLiteral("lulu"), false);
    QCOMPARE(tokensOf(sheet->selectedEntries()), (QStringList{QStringLiteral("firefox"), QStringLiteral("rectangle")}));
    QCOMPARE(sheet->installButtonTitle(), QStringLiteral("Install 2 Apps"));
    QVERIFY(!sheet->allSelected());
    QCOMPARE(sheet->selectAllLabel(), QStringLiteral("Select All"));
    // Row 1 is lulu, since the rows of new entries follow the order in threeApps.
    QVERIFY(!sheet->rows()->index(1).data(BrewfileImportRows::IsSelectedRole).toBool());
    QCOMPARE(changed.size(), 1);
    // One deselected entry gives one selectionChanged and one dataChanged. The second is what
    // makes a view redraw the checkbox.
    QCOMPARE(rowsChanged.size(), 1);

    // An entry already here, or one of no plan, cannot be chosen.
    sheet->setSelected(QStringLiteral("iterm2"), true);
    sheet->setSelected(QStringLiteral("nowhere"), true);
    // Both calls were ignored without a signal: two tokens are still chosen and the spy still
    // stands at 1.
    QCOMPARE(sheet->selectedTokens().size(), 2);
    QCOMPARE(changed.size(), 1);

    sheet->setAllSelected(false);
    QVERIFY(!sheet->canInstall());
    QCOMPARE(sheet->selectAllLabel(), QStringLiteral("Select All"));
    // With nothing chosen, starting has to be a no-op. Otherwise the sheet would leave the preview
    // for an install loop with no entries.
    sheet->startImport();
    QCOMPARE(sheet->phase(), BrewfileImportSheetModel::Preview);

    sheet->setAllSelected(true);
    QVERIFY(sheet->allSelected());
    QCOMPARE(sheet->selectAllLabel(), QStringLiteral("Deselect All"));
    // Three and not four: choosing all covers the new entries only, so iterm2 stays out.
    QCOMPARE(sheet->selectedTokens().size(), 3);
    QVERIFY(sheet->canInstall());
}

// Flattens the whole row model into text, so that one comparison covers the grouping, the order
// and the wording. New entries come first, then each notice stands directly before the rows it
// counts: "3 lines" before three installed apps, "2 lines" before two rejected ones.
void tst_BrewfileImportSheet::previewLines()
{
    ShelfSetupFixture fixture;
    BrewfileImportSheetModel* sheet = fixture.sheet();
    const BrewfileImportRows& rows = *sheet->rows();
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex index = rows.index(row);
        const auto kind = BrewfileImportRows::Kind(index.data(BrewfileImportRows::KindRole).toInt());
        const QString text = index.data(BrewfileImportRows::TextRole).toString();
        // Only a rejected entry adds its detail, which holds the reason. For new entries the same
        // role holds the version, which entryTexts checks, so it is left out here.
        lines.append(kind == BrewfileImportRows::UnimportableEntry
                         ? text + QStringLiteral(" — ") + index.data(BrewfileImportRows::DetailRole).toString()
                         : text);
    }
    QCOMPARE(lines, (QStringList{
                        QStringLiteral("Mozilla Firefox"),
                        QStringLiteral("Obsidian"),
                        QStringLiteral("Rectangle"),
                        QStringLiteral("someone/tools/firefox"),
                        QStringLiteral("lulu"),
                        QStringLiteral("3 lines were skipped because those apps are already installed."),
                        QStringLiteral("iTerm2"),
                        QStringLiteral("Microsoft Visual Studio Code"),
                        QStringLiteral("Slack"),
                        QStringLiteral("2 lines can't be imported."),
                        QStringLiteral("--appdir=/tmp — Not imported: it begins with “-”, which Homebrew would "
                                       "read as an option."),
                        QStringLiteral("my app — Not imported: this isn't a valid cask name."),
                    }));
}

// One failure must not end the loop. The test follows the phases, the progress texts and the brew
// runs side by side, then checks that the failed operation can still be found in the store.
void tst_BrewfileImportSheet::secondOfThreeFails()
{
    ShelfSetupFixture fixture;
    // The failure is scripted before the import starts, so that lulu's run meets it.
    fixture.fail(QStringLiteral("lulu"));
    BrewfileImportSheetModel* sheet = fixture.sheet(threeApps);
    PhaseTrail trail(*sheet);
    QStringList progressLines;
    // Reads the line while the signal is delivered, so each text belongs to the phase just
    // entered. The last one is empty because a finished import has no current app.
    connect(sheet, &BrewfileImportSheetModel::phaseChanged, this, [&] { progressLines.append(sheet->progressLine()); });

    sheet->startImport();
    // The installs proceed through the event loop, which QTRY_COMPARE keeps running while it
    // waits. A plain QCOMPARE here would look too early.
    QTRY_COMPARE(sheet->phase(), BrewfileImportSheetModel::Done);

    // The number in running is a zero-based index, while the one in done counts the apps not
    // installed. The progress lines below count from one, so running(1) reads "2 of 3".
    QCOMPARE(trail.phases, (QList<BrewfileImportPhase>{BrewfileImportPhase::running(0), BrewfileImportPhase::running(1),
                                                        BrewfileImportPhase::running(2), BrewfileImportPhase::done(1)}));
    QCOMPARE(progressLines, (QStringList{QStringLiteral("Installing Mozilla Firefox (1 of 3)…"),
                                         QStringLiteral("Installing lulu (2 of 3)…"),
                                         QStringLiteral("Installing Rectangle (3 of 3)…"), QString()}));
    // The third is still attempted after the failure.
    QCOMPARE(fixture.executor().tokens(),
             (QStringList{QStringLiteral("firefox"), QStringLiteral("lulu"), QStringLiteral("rectangle")}));
    QCOMPARE(sheet->summary(), QStringLiteral("Installed 2 of 3 apps; 1 not installed."));
    // The failure itself shows where the rest of the application shows failures.
    const std::optional<CaskOperationState> failed = fixture.service().operationStore()->state(QStringLiteral("lulu"));
    // The optional is tested first, so a missing state fails the check instead of being
    // dereferenced.
    QVERIFY(failed && std::holds_alternative<CaskOperationState::Failed>(failed->value));
}

// Three apps end in three ways: firefox is cancelled, lulu is installed and rectangle is refused.
// Both the cancelled and the refused one count as not installed, hence done(2).
void tst_BrewfileImportSheet::refusedAndCancelledInstallsAreNotInstalled()
{
    ShelfSetupFixture fixture;
    // Rectangle's own operation runs already, so its install is refused.
    CaskOperationProgress busy;
    busy.token = QStringLiteral("rectangle");
    busy.displayName = QStringLiteral("Rectangle");
    busy.action = CaskAction::updating;
    busy.phase = CaskOperationPhase::downloading;
    // The event goes straight into the store, before the import begins. No brew process stands
    // behind it, so it adds nothing to the executor's list of tokens.
    fixture.service().operationStore()->apply(CaskOperationEvent::start(busy, false), QStringLiteral("rectangle"));
    fixture.hold(QStringLiteral("firefox"));
    BrewfileImportSheetModel* sheet = fixture.sheet(threeApps);

    sheet->startImport();
    // Cancelling waits until the executor holds firefox, so that it meets a run in progress and
    // not one still about to start.
    QTRY_VERIFY(fixture.executor().isHolding(QStringLiteral("firefox")));
    QCOMPARE(sheet->currentPhase(), BrewfileImportPhase::running(0));
    QCOMPARE(sheet->progressFraction(), 0.0);
    // What the cask's own Cancel control does.
    fixture.services()->cancelOperation(QStringLiteral("firefox"));
    QTRY_COMPARE(sheet->phase(), BrewfileImportSheetModel::Done);

    QCOMPARE(sheet->currentPhase(), BrewfileImportPhase::done(2));
    QCOMPARE(sheet->summary(), QStringLiteral("Installed 1 of 3 apps; 2 not installed."));
    // Rectangle is missing because the refusal comes before any brew run. Lulu shows that the loop
    // went on after the cancellation.
    QCOMPARE(fixture.executor().tokens(), (QStringList{QStringLiteral("firefox"), QStringLiteral("lulu")}));
    // A cancelled operation leaves no state behind, unlike a failed one, which secondOfThreeFails
    // still finds in the store.
    QCOMPARE(fixture.service().operationStore()->state(QStringLiteral("firefox")), std::nullopt);
}

void tst_BrewfileImportSheet::secondPressDoesNothing()
{
    ShelfSetupFixture fixture;
    // Holding the first install keeps the import running until release, so the second press and
    // the attempts to change the choice all fall within it.
    fixture.hold(QStringLiteral("firefox"));
    BrewfileImportSheetModel* sheet = fixture.sheet(threeApps);
    sheet->startImport();
    sheet->startImport();
    QTRY_VERIFY(fixture.executor().isHolding(QStringLiteral("firefox")));
    // Nor can the choice change under the running installs.
    sheet->setSelected(QStringLiteral("rectangle"), false);
    sheet->setAllSelected(false);
    // All three are still chosen: both calls above were ignored during the import.
    QCOMPARE(sheet->selectedTokens().size(), 3);
    QVERIFY(!sheet->canInstall());

    fixture.executor().release(QStringLiteral("firefox"));
    QTRY_COMPARE(sheet->phase(), BrewfileImportSheetModel::Done);
    // Three runs for three apps. A second loop started by the second press would show up here as
    // extra tokens.
    QCOMPARE(fixture.executor().tokens().size(), 3);
    QCOMPARE(sheet->summary(), QStringLiteral("All 3 apps are installed."));
}

// A cask from another tap can share its short name with an official one, so brew must get the full
// token. Shortening someone/tools/firefox to firefox would install a different cask.
void tst_BrewfileImportSheet::installsUnderTheTokenAsWritten()
{
    ShelfSetupFixture fixture;
    BrewfileImportSheetModel* sheet
        = fixture.sheet(QStringLiteral("cask \"someone/tools/firefox\"\ncask \"homebrew/cask/obsidian\"\n"));
    sheet->startImport();
    QTRY_COMPARE(sheet->phase(), BrewfileImportSheetModel::Done);
    // QList::value returns a default-constructed request when the index is out of range, so a
    // missing run fails the comparison instead of reading past the end.
    QCOMPARE(fixture.executor().requests.value(0).arguments,
             (QStringList{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("someone/tools/firefox")}));
    QCOMPARE(fixture.executor().requests.value(1).arguments,
             (QStringList{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("homebrew/cask/obsidian")}));
}

void tst_BrewfileImportSheet::dismissalWaitsForTheInstalls()
{
    ShelfSetupFixture fixture;
    fixture.hold(QStringLiteral("firefox"));
    BrewfileImportSheetModel* sheet = fixture.sheet(threeApps);
    QSignalSpy dismissed(sheet, &BrewfileImportSheetModel::dismissRequested);
    QVERIFY(sheet->allowsInteractiveDismissal());

    sheet->startImport();
    // Checked without waiting: the sheet has to be locked by the time startImport returns, not
    // only once brew is running.
    QVERIFY(!sheet->allowsInteractiveDismissal());
    sheet->dismiss();
    // The request is dropped and not kept for later. The final count of 1 confirms it, since a
    // remembered request would make it 2.
    QCOMPARE(dismissed.size(), 0);
    QTRY_VERIFY(fixture.executor().isHolding(QStringLiteral("firefox")));

    fixture.executor().release(QStringLiteral("firefox"));
    QTRY_VERIFY(sheet->allowsInteractiveDismissal());
    sheet->dismiss();
    QCOMPARE(dismissed.size(), 1);
}

// The test class is defined in this source file, so the moc output has to be included at the end,
// after the class is complete.
QTEST_MAIN(tst_BrewfileImportSheet)
#include "tst_BrewfileImportSheet.moc"

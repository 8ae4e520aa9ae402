/*
 * Checks the texts shown for a cask operation: the label of a phase and action, the byte counts of
 * a download, and the status line that can join the two. Label and status line come from free
 * functions in tarnova, the byte text from CaskByteProgress. The status rows build on the other
 * two sets, so a change to a label or to the rounding of sizes shows up there as well. Expected
 * texts are English except in the one test that overrides the localization table.
 */
#include "homebrew/CaskOperationTexts.h"

#include "support/Localizable.h"

#include <QtTest>

using namespace tarnova;

using Count = std::optional<qint64>;

class tst_CaskOperationTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test does not run a slot ending in _data as a test; it calls it first to get the rows for
    // the slot of the same name.
    void label_data();
    void label();
    void performingWithoutTableEntryDropsTheEllipsis();
    void displayText_data();
    void displayText();
    void statusText_data();
    void statusText();
};

// The action reaches the text only in the performing phase. In the other rows it is there because
// label() takes one, and the phase's own word is expected.
void tst_CaskOperationTexts::label_data()
{
    QTest::addColumn<CaskOperationPhase>("phase");
    QTest::addColumn<CaskAction>("action");
    QTest::addColumn<QString>("expected");

    QTest::newRow("queued") << CaskOperationPhase::queued << CaskAction::installing << QStringLiteral("Queued");
    QTest::newRow("preparing") << CaskOperationPhase::preparing << CaskAction::installing << QStringLiteral("Preparing");
    QTest::newRow("checking download") << CaskOperationPhase::checkingDownload << CaskAction::updating
                                       << QStringLiteral("Checking download");
    QTest::newRow("downloading") << CaskOperationPhase::downloading << CaskAction::updating
                                 << QStringLiteral("Downloading");
    QTest::newRow("using cache") << CaskOperationPhase::usingCachedDownload << CaskAction::installing
                                 << QStringLiteral("Using cache");
    QTest::newRow("verifying") << CaskOperationPhase::verifying << CaskAction::installing << QStringLiteral("Verifying");
    QTest::newRow("canceling") << CaskOperationPhase::canceling << CaskAction::installing << QStringLiteral("Canceling");
    QTest::newRow("performing an install") << CaskOperationPhase::performing << CaskAction::installing
                                           << QStringLiteral("Installing");
    QTest::newRow("performing a Homebrew update") << CaskOperationPhase::performing << CaskAction::updatingHomebrew
                                                  << QStringLiteral("Updating Homebrew");
    // The same word as for the queued phase, but here it comes from the action.
    QTest::newRow("performing, queued") << CaskOperationPhase::performing << CaskAction::queued
                                        << QStringLiteral("Queued");
}

void tst_CaskOperationTexts::label()
{
    QFETCH(CaskOperationPhase, phase);
    QFETCH(CaskAction, action);
    QFETCH(QString, expected);
    // The namespace is needed: inside the class, plain label would find the test slot, which takes
    // no arguments and hides the function.
    QCOMPARE(tarnova::label(phase, action), expected);
}

// Phase words are looked up without an ellipsis, action words with one that is removed after the
// lookup. A table key in the wrong form would go unnoticed and leave the English text.
void tst_CaskOperationTexts::performingWithoutTableEntryDropsTheEllipsis()
{
    const LocalizationTable::Override table({{QStringLiteral("Verifying"), QStringLiteral("Prüfen")},
                                             {QStringLiteral("Repairing…"), QStringLiteral("Wird … repariert")}});
    QCOMPARE(tarnova::label(CaskOperationPhase::verifying, CaskAction::installing), QStringLiteral("Prüfen"));
    QCOMPARE(tarnova::label(CaskOperationPhase::preparing, CaskAction::installing), QStringLiteral("Preparing"));
    // The table has no entry for this action, so the English text is used, and it loses its
    // ellipsis too.
    QCOMPARE(tarnova::label(CaskOperationPhase::performing, CaskAction::uninstalling), QStringLiteral("Uninstalling"));
    // The ellipsis is taken out wherever the translation puts it, not just at the end. The blanks
    // on both sides of it stay, hence two in a row.
    QCOMPARE(tarnova::label(CaskOperationPhase::performing, CaskAction::repairing), QStringLiteral("Wird  repariert"));
}

void tst_CaskOperationTexts::displayText_data()
{
    QTest::addColumn<qint64>("completed");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("expected");

    // The total picks one unit for both numbers, in steps of 1000. Each is rounded to one decimal
    // and a ".0" is dropped: 3'000'000 gives 3, not 3.0.
    QTest::newRow("megabytes") << qint64(1'500'000) << qint64(3'000'000) << QStringLiteral("1.5 / 3 MB");
    QTest::newRow("kilobytes") << qint64(2'048) << qint64(10'000) << QStringLiteral("2 / 10 KB");
    // Completed is capped at the total, so 5 GB of 4 GB reads as 4.
    QTest::newRow("completed above total") << qint64(5'000'000'000) << qint64(4'000'000'000)
                                           << QStringLiteral("4 / 4 GB");
    QTest::newRow("bytes") << qint64(100) << qint64(512) << QStringLiteral("100 / 512 B");
    // The unit is chosen before rounding: 999'999 is below a million and stays in KB, where
    // 999.999 rounds to 1000.
    QTest::newRow("total just below a megabyte") << qint64(999'999) << qint64(999'999)
                                                 << QStringLiteral("1000 / 1000 KB");
    QTest::newRow("partial megabytes") << qint64(12'345'678) << qint64(50'000'000) << QStringLiteral("12.3 / 50 MB");
    // printf's rounding: an exact tie goes to the even digit, and otherwise
    // the exact binary value decides (0.15 is just below a tie).
    QTest::newRow("a tie rounds down to even") << qint64(1'250'000) << qint64(2'000'000) << QStringLiteral("1.2 / 2 MB");
    // 1.75 has an exact binary value, so this is a true tie between 1.7 and 1.8, and 8 is the even
    // digit.
    QTest::newRow("a tie rounds up to even") << qint64(1'750'000) << qint64(2'000'000) << QStringLiteral("1.8 / 2 MB");
    QTest::newRow("just below a tie") << qint64(150'000) << qint64(2'000'000) << QStringLiteral("0.1 / 2 MB");
    QTest::newRow("nothing yet of nothing") << qint64(0) << qint64(0) << QStringLiteral("0 / 0 B");
    QTest::newRow("negative completed") << qint64(-5) << qint64(2'000) << QStringLiteral("0 / 2 KB");
    // The cap at the total comes before the floor at zero: 300 becomes -1500, then 0. The other
    // way round would show -1500 twice. The total itself is not raised, and a negative one is
    // shown in bytes.
    QTest::newRow("negative total") << qint64(300) << qint64(-1'500) << QStringLiteral("0 / -1500 B");
    // GB is the largest unit, however long the number gets.
    QTest::newRow("largest total") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max()
                                   << QStringLiteral("9223372036.9 / 9223372036.9 GB");
}

void tst_CaskOperationTexts::displayText()
{
    QFETCH(qint64, completed);
    QFETCH(qint64, total);
    QFETCH(QString, expected);
    // The inner parentheses keep the macro from splitting its arguments at the comma between the
    // braces.
    QCOMPARE((CaskByteProgress{completed, total}.displayText()), expected);
}

void tst_CaskOperationTexts::statusText_data()
{
    QTest::addColumn<CaskOperationPhase>("phase");
    // An empty Count() means the number is not known, which differs from a known Count(0).
    QTest::addColumn<Count>("completed");
    QTest::addColumn<Count>("total");
    QTest::addColumn<QString>("expected");

    // With byte counts the label stands without an ellipsis, followed by a middle dot and the
    // counts.
    QTest::newRow("downloading") << CaskOperationPhase::downloading << Count(1'500'000) << Count(3'000'000)
                                 << QStringLiteral("Downloading · 1.5 / 3 MB");
    QTest::newRow("cached download") << CaskOperationPhase::usingCachedDownload << Count(3'000) << Count(3'000)
                                     << QStringLiteral("Using cache · 3 / 3 KB");
    QTest::newRow("downloading, total unknown") << CaskOperationPhase::downloading << Count(1'500'000) << Count()
                                                << QStringLiteral("Downloading…");
    // A zero total is treated like an unknown one, so the "0 / 0 B" that displayText() would give
    // does not appear here.
    QTest::newRow("downloading, total zero") << CaskOperationPhase::downloading << Count(0) << Count(0)
                                             << QStringLiteral("Downloading…");
    // Both counts are known, yet verifying leaves them out.
    QTest::newRow("verifying with bytes") << CaskOperationPhase::verifying << Count(3'000) << Count(3'000)
                                          << QStringLiteral("Verifying…");
    QTest::newRow("performing") << CaskOperationPhase::performing << Count() << Count()
                                << QStringLiteral("Updating…");
}

void tst_CaskOperationTexts::statusText()
{
    QFETCH(CaskOperationPhase, phase);
    QFETCH(Count, completed);
    QFETCH(Count, total);
    QFETCH(QString, expected);

    CaskOperationProgress progress;
    progress.token = QStringLiteral("acme");
    progress.displayName = QStringLiteral("Acme");
    // The same action for every row; it shows only in the performing row, as "Updating…".
    progress.action = CaskAction::updating;
    progress.phase = phase;
    progress.completedBytes = completed;
    progress.totalBytes = total;
    QCOMPARE(tarnova::statusText(progress), expected);
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_CaskOperationTexts)
#include "tst_CaskOperationTexts.moc"

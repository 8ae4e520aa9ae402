/*
 * Checks the one-line summary that CaskOperationStore makes from running operations and an
 * optional update-all run, and the order in which operations are listed. The running helper builds
 * an operation, activityStatus turns a list of them into a label with optional byte progress, and
 * describe words a mismatch. An update-all run takes the label over, a single operation is named,
 * and several are counted by group. Expected texts are the English forms, except in the last test,
 * which installs a translation of its own.
 */
#include "homebrew/CaskOperationStore.h"

#include "support/Localizable.h"

#include <QtTest>

using namespace tarnova;

using Progresses = QList<CaskOperationProgress>;
using UpdateAll = std::optional<CaskUpdateAllProgress>;
using Status = std::optional<CaskOperationStatus>;

namespace {

// Derives the token from the name unless one is given: "Acme Editor" becomes "acme-editor". The
// update-all cases rely on this to match the current cask; statusOrder passes tokens itself to
// tell two equal names apart.
CaskOperationProgress running(const QString& name, CaskOperationPhase phase, CaskAction action = CaskAction::installing,
                              std::optional<qint64> completed = std::nullopt, std::optional<qint64> total = std::nullopt,
                              QString token = {})
{
    CaskOperationProgress value;
    value.token = token.isEmpty() ? name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) : token;
    value.displayName = name;
    value.action = action;
    value.phase = phase;
    value.completedBytes = completed;
    value.totalBytes = total;
    return value;
}

// Gives failure messages a readable form, such as "Downloading Acme Editor [5/10]", or "(none)"
// when there is no status.
QString describe(const Status& status)
{
    if (!status)
        return QStringLiteral("(none)");
    return status->label
        + (status->byteProgress ? QStringLiteral(" [%1/%2]")
                                      .arg(status->byteProgress->completedBytes)
                                      .arg(status->byteProgress->totalBytes)
                                : QString());
}

} // namespace

class tst_ActivitySummary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void activityStatus_data();
    void activityStatus();
    void statusOrder();
    void countedTextsFallBackToTheirEnglishForm();
};

void tst_ActivitySummary::activityStatus_data()
{
    QTest::addColumn<Progresses>("progresses");
    QTest::addColumn<UpdateAll>("updateAll");
    QTest::addColumn<Status>("expected");

    using Phase = CaskOperationPhase;
    // Its token equals the one running() derives from "Acme Editor", which lets activityStatus
    // find the current cask among the operations.
    const CaskUpdateAllProgress second{2, 5, QStringLiteral("acme-editor"), QStringLiteral("Acme Editor")};

    QTest::newRow("nothing") << Progresses() << UpdateAll() << Status();
    // The label is built from the update-all progress alone, so it holds between two casks when no
    // operation is running.
    QTest::newRow("update all, nothing running")
        << Progresses() << UpdateAll(second) << Status({QStringLiteral("Updating 2 of 5 · Acme Editor"), {}});
    // Beta is downloading too, but the bytes shown are those of the cask the update-all run is at,
    // 1,500,000 of 3,000,000.
    QTest::newRow("update all, current cask downloading")
        << Progresses{running(QStringLiteral("Acme Editor"), Phase::downloading, CaskAction::updating, 1'500'000,
                              3'000'000),
                      running(QStringLiteral("Beta"), Phase::downloading, CaskAction::installing, 10, 20)}
        << UpdateAll(second)
        << Status({QStringLiteral("Updating 2 of 5 · Acme Editor"), CaskByteProgress{1'500'000, 3'000'000}});
    // The operation still has byte counts, but they are shown during the download phase and not
    // while verifying.
    QTest::newRow("update all, current cask verifying")
        << Progresses{running(QStringLiteral("Acme Editor"), Phase::verifying, CaskAction::updating, 10, 20)}
        << UpdateAll(second) << Status({QStringLiteral("Updating 2 of 5 · Acme Editor"), {}});

    QTest::newRow("one preparing") << Progresses{running(QStringLiteral("Acme Editor"), Phase::preparing)} << UpdateAll()
                                   << Status({QStringLiteral("Preparing Acme Editor…"), {}});
    QTest::newRow("one downloading")
        << Progresses{running(QStringLiteral("Acme Editor"), Phase::downloading, CaskAction::installing, 5, 10)}
        << UpdateAll() << Status({QStringLiteral("Downloading Acme Editor"), CaskByteProgress{5, 10}});
    // 12 of 10 bytes is passed on unchanged; a consumer that computes a fraction has to allow for
    // more than 1.
    QTest::newRow("one downloading more than its total")
        << Progresses{running(QStringLiteral("Acme Editor"), Phase::downloading, CaskAction::installing, 12, 10)}
        << UpdateAll() << Status({QStringLiteral("Downloading Acme Editor"), CaskByteProgress{12, 10}});
    QTest::newRow("one verifying with bytes")
        << Progresses{running(QStringLiteral("Acme Editor"), Phase::verifying, CaskAction::installing, 10, 10)}
        << UpdateAll() << Status({QStringLiteral("Verifying Acme Editor…"), {}});

    // Downloading comes before installing although Alpha is listed first. Beta counts by its
    // phase, not by its updating action, and its bytes are dropped once several operations are
    // summed up.
    QTest::newRow("groups in fixed order")
        << Progresses{running(QStringLiteral("Alpha"), Phase::performing),
                      running(QStringLiteral("Beta"), Phase::downloading, CaskAction::updating, 1, 2),
                      running(QStringLiteral("Gamma"), Phase::performing)}
        << UpdateAll() << Status({QStringLiteral("3 operations in progress · 1 downloading · 2 installing"), {}});
    // One installs and one updates, but the verifying phase puts both into the same group.
    QTest::newRow("one group of two")
        << Progresses{running(QStringLiteral("Alpha"), Phase::verifying),
                      running(QStringLiteral("Beta"), Phase::verifying, CaskAction::updating)}
        << UpdateAll() << Status({QStringLiteral("2 operations in progress · 2 verifying"), {}});
    // While performing, the action names the group, in lower case; Alpha counts by its canceling
    // phase.
    QTest::newRow("Homebrew update")
        << Progresses{running(QStringLiteral("Homebrew"), Phase::performing, CaskAction::updatingHomebrew),
                      running(QStringLiteral("Alpha"), Phase::canceling)}
        << UpdateAll()
        << Status({QStringLiteral("2 operations in progress · 1 updating homebrew · 1 canceling"), {}});
    // The total counts both operations while opening has no group, so the parts may add up to less
    // than the total: 2 against 1.
    QTest::newRow("opening counts without a part")
        << Progresses{running(QStringLiteral("Alpha"), Phase::performing, CaskAction::opening),
                      running(QStringLiteral("Beta"), Phase::downloading)}
        << UpdateAll() << Status({QStringLiteral("2 operations in progress · 1 downloading"), {}});
    // Beta is queued by action and Alpha by phase; together they make "2 queued", placed after
    // preparing although Beta is first in the list.
    QTest::newRow("queued phase and queued action share a group")
        << Progresses{running(QStringLiteral("Beta"), Phase::performing, CaskAction::queued),
                      running(QStringLiteral("Alpha"), Phase::queued),
                      running(QStringLiteral("Gamma"), Phase::preparing)}
        << UpdateAll() << Status({QStringLiteral("3 operations in progress · 1 preparing · 2 queued"), {}});
}

void tst_ActivitySummary::activityStatus()
{
    QFETCH(Progresses, progresses);
    QFETCH(UpdateAll, updateAll);
    QFETCH(Status, expected);

    const Status actual = CaskOperationStore::activityStatus(progresses, updateAll);
    // Compares the whole status, label and bytes, and prints both sides through describe when they
    // differ.
    QVERIFY2(actual == expected, qPrintable(describe(actual) + QStringLiteral(" != ") + describe(expected)));
}

// Names compare without regard to case and with numbers by value, so "Beta 9" precedes "beta 10",
// which a plain character comparison would not give. Equal names are ordered by token, which keeps
// the result independent of the input order.
void tst_ActivitySummary::statusOrder()
{
    using Phase = CaskOperationPhase;
    Progresses progresses{
        running(QStringLiteral("beta 10"), Phase::preparing),
        running(QStringLiteral("Same"), Phase::preparing, CaskAction::installing, {}, {}, QStringLiteral("z-token")),
        running(QStringLiteral("Beta 9"), Phase::preparing),
        running(QStringLiteral("Same"), Phase::preparing, CaskAction::installing, {}, {}, QStringLiteral("a-token")),
        running(QStringLiteral("alpha"), Phase::preparing),
    };
    // Sorts the list in place, which is why progresses is not const.
    CaskOperationStore::statusOrder(progresses);

    QStringList order;
    for (const auto& progress : progresses)
        order << progress.token;
    // Compares tokens because the two entries named "Same" could not be told apart by name.
    QCOMPARE(order, (QStringList{QStringLiteral("alpha"), QStringLiteral("beta-9"), QStringLiteral("beta-10"),
                                 QStringLiteral("a-token"), QStringLiteral("z-token")}));
}

void tst_ActivitySummary::countedTextsFallBackToTheirEnglishForm()
{
    // Translates a single phase word and none of the counted sentences, so those have to fall back
    // to English with their numbers filled in.
    const LocalizationTable::Override table({{QStringLiteral("Preparing"), QStringLiteral("Vorbereiten")}});
    const CaskUpdateAllProgress progress{3, 4, QStringLiteral("acme"), QStringLiteral("Acme")};
    QCOMPARE(CaskOperationStore::activityStatus({}, progress)->label, QStringLiteral("Updating 3 of 4 · Acme"));

    const Progresses two{running(QStringLiteral("Alpha"), CaskOperationPhase::preparing),
                         running(QStringLiteral("Beta"), CaskOperationPhase::preparing)};
    // The phase word is looked up by itself and then put in lower case, so "Vorbereiten" appears
    // as "vorbereiten" inside the English sentence.
    QCOMPARE(CaskOperationStore::activityStatus(two, std::nullopt)->label,
             QStringLiteral("2 operations in progress · 2 vorbereiten"));
}

// No window system is needed, as the status functions are called directly on values and no store
// object is created.
QTEST_GUILESS_MAIN(tst_ActivitySummary)
#include "tst_ActivitySummary.moc"

/*
 * Checks a turn that one holder has at a time and that passes to waiters in the order they asked.
 * The tests start several coroutines on one object, release the turn by hand and read from a
 * shared list who was granted or refused. They also cover a future that stands for earlier runs
 * and takes a place in the same line, and a mode in which new work is refused while further steps
 * still get the turn. Each grant needs one release before the next waiter goes on.
 */
#include "homebrew/HomebrewGlobalTurn.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;

namespace {

// Runs up to its first suspension when called, so a free turn is granted before the call returns.
// It never releases; the tests do that. The turn and the list are held by reference and must
// outlive the coroutine, while name is copied into it.
QCoro::Task<> takeTurn(HomebrewGlobalTurn& turn, QStringList& holders, QString name,
                       TurnRequest request = TurnRequest::newWork)
{
    auto acquiring = turn.acquire(request);
    const bool granted = co_await acquiring;
    holders.append(granted ? name : name + QStringLiteral(" refused"));
}

} // namespace

class tst_HomebrewGlobalTurn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waitersAreServedInOrder();
    void earlierRunsGoFirst_data();
    void earlierRunsGoFirst();
    void aQuitRefusesNewWorkOnly();
};

void tst_HomebrewGlobalTurn::waitersAreServedInOrder()
{
    HomebrewGlobalTurn turn;
    QStringList holders;
    takeTurn(turn, holders, QStringLiteral("first"));
    QCOMPARE(holders, QStringList{QStringLiteral("first")});
    for (const char* name : {"second", "third", "fourth"})
        takeTurn(turn, holders, QString::fromLatin1(name));
    QCOMPARE(turn.waiterCount(), 3);

    // Each release hands the turn on; someone asking meanwhile queues behind.
    QStringList expected{QStringLiteral("first")};
    for (const char* name : {"second", "third", "fourth"}) {
        turn.release();
        // True in the second pass, once first and second are listed: the latecomer asks just after
        // the turn was handed to third, and must still come after fourth.
        if (expected.size() == 2)
            takeTurn(turn, holders, QStringLiteral("latecomer"));
        QVERIFY(turn.isBusy());
        expected.append(QString::fromLatin1(name));
        QTRY_COMPARE(holders, expected);
    }
    turn.release();
    QTRY_COMPARE(holders.last(), QStringLiteral("latecomer"));
    QVERIFY(turn.isBusy());
    turn.release();
    QVERIFY(!turn.isBusy());
    QCOMPARE(turn.waiterCount(), 0);
}

void tst_HomebrewGlobalTurn::earlierRunsGoFirst_data()
{
    QTest::addColumn<bool>("heldAlready");
    QTest::newRow("free turn") << false;
    QTest::newRow("turn held by a run of this process") << true;
}

void tst_HomebrewGlobalTurn::earlierRunsGoFirst()
{
    QFETCH(bool, heldAlready);
    HomebrewGlobalTurn turn;
    QSignalSpy waiting(&turn, &HomebrewGlobalTurn::waitingForEarlierRunsChanged);
    QSignalSpy ended(&turn, &HomebrewGlobalTurn::earlierRunsEnded);
    QStringList holders;
    if (heldAlready)
        takeTurn(turn, holders, QStringLiteral("running"));
    QPromise<void> earlierRuns;
    earlierRuns.start();
    turn.waitForEarlierRuns(earlierRuns.future());
    QVERIFY(turn.isWaitingForEarlierRuns());
    QCOMPARE(waiting.size(), 1);
    if (heldAlready) {
        // They wait in line like any run; only this process's runs count as its own.
        QVERIFY(turn.hasRunsOfThisProcess());
        turn.release();
    }
    // With the turn held, the earlier runs get it only after the release; from then on the turn is
    // busy without a run of this process.
    QTRY_VERIFY(!turn.hasRunsOfThisProcess());
    QVERIFY(turn.isBusy());

    // A run of this process waits behind them, and counts as its own.
    takeTurn(turn, holders, QStringLiteral("mine"));
    QVERIFY(turn.hasRunsOfThisProcess());
    QVERIFY(!holders.contains(QStringLiteral("mine")));
    QCOMPARE(ended.size(), 0);
    earlierRuns.finish();
    QTRY_VERIFY(holders.contains(QStringLiteral("mine")));
    QVERIFY(!turn.isWaitingForEarlierRuns());
    // One signal for the start of the wait and one for its end.
    QCOMPARE(waiting.size(), 2);
    // Said once, so that what they changed is read again.
    QCOMPARE(ended.size(), 1);
    turn.release();
    QVERIFY(!turn.isBusy());

    // Runs that have ended already hold nothing.
    turn.waitForEarlierRuns(QtFuture::makeReadyFuture());
    QVERIFY(!turn.isBusy());
    QVERIFY(!turn.isWaitingForEarlierRuns());
    QCOMPARE(ended.size(), 1);
}

void tst_HomebrewGlobalTurn::aQuitRefusesNewWorkOnly()
{
    HomebrewGlobalTurn turn;
    QStringList holders;
    takeTurn(turn, holders, QStringLiteral("running"));
    takeTurn(turn, holders, QStringLiteral("queued"));
    takeTurn(turn, holders, QStringLiteral("next step"), TurnRequest::furtherStep);
    takeTurn(turn, holders, QStringLiteral("kept"));

    // Asked meanwhile, new work is refused at once; work under way goes on.
    turn.setRefusingNewWork(true);
    takeTurn(turn, holders, QStringLiteral("latecomer"));
    QCOMPARE(holders, (QStringList{QStringLiteral("running"), QStringLiteral("latecomer refused")}));
    turn.release();
    QTRY_COMPARE(holders.size(), 4);
    // Waiting new work is refused when its place comes up, not when the mode is set. So one
    // release settles two waiters: queued is refused without taking the turn, next step gets it,
    // and kept stays in line.
    QCOMPARE(holders.sliced(2), (QStringList{QStringLiteral("queued refused"), QStringLiteral("next step")}));
    QVERIFY(turn.isBusy());
    QCOMPARE(turn.waiterCount(), 1);

    // Declined, the quit lets what still waits go on.
    turn.setRefusingNewWork(false);
    turn.release();
    QTRY_COMPARE(holders.last(), QStringLiteral("kept"));
    turn.release();
    QVERIFY(!turn.isBusy());

    // With nothing under way, the turn stays free.
    turn.setRefusingNewWork(true);
    takeTurn(turn, holders, QStringLiteral("after the quit"));
    QCOMPARE(holders.last(), QStringLiteral("after the quit refused"));
    QVERIFY(!turn.isBusy());
    QVERIFY(!turn.hasRunsOfThisProcess());
}

QTEST_GUILESS_MAIN(tst_HomebrewGlobalTurn)
#include "tst_HomebrewGlobalTurn.moc"

#include "homebrew/HomebrewGlobalTurn.h"

#include <QtTest>

using namespace tarnova;

namespace {

QCoro::Task<> takeTurn(HomebrewGlobalTurn& turn, QStringList& holders, QString name)
{
    auto acquiring = turn.acquire();
    co_await acquiring;
    holders.append(name);
}

} // namespace

class tst_HomebrewGlobalTurn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waitersAreServedInOrder();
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

QTEST_GUILESS_MAIN(tst_HomebrewGlobalTurn)
#include "tst_HomebrewGlobalTurn.moc"

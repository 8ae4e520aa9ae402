/*
 * Checks the texts a StatusBarState offers by changing the objects it watches and reading the
 * result back. Operations take the path of the real program: events are applied to a
 * CaskOperationStore, and the bar built on that store answers through hasOperation and
 * operationText. Further tests add a HomebrewGlobalTurn that waits for a future and a
 * SettingsSaveNotice over a defaults file whose lock is held. Wherever a bar is built, the objects
 * it points to are declared before it, so that they outlive it.
 */
#include "views/main/StatusBarState.h"

#include "homebrew/CaskOperationStore.h"
#include "support/Localizable.h"
#include "views/design/SettingsSaveNotice.h"

#include <QLockFile>
#include <QTemporaryDir>

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;

// The status bar's two texts: the information line from its three values,
// and the summary of the operations a real store holds.
class tst_StatusBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void informationLine_data();
    void informationLine();
    void operationText_data();
    void operationText();
    void followsTheStoreAndItsValues();
    void saysWhenEarlierRunsGoFirst();
    void saysWhenTheSettingsCannotBeSaved();
};

namespace {

using Phase = CaskOperationPhase;
using Action = CaskAction;

// One operation as the tables write it. The defaults keep rows short: {"Alpha"} is an install in
// its download phase with no byte counts.
struct Running {
    QString name;
    Action action = Action::installing;
    Phase phase = Phase::downloading;
    std::optional<qint64> completed;
    std::optional<qint64> total;
};

void start(CaskOperationStore& store, const Running& running)
{
    CaskOperationProgress progress;
    // The lower-case name is the key in the store. Later steps that clear or queue an operation
    // must use the same form, "alpha" for Alpha, to reach the same one.
    progress.token = running.name.toLower();
    progress.displayName = running.name;
    progress.action = running.action;
    progress.phase = running.phase;
    progress.completedBytes = running.completed;
    progress.totalBytes = running.total;
    store.apply(CaskOperationEvent::start(progress, true), progress.token);
}

} // namespace

void tst_StatusBar::informationLine_data()
{
    QTest::addColumn<std::optional<QString>>("brew");
    QTest::addColumn<qint64>("casks");
    QTest::addColumn<std::optional<QString>>("release");
    QTest::addColumn<QString>("line");
    const std::optional<QString> none;
    // Plain literals may fill the QString column because Qt Test converts them from UTF-8, which
    // also carries the middle dots and ellipses used in these tables.
    QTest::newRow("nothing known: the tap alone") << none << qint64(0) << none << "tap homebrew/cask";
    QTest::newRow("everything") << std::optional<QString>(QStringLiteral("4.5.0")) << qint64(7600)
                                << std::optional<QString>(QStringLiteral("v2026.12.01"))
                                << "brew 4.5.0 · tap homebrew/cask · 7,600 casks · v2026.12.01";
    // A count of 0 drops out together with its separator, so no empty part is left between the tap
    // and the release.
    QTest::newRow("empty catalogue: no count") << std::optional<QString>(QStringLiteral("4.5.0")) << qint64(0)
                                               << std::optional<QString>(QStringLiteral("v2026.12.01"))
                                               << "brew 4.5.0 · tap homebrew/cask · v2026.12.01";
    // The singular is used for exactly 1; the 7600 above gets the plural and a thousands
    // separator.
    QTest::newRow("count alone") << none << qint64(1) << none << "tap homebrew/cask · 1 cask";
}

void tst_StatusBar::informationLine()
{
    QFETCH(std::optional<QString>, brew);
    QFETCH(qint64, casks);
    QFETCH(std::optional<QString>, release);
    QFETCH(QString, line);
    QCOMPARE(statusBarInfoLine(brew, casks, release), line);
}

void tst_StatusBar::operationText_data()
{
    QTest::addColumn<QList<Running>>("running");
    QTest::addColumn<QList<Running>>("queued");
    QTest::addColumn<std::optional<CaskUpdateAllProgress>>("updateAll");
    QTest::addColumn<QString>("text");
    const std::optional<CaskUpdateAllProgress> noRun;
    QTest::newRow("nothing") << QList<Running>{} << QList<Running>{} << noRun << QString();
    // A queued operation has not started, so it gives neither text nor indicator.
    QTest::newRow("only queued: no indicator")
        << QList<Running>{} << QList<Running>{{QStringLiteral("Alpha")}} << noRun << QString();
    // Units are decimal and the total's unit serves both numbers: 12,345,678 bytes are 12.3 MB
    // after rounding to one place, and 50,000,000 are written as 50, without ".0".
    QTest::newRow("one download with bytes")
        << QList<Running>{{QStringLiteral("Alpha"), Action::installing, Phase::downloading, 12'345'678, 50'000'000}}
        << QList<Running>{} << noRun << "Downloading Alpha · 12.3 / 50 MB";
    QTest::newRow("more than the total shows the total")
        << QList<Running>{{QStringLiteral("Alpha"), Action::updating, Phase::downloading, 60'000'000, 50'000'000}}
        << QList<Running>{} << noRun << "Downloading Alpha · 50 / 50 MB";
    // The amount is held between 0 and the total: -5 becomes 0 here, as 60 MB became 50 MB in the
    // row before. With a total of 512 the unit is B.
    QTest::newRow("a negative amount shows as nothing done")
        << QList<Running>{{QStringLiteral("Alpha"), Action::installing, Phase::downloading, -5, 512}}
        << QList<Running>{} << noRun << "Downloading Alpha · 0 / 512 B";
    // A total of 0 is treated like an unknown one, so the amounts give way to the ellipsis.
    QTest::newRow("no total: the ellipsis")
        << QList<Running>{{QStringLiteral("Alpha"), Action::installing, Phase::downloading, 0, 0}}
        << QList<Running>{} << noRun << "Downloading Alpha…";
    // While verifying, the phase alone picks the verb; that the action is adopting doesn't show.
    QTest::newRow("verifying") << QList<Running>{{QStringLiteral("Alpha"), Action::adopting, Phase::verifying}}
                               << QList<Running>{} << noRun << "Verifying Alpha…";
    // An operation is counted by its phase while it downloads and by its action once it is
    // performing, so two installs end up in two groups here.
    QTest::newRow("two at once: counts, never bytes")
        << QList<Running>{{QStringLiteral("Alpha"), Action::installing, Phase::downloading, 1'000, 2'000},
                          {QStringLiteral("Beta"), Action::installing, Phase::performing}}
        << QList<Running>{} << noRun << "2 operations in progress · 1 downloading · 1 installing";
    // Downloading is named first although the updating operation was started first. Gamma has no
    // byte counts and still counts as a download, which makes 2.
    QTest::newRow("three, grouped in a fixed order")
        << QList<Running>{{QStringLiteral("Alpha"), Action::updating, Phase::performing},
                          {QStringLiteral("Beta"), Action::installing, Phase::downloading, 1, 2},
                          {QStringLiteral("Gamma"), Action::installing, Phase::downloading}}
        << QList<Running>{} << noRun << "3 operations in progress · 2 downloading · 1 updating";
    QTest::newRow("update all, the current cask downloading")
        << QList<Running>{{QStringLiteral("Alpha"), Action::updating, Phase::downloading, 12'345'678, 50'000'000}}
        << QList<Running>{}
        << std::optional(CaskUpdateAllProgress{2, 5, QStringLiteral("alpha"), QStringLiteral("Alpha")})
        << "Updating 2 of 5 · Alpha · 12.3 / 50 MB";
    // With no operation in the store, the name has to come from the progress value itself, and the
    // bar still counts as busy.
    QTest::newRow("update all between two casks")
        << QList<Running>{} << QList<Running>{}
        << std::optional(CaskUpdateAllProgress{2, 5, QStringLiteral("alpha"), QStringLiteral("Alpha")})
        << "Updating 2 of 5 · Alpha";
}

void tst_StatusBar::operationText()
{
    QFETCH(QList<Running>, running);
    QFETCH(QList<Running>, queued);
    QFETCH(std::optional<CaskUpdateAllProgress>, updateAll);
    QFETCH(QString, text);
    CaskOperationStore store;
    StatusBarState bar(&store);
    for (const Running& each : running)
        start(store, each);
    for (const Running& each : queued)
        store.apply(CaskOperationEvent::queue(each.action), each.name.toLower());
    if (updateAll) {
        // QVERIFY returns from the test if the run can't begin, so progress is set just for a run
        // that has begun.
        QVERIFY(store.beginUpdateAll());
        store.setUpdateAllProgress(*updateAll);
    }
    // The indicator and the text must agree: an empty expected text also means that no operation
    // is reported.
    QCOMPARE(bar.hasOperation(), !text.isEmpty());
    QCOMPARE(bar.operationText(), text);
}

void tst_StatusBar::followsTheStoreAndItsValues()
{
    CaskOperationStore store;
    StatusBarState bar(&store);
    QSignalSpy operation(&bar, &StatusBarState::operationChanged);
    QSignalSpy info(&bar, &StatusBarState::infoLineChanged);

    // One applied event is to give one operationChanged, and clearing by token below gives the
    // second.
    start(store, {QStringLiteral("Alpha"), Action::installing, Phase::downloading, 1'000'000, 4'000'000});
    QCOMPARE(operation.count(), 1);
    QCOMPARE(bar.operationText(), QStringLiteral("Downloading Alpha · 1 / 4 MB"));
    store.apply(CaskOperationEvent::clear(), QStringLiteral("alpha"));
    QCOMPARE(operation.count(), 2);
    QVERIFY(!bar.hasOperation());

    // The second call repeats the same values and must stay silent, so the spy sees one signal.
    // The missing release leaves its part out of the line.
    bar.setInfo(QStringLiteral("4.5.0"), 3, std::nullopt);
    bar.setInfo(QStringLiteral("4.5.0"), 3, std::nullopt);
    QCOMPARE(info.count(), 1);
    QCOMPARE(bar.infoLine(), QStringLiteral("brew 4.5.0 · tap homebrew/cask · 3 casks"));
}

void tst_StatusBar::saysWhenEarlierRunsGoFirst()
{
    CaskOperationStore store;
    HomebrewGlobalTurn turn;
    StatusBarState bar(&store, turn);
    QPromise<void> earlierRuns;
    // A started promise has a future that stays unfinished until finish() is called, which lets
    // the test decide how long the earlier runs last.
    earlierRuns.start();
    turn.waitForEarlierRuns(earlierRuns.future());
    const QString waiting = QStringLiteral("Waiting for brew commands left running when Tarnova last quit…");
    // The store is still empty, so the waiting alone has to count as an operation.
    QVERIFY(bar.hasOperation());
    QCOMPARE(bar.operationText(), waiting);
    // An install asked for meanwhile waits behind them, and the line says why.
    start(store, {QStringLiteral("Alpha"), Action::installing, Phase::preparing});
    QCOMPARE(bar.operationText(), waiting);

    earlierRuns.finish();
    // The end of the future may arrive through the event loop; QTRY_COMPARE keeps the loop running
    // while it retries, where a plain compare could look too early. The install hidden behind the
    // waiting text then appears with its own phase.
    QTRY_COMPARE(bar.operationText(), QStringLiteral("Preparing Alpha…"));
    store.apply(CaskOperationEvent::clear(), QStringLiteral("alpha"));
    QVERIFY(!bar.hasOperation());
}

void tst_StatusBar::saysWhenTheSettingsCannotBeSaved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    UserDefaults defaults(path);
    // The lock below is held by this same thread and can't be released while setValue runs, so any
    // waiting would just delay the failure.
    defaults.setLockWait(0);
    SettingsSaveNotice notice(defaults, dir.path());
    CaskOperationStore store;
    StatusBarState bar(&store);
    bar.setSaveNotice(&notice);
    // Attached after setSaveNotice, so that handing over the notice isn't counted among the
    // changes.
    QSignalSpy changes(&bar, &StatusBarState::noticeChanged);

    // Takes the lock under the name the store uses for its file, the path plus ".lock". With
    // another name the write would go through and no notice would appear.
    QLockFile held(path + QStringLiteral(".lock"));
    QVERIFY(held.lock());
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
    QCOMPARE(bar.notice(), localized(QStringLiteral("settings.saveFailed.busy")));
    held.unlock();
    // With the lock free again this write succeeds, and that success takes the notice away. The
    // two changes counted below are its coming and its going.
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("grid"));
    QCOMPARE(bar.notice(), QString());
    QCOMPARE(changes.count(), 2);
}

QTEST_GUILESS_MAIN(tst_StatusBar)
#include "tst_StatusBar.moc"

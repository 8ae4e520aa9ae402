/*
 * Tests UpdaterService by driving it from both sides: service methods are called as a settings
 * pane would, and a scripted updater reports state changes as a real one would. Most tests build a
 * Harness, change the updater through its reference, then check the service's properties, its
 * signal counts and the calls the updater recorded. Signals are compared with QSignalSpy right
 * after each call, with no event loop run in between, so state has to pass between the two
 * synchronously. One test uses a default-built service with no scripted updater, and two check
 * free functions directly.
 */
#include "views/settings/UpdaterService.h"

#include "support/CrashReporter.h"

#include "SettingsStandIns.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;

namespace {

using ScriptedUpdater = test::StandInUpdater;

// Hands the scripted updater to the service while keeping a reference, so a test can go on
// steering an object it no longer owns. The reference is usable only while the service keeps that
// updater alive.
struct Harness {
    explicit Harness(std::unique_ptr<ScriptedUpdater> scripted = std::make_unique<ScriptedUpdater>())
        : updater(*scripted), service(std::move(scripted))
    {
    }
    // Must stay declared before service. Members are initialised in declaration order, so the
    // reference is bound while the unique_ptr still holds the object; with the two swapped, the
    // pointer would be dereferenced after being moved from.
    ScriptedUpdater& updater;
    UpdaterService service;
};

} // namespace

// Qt Test runs the private slots in declaration order and pairs each _data slot with the test of
// the same name, so renaming one means renaming the other. Q_OBJECT in a .cpp file is also why the
// moc output is included at the end.
class tst_UpdaterService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mirrorsTheUpdaterFromTheStart();
    void startsOnce_data();
    void startsOnce();
    void guardedCheck_data();
    void guardedCheck();
    void checkingEndsWhenTheUpdaterCanCheckAgain();
    void stagedUpdateIsFollowedByOneCheck_data();
    void stagedUpdateIsFollowedByOneCheck();
    void notifiesOnlyOnChange();
    void automaticChecksAreTheUpdaters();
    void modalAlertsPauseHangTracking();
    void liveUpdaterWithoutFeed();
    void checkControl_data();
    void checkControl();
    void checkControlFollowsTheService();
    void lastCheckText();
};

void tst_UpdaterService::mirrorsTheUpdaterFromTheStart()
{
    auto scripted = std::make_unique<ScriptedUpdater>();
    const QDateTime checked(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC);
    // Set before the service exists and with no signal emitted, so the values checked below can
    // only come from the service reading the updater while it is constructed.
    scripted->canCheck = true;
    scripted->date = checked;
    scripted->outcome = UpdateAvailable{"1.5.0", QUrl("https://e.com/1.5.0")};
    Harness harness(std::move(scripted));

    QVERIFY(harness.service.canCheckForUpdates());
    QVERIFY(!harness.service.isCheckingForUpdates());
    QCOMPARE(harness.service.lastUpdateCheckDate(), checked);
    QCOMPARE(harness.service.availableUpdateVersion(), QStringLiteral("1.5.0"));
    QCOMPARE(harness.service.availableUpdatePage(), QUrl("https://e.com/1.5.0"));
    QCOMPARE(harness.service.lastCheckStatusText(), QStringLiteral("Tarnova 1.5.0 is available."));
    // Construction reads state and sets the delegate but must not start the updater; that waits
    // for start().
    QCOMPARE(harness.updater.starts, 0);
    QVERIFY(harness.updater.delegate());

    QSignalSpy found(&harness.service, &UpdaterService::updateFound);
    // The updater's own signal has to come out again as the service's updateFound, once per
    // emission.
    emit harness.updater.updateFound(QStringLiteral("1.6.0"), QUrl("https://e.com/1.6.0"));
    QCOMPARE(found.size(), 1);
}

void tst_UpdaterService::startsOnce_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("backgroundChecks");
    QTest::newRow("automatic checks on") << true << 1;
    QTest::newRow("automatic checks off") << false << 0;
}

void tst_UpdaterService::startsOnce()
{
    QFETCH(bool, automatic);
    QFETCH(int, backgroundChecks);
    Harness harness;
    harness.updater.automatic = automatic;
    harness.service.start();
    // The second call must add nothing: with automatic checks on, both counters stay at 1 rather
    // than reaching 2.
    harness.service.start();
    QCOMPARE(harness.updater.starts, 1);
    QCOMPARE(harness.updater.backgroundChecks, backgroundChecks);
    QCOMPARE(harness.updater.userChecks, 0);
}

void tst_UpdaterService::guardedCheck_data()
{
    QTest::addColumn<bool>("canCheck");
    QTest::addColumn<bool>("inProgress");
    QTest::addColumn<int>("userChecks");
    QTest::addColumn<bool>("checking");
    QTest::newRow("may not check") << false << false << 0 << false;
    QTest::newRow("may check") << true << false << 1 << true;
    // The request still reaches the updater, so userChecks is 1, but the service does not show
    // checking because an update is already under way.
    QTest::newRow("update in progress") << true << true << 1 << false;
}

void tst_UpdaterService::guardedCheck()
{
    QFETCH(bool, canCheck);
    QFETCH(bool, inProgress);
    QFETCH(int, userChecks);
    QFETCH(bool, checking);
    Harness harness;
    harness.updater.reportCanCheck(canCheck);
    harness.updater.inProgress = inProgress;
    QSignalSpy changes(&harness.service, &UpdaterService::isCheckingForUpdatesChanged);

    harness.service.checkForUpdates();
    QCOMPARE(harness.updater.userChecks, userChecks);
    QCOMPARE(harness.service.isCheckingForUpdates(), checking);
    QCOMPARE(changes.size(), checking ? 1 : 0);
}

void tst_UpdaterService::checkingEndsWhenTheUpdaterCanCheckAgain()
{
    Harness harness;
    harness.updater.reportCanCheck(true);
    harness.service.checkForUpdates();
    QVERIFY(harness.service.isCheckingForUpdates());

    // Losing the ability to check does not end the check. The checking flag clears on the later
    // report of true.
    harness.updater.reportCanCheck(false);
    QVERIFY(harness.service.isCheckingForUpdates());
    QVERIFY(!harness.service.canCheckForUpdates());
    // A second press while the updater is busy goes nowhere.
    harness.service.checkForUpdates();
    QCOMPARE(harness.updater.userChecks, 1);

    harness.updater.reportCanCheck(true);
    QVERIFY(!harness.service.isCheckingForUpdates());
    QVERIFY(harness.service.canCheckForUpdates());

    // A check the updater starts by itself never shows as checking.
    harness.service.start();
    harness.updater.reportCanCheck(false);
    harness.updater.reportCanCheck(true);
    QVERIFY(!harness.service.isCheckingForUpdates());
}

void tst_UpdaterService::stagedUpdateIsFollowedByOneCheck_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("followUps");
    QTest::newRow("automatic checks on") << true << 1;
    QTest::newRow("automatic checks off") << false << 0;
}

void tst_UpdaterService::stagedUpdateIsFollowedByOneCheck()
{
    QFETCH(bool, automatic);
    QFETCH(int, followUps);
    Harness harness;
    harness.updater.automatic = automatic;
    // The updater is busy when the update is staged, so the follow-up check has to wait for a
    // report of true.
    harness.updater.reportCanCheck(false);

    QVERIFY(!harness.updater.stageUpdate());
    QCOMPARE(harness.updater.immediateInstalls, 0);
    harness.updater.reportCanCheck(false);
    QCOMPARE(harness.updater.userChecks, 0);
    harness.updater.reportCanCheck(true);
    QCOMPARE(harness.updater.userChecks, followUps);
    // The pending follow-up is used up by the first report of true. With automatic checks on,
    // userChecks goes 0, 1, 1; with them off it stays 0.
    harness.updater.reportCanCheck(true);
    QCOMPARE(harness.updater.userChecks, followUps);
    // The follow-up is the updater's own business, not a check the pane waits for.
    QVERIFY(!harness.service.isCheckingForUpdates());
}

void tst_UpdaterService::notifiesOnlyOnChange()
{
    Harness harness;
    QSignalSpy canCheck(&harness.service, &UpdaterService::canCheckForUpdatesChanged);
    QSignalSpy dates(&harness.service, &UpdaterService::lastUpdateCheckDateChanged);
    QSignalSpy outcomes(&harness.service, &UpdaterService::lastCheckOutcomeChanged);

    // A fresh service already holds false, so this report changes nothing and must stay silent.
    harness.updater.reportCanCheck(false);
    QCOMPARE(canCheck.size(), 0);
    harness.updater.reportCanCheck(true);
    QCOMPARE(canCheck.size(), 1);

    const QDateTime checked(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC);
    harness.updater.reportDate(checked);
    harness.updater.reportDate(checked);
    QCOMPARE(dates.size(), 1);
    QCOMPARE(harness.service.lastUpdateCheckDateValue(), checked);

    harness.updater.outcome = UpToDate{"1.4.0"};
    // The signal carries no value, so the service rereads the outcome from the updater. The second
    // emission finds the same outcome and is not passed on.
    emit harness.updater.lastCheckOutcomeChanged();
    emit harness.updater.lastCheckOutcomeChanged();
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(harness.service.lastCheckStatusText(), QStringLiteral("Tarnova is up to date."));
    QCOMPARE(harness.service.availableUpdateVersion(), QString());
}

void tst_UpdaterService::automaticChecksAreTheUpdaters()
{
    Harness harness;
    QSignalSpy switched(&harness.service, &UpdaterService::automaticallyChecksForUpdatesChanged);
    harness.service.setAutomaticallyChecksForUpdates(false);
    QVERIFY(!harness.updater.automatic);
    QVERIFY(!harness.service.automaticallyChecksForUpdates());
    harness.service.setAutomaticallyChecksForUpdates(false);
    // Every turn of the switch is written; only a change is announced.
    QCOMPARE(harness.updater.settingWrites, 2);
    QCOMPARE(switched.size(), 1);
    // Goes through the meta-object by name, as a binding would. If the property were renamed,
    // setProperty would merely add a dynamic property and the updater's setting would stay false.
    harness.service.setProperty("automaticallyChecksForUpdates", true);
    QVERIFY(harness.updater.automatic);
    QCOMPARE(switched.size(), 2);
}

void tst_UpdaterService::modalAlertsPauseHangTracking()
{
    Harness harness;
    CrashReportingAdapter& adapter = CrashReportingAdapter::shared();
    // The adapter is shared across the process, so the test measures against the current count
    // instead of assuming zero. Each "will show" call needs its matching "did show" call to bring
    // the count back.
    const int before = adapter.modalCount();
    harness.updater.delegate()->updaterWillShowModalAlert();
    QCOMPARE(adapter.modalCount(), before + 1);
    harness.updater.delegate()->updaterDidShowModalAlert();
    QCOMPARE(adapter.modalCount(), before);
}

void tst_UpdaterService::liveUpdaterWithoutFeed()
{
    // Declared before the service so that it is destroyed after it.
    test::ScopedStandardDefaults defaults;
    UpdaterService service;
    QVERIFY(!service.canCheckForUpdates());
    QVERIFY(service.automaticallyChecksForUpdates());

    service.start();
    // Starting is what turns this from false to true, even without a feed.
    QVERIFY(service.canCheckForUpdates());
    QCOMPARE(service.lastCheckOutcome(), UpdateCheckOutcome(NoReleaseFeed{}));
    QCOMPARE(service.lastCheckStatusText(),
             QStringLiteral("No release feed is set, so Tarnova can't check for updates."));
    QCOMPARE(service.lastUpdateCheckDate(), std::nullopt);

    service.checkForUpdates();
    // Without a feed the check is over by the time the call returns, so no checking state is left
    // behind.
    QVERIFY(!service.isCheckingForUpdates());
    QVERIFY(service.canCheckForUpdates());
}

void tst_UpdaterService::checkControl_data()
{
    QTest::addColumn<bool>("canCheck");
    QTest::addColumn<bool>("checking");
    QTest::addColumn<QString>("control");
    QTest::newRow("able to check") << true << false << "checkNow";
    QTest::newRow("unable to check") << false << false << "checkNowDisabled";
    QTest::newRow("checking") << false << true << "checking";
    // Checking takes precedence over being able to check.
    QTest::newRow("checking, able again") << true << true << "checking";
}

void tst_UpdaterService::checkControl()
{
    QFETCH(bool, canCheck);
    QFETCH(bool, checking);
    QFETCH(QString, control);
    QCOMPARE(rawValue(updateCheckControl(canCheck, checking)), control);
}

void tst_UpdaterService::checkControlFollowsTheService()
{
    Harness harness;
    QCOMPARE(harness.service.checkControlRawValue(), QStringLiteral("checkNowDisabled"));
    QSignalSpy changes(&harness.service, &UpdaterService::checkControlChanged);

    harness.updater.reportCanCheck(true);
    QCOMPARE(harness.service.checkControlRawValue(), QStringLiteral("checkNow"));
    harness.service.checkForUpdates();
    QCOMPARE(harness.service.checkControlRawValue(), QStringLiteral("checking"));
    // The check under way: the updater cannot start another, and the pane keeps its indicator.
    harness.updater.reportCanCheck(false);
    QCOMPARE(harness.service.checkControlRawValue(), QStringLiteral("checking"));
    harness.updater.reportCanCheck(true);
    QCOMPARE(harness.service.checkControlRawValue(), QStringLiteral("checkNow"));
    // The three changes are checkNowDisabled to checkNow, checkNow to checking, and checking back
    // to checkNow. The report of false during the check left the control as it was and so added
    // none.
    QCOMPARE(changes.size(), 3);

    // A background check never shows the indicator; the button only follows the flag.
    harness.updater.reportCanCheck(false);
    QCOMPARE(harness.service.checkControlRawValue(), QStringLiteral("checkNowDisabled"));
}

void tst_UpdaterService::lastCheckText()
{
    QCOMPARE(lastUpdateCheckText(std::nullopt), QStringLiteral("Last checked: Never"));
    const QDateTime moment(QDate(2026, 3, 14), QTime(21, 5), Qt::UTC);
    // Passing the locale and time zone keeps the result independent of the machine: 21:05 UTC
    // becomes 9:05 PM, with a narrow no-break space (U+202F) before PM.
    QCOMPARE(lastUpdateCheckText(moment, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("UTC")),
             QStringLiteral("Last checked: Mar 14, 2026, 9:05\u202fPM"));

    Harness harness;
    QSignalSpy changes(&harness.service, &UpdaterService::lastUpdateCheckDateChanged);
    harness.updater.reportDate(moment);
    QCOMPARE(changes.size(), 1);
    // This overload is given no locale or zone, so only the fixed prefix and the absence of
    // "Never" are checked, not the formatted date.
    QVERIFY(harness.service.lastUpdateCheckText().startsWith(QStringLiteral("Last checked: ")));
    QVERIFY(!harness.service.lastUpdateCheckText().endsWith(QStringLiteral("Never")));
}

// Runs the tests under a QCoreApplication, so no display is needed; code that requires widgets or
// a GUI application cannot be tested here.
QTEST_GUILESS_MAIN(tst_UpdaterService)
#include "tst_UpdaterService.moc"

#include "views/settings/GeneralSettingsModel.h"

#include "support/CrashReporter.h"
#include "support/UserDefaults.h"

#include "ReportCollector.h"
#include "TaskWaiting.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using AppManagementPermission::Status;

// Lets Status be a column of a test table. The macro has to stand at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(tarnova::AppManagementPermission::Status)

namespace {

// A login-item registry that can refuse a change, or hold it for the
// user's approval (it then keeps reading as off).
class RegistryStandIn final : public LoginItemManaging {
public:
    enum class Answer { accept, refuse, holdForApproval };

    explicit RegistryStandIn(bool enabled, Answer answer) : enabled_(enabled), answer_(answer) {}
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override
    {
        // Throws before the assignment, so a refused change leaves enabled_ as it was.
        if (answer_ == Answer::refuse)
            throw LoginItemError(LoginItemError::writeFailed);
        // With accept the flag takes the wanted value. With holdForApproval a wanted true still
        // ends as false, and no exception tells the caller so; it has to read isEnabled() again to
        // find out.
        enabled_ = enabled && answer_ == Answer::accept;
    }

private:
    bool enabled_;
    Answer answer_;
};

// Answers every probe with the status it currently holds.
class PermissionStandIn final : public AppManagementPermissionProviding {
public:
    // The coroutine never suspends, so it answers with the status held at the time of the call. A
    // test sets the member first and refreshes afterwards.
    QCoro::Task<Status> currentStatus() override { co_return status; }
    Status status = Status::unknown;
};

// An application whose return to the front the test announces.
class ActivationStandIn final : public ApplicationActivationNotifying {
public:
    void becomeActive() { emit applicationDidBecomeActive(); }
};

// Counts the probes it answers.
class CountingPermission final : public AppManagementPermissionProviding {
public:
    QCoro::Task<Status> currentStatus() override
    {
        // Counts calls rather than changes: the answer is the same unknown each time, so no change
        // signal could stand in for this number.
        ++probes;
        co_return Status::unknown;
    }
    int probes = 0;
};

} // namespace

Q_DECLARE_METATYPE(RegistryStandIn::Answer)

class tst_GeneralSettingsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startsFromTheRegistry();
    void launchAtLoginFollowsTheRegistry_data();
    void launchAtLoginFollowsTheRegistry();
    void refreshReportsOnlyChanges();
    void statusPresentation_data();
    void statusPresentation();
    void measuredWhenShownAndOnReturnWhileShown();
    void launchAtLoginReadAgainWhenShown();
    void descriptionFitsTheSystem();

private:
    // Declared before the collector, so it is destroyed after it.
    test::ScopedStandardDefaults defaults_;
    // A member rather than a local of initTestCase(), because the later tests still send reports
    // to it.
    std::unique_ptr<test::ReportCollector> collector_;
};

void tst_GeneralSettingsModel::initTestCase()
{
    // Reports go to a collector on loopback, with consent given by default.
    collector_ = std::make_unique<test::ReportCollector>();
    // The endpoint is stored before the refresh, so that the refresh finds it in the defaults.
    UserDefaults::standard().setValue(crashReportEndpointKey(), collector_->endpoint().toString());
    refreshCrashReporting();
    // A failure here keeps Qt Test from running the test functions, which would otherwise count
    // reports from a client that is not running.
    QVERIFY(CrashReportingClient::shared().isRunning());
}

void tst_GeneralSettingsModel::startsFromTheRegistry()
{
    GeneralSettingsModel model(std::make_unique<RegistryStandIn>(true, RegistryStandIn::Answer::accept),
                               std::make_unique<PermissionStandIn>());
    // Nothing was set or refreshed yet, so this true can come only from the registry, read while
    // the model was built.
    QVERIFY(model.launchAtLogin());
    QCOMPARE(model.appManagement(), Status::unknown);
}

void tst_GeneralSettingsModel::launchAtLoginFollowsTheRegistry_data()
{
    QTest::addColumn<bool>("initially");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<RegistryStandIn::Answer>("answer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("reports");
    QTest::newRow("turned on") << false << true << RegistryStandIn::Answer::accept << true << 0;
    QTest::newRow("turned off") << true << false << RegistryStandIn::Answer::accept << false << 0;
    QTest::newRow("refused") << false << true << RegistryStandIn::Answer::refuse << false << 1;
    // Ends as off, like a refusal, but nothing is thrown, so no report may be sent. The reports
    // column is what tells the two rows apart.
    QTest::newRow("held for approval") << false << true << RegistryStandIn::Answer::holdForApproval << false << 0;
}

void tst_GeneralSettingsModel::launchAtLoginFollowsTheRegistry()
{
    QFETCH(bool, initially);
    QFETCH(bool, wanted);
    QFETCH(RegistryStandIn::Answer, answer);
    QFETCH(bool, shown);
    QFETCH(int, reports);

    GeneralSettingsModel model(std::make_unique<RegistryStandIn>(initially, answer),
                               std::make_unique<PermissionStandIn>());
    // Attached after construction, so the first reading of the registry cannot count as a change.
    QSignalSpy changes(&model, &GeneralSettingsModel::launchAtLoginChanged);
    // The client is shared by the rows and keeps its events, so the test compares the growth of
    // the list and not its length.
    const qsizetype sentBefore = CrashReportingClient::shared().sentEvents().size();

    model.setLaunchAtLogin(wanted);
    QCOMPARE(model.launchAtLogin(), shown);
    // The signal follows the value shown, not the value asked for: "turned on" goes from false to
    // true and gives 1, while "refused" stays at false and gives 0.
    QCOMPARE(changes.size(), initially == shown ? 0 : 1);
    const QList<CrashEvent> sent = CrashReportingClient::shared().sentEvents();
    QCOMPARE(sent.size() - sentBefore, reports);
    // The comparison above has already shown that an event was added, so constLast() has an
    // element to return and it is the new one.
    if (reports)
        QCOMPARE(sent.constLast().exceptions.constFirst().type, QStringLiteral("LoginItemError"));
}

void tst_GeneralSettingsModel::refreshReportsOnlyChanges()
{
    auto provider = std::make_unique<PermissionStandIn>();
    // The model owns the provider after the move; the reference stays valid as long as the model
    // lives.
    PermissionStandIn& permission = *provider;
    GeneralSettingsModel model(std::make_unique<RegistryStandIn>(false, RegistryStandIn::Answer::accept),
                               std::move(provider));
    QSignalSpy changes(&model, &GeneralSettingsModel::appManagementChanged);

    test::waitForTask(model.refreshAppManagement());
    // The probe answered unknown, which the model already held, so no signal is due.
    QCOMPARE(changes.size(), 0);

    permission.status = Status::granted;
    test::waitForTask(model.refreshAppManagement());
    QCOMPARE(model.appManagement(), Status::granted);
    // The pane words it for this system: on one without the permission the
    // badge says that it does not apply, whatever was measured.
    QCOMPARE(model.appManagementText(), systemHasAppManagementSettings() ? QStringLiteral("Granted")
                                                                         : QStringLiteral("Not Applicable"));
    QCOMPARE(changes.size(), 1);

    // A second granted in a row is measured again but changes nothing, so the count stays at 1.
    test::waitForTask(model.refreshAppManagement());
    QCOMPARE(changes.size(), 1);

    permission.status = Status::denied;
    test::waitForTask(model.refreshAppManagement());
    QCOMPARE(model.appManagement(), Status::denied);
    QCOMPARE(changes.size(), 2);
}

void tst_GeneralSettingsModel::statusPresentation_data()
{
    QTest::addColumn<Status>("status");
    QTest::addColumn<bool>("systemHasPermission");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<bool>("button");
    QTest::newRow("granted") << Status::granted << true << "checkmark.circle.fill" << "Granted" << true << false;
    // Denied and unknown both offer the button; granted does not need it.
    QTest::newRow("denied") << Status::denied << true << "xmark.circle.fill" << "Not Granted" << false << true;
    QTest::newRow("unknown") << Status::unknown << true << "questionmark.circle" << "Unknown" << false << true;
    // A system without the permission: whatever a probe answered, the badge
    // beside "no such permission" says that it does not apply, in a neutral
    // tone, and no button that would do nothing.
    for (const auto& [name, status] : {std::pair{"unknown, no permission", Status::unknown},
                                       std::pair{"denied, no permission", Status::denied},
                                       std::pair{"granted, no permission", Status::granted}})
        QTest::newRow(name) << status << false << "minus.circle" << "Not Applicable" << false << false;
}

void tst_GeneralSettingsModel::statusPresentation()
{
    QFETCH(Status, status);
    QFETCH(bool, systemHasPermission);
    QFETCH(QString, symbol);
    QFETCH(QString, text);
    QFETCH(bool, positive);
    QFETCH(bool, button);
    // The inner parentheses keep the commas between the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(appManagementStatusPresentation(status, systemHasPermission),
             (AppManagementStatusPresentation{symbol, text, positive, button}));
}

void tst_GeneralSettingsModel::measuredWhenShownAndOnReturnWhileShown()
{
    auto provider = std::make_unique<CountingPermission>();
    CountingPermission& permission = *provider;
    auto notifier = std::make_unique<ActivationStandIn>();
    ActivationStandIn& activation = *notifier;
    GeneralSettingsModel model(std::make_unique<RegistryStandIn>(false, RegistryStandIn::Answer::accept),
                               std::move(provider), std::move(notifier));
    // The pane has not been shown yet, so coming back to the front must not cause a probe.
    activation.becomeActive();
    QCOMPARE(permission.probes, 0);

    model.setShown(true);
    // The model starts this probe itself and the test has no task to wait for, so the count is
    // polled.
    QTRY_COMPARE(permission.probes, 1);
    // Showing a pane that is already shown is no new showing. The total of 2 is one probe for the
    // first showing and one for the return to the front.
    model.setShown(true);
    activation.becomeActive();
    QTRY_COMPARE(permission.probes, 2);

    // Once hidden, the model ignores activation again and the count stays at 2.
    model.setShown(false);
    activation.becomeActive();
    QCOMPARE(permission.probes, 2);
}

void tst_GeneralSettingsModel::launchAtLoginReadAgainWhenShown()
{
    auto manager = std::make_unique<RegistryStandIn>(false, RegistryStandIn::Answer::accept);
    RegistryStandIn& registry = *manager;
    GeneralSettingsModel model(std::move(manager), std::make_unique<PermissionStandIn>());
    model.setShown(true);
    model.setShown(false);

    // Turned on elsewhere (the desktop's own settings) while the pane was away.
    registry.setEnabled(true);
    // Still false although the registry now says true: launchAtLogin() gives the model's own copy,
    // not a live reading.
    QVERIFY(!model.launchAtLogin());
    QSignalSpy changes(&model, &GeneralSettingsModel::launchAtLoginChanged);
    // Being shown again makes the model read the registry. The copy goes from false to true, which
    // is one signal.
    model.setShown(true);
    QVERIFY(model.launchAtLogin());
    QCOMPARE(changes.size(), 1);
}

void tst_GeneralSettingsModel::descriptionFitsTheSystem()
{
    // The argument says whether the system has the permission. That wording is compared in full,
    // the other by its opening words.
    QCOMPARE(appManagementDescription(true),
             QStringLiteral("App Management lets Tarnova update and replace apps in your Applications folder."));
    QVERIFY(appManagementDescription(false).startsWith(QStringLiteral("This system has no App Management permission")));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_GeneralSettingsModel)
#include "tst_GeneralSettingsModel.moc"

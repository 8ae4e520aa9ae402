/*
 * Checks what the interface is told about a cask's operation: the alert a state leads to, and the
 * presentation the service assembles for one cask from local state, installation snapshot and
 * operation store. The alert tests work on plain values and need no service. The presentation rows
 * each build a fresh harness, put applications on disk, register a catalogue and refresh. They
 * then apply events straight to the store, so a queued, running or failed state is reached without
 * any brew process.
 */
#include "ServiceHarness.h"

#include "TestSupport.h"

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Everything but the token is fixed, so two requests from here differ only when their tokens do.
// alertEquality relies on that.
CaskAdoptionRequest request(const QString& token)
{
    CaskAdoptionPlan plan;
    plan.homebrewVersion = QStringLiteral("2.0");
    return {cask(token, {}, std::nullopt), CaskAdoptionIntent::planned, plan};
}

// Message and title are constant, so failures built here differ only in kind and recoveries, and
// an unequal pair points at one of those two.
CaskOperationFailure failure(CaskOperationFailure::Kind kind, QSet<CaskRecoveryAction> recoveries = {})
{
    return {kind, QStringLiteral("It went wrong."), QStringLiteral("Title"), std::move(recoveries)};
}

CaskOperationProgress progress(const QString& token, CaskAction action)
{
    return {token, token, action, CaskOperationPhase::preparing, std::nullopt, std::nullopt};
}

} // namespace

// Lets the optionals be column types: addColumn and QFETCH find a column's type through Qt's
// meta-type system.
Q_DECLARE_METATYPE(std::optional<CaskOperationState>)
Q_DECLARE_METATYPE(std::optional<CaskActionAlert>)

class tst_CaskActionPresentation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void alerts_data();
    void alerts();
    void alertEquality();
    void presentation_data();
    void presentation();

private:
    // Held by the test object, so the scoped defaults last through every test function and end
    // with the object.
    std::unique_ptr<ScopedStandardDefaults> standard_;
};

// Qt Test calls this once before the first test function, so each harness is built with the scoped
// defaults already in place.
void tst_CaskActionPresentation::initTestCase()
{
    standard_ = std::make_unique<ScopedStandardDefaults>();
}

void tst_CaskActionPresentation::alerts_data()
{
    using Kind = CaskOperationFailure::Kind;
    QTest::addColumn<std::optional<CaskOperationState>>("state");
    QTest::addColumn<std::optional<CaskActionAlert>>("alert");

    QTest::newRow("idle") << std::optional<CaskOperationState>() << std::optional<CaskActionAlert>();
    QTest::newRow("queued") << std::optional(CaskOperationState::queued(CaskAction::updating))
                            << std::optional<CaskActionAlert>();
    QTest::newRow("running")
        << std::optional(CaskOperationState::running(progress(QStringLiteral("a"), CaskAction::installing), true, false))
        << std::optional<CaskActionAlert>();
    // The state carries a request for cask a, but permission() takes no argument, so the expected
    // alert cannot say which cask asked.
    QTest::newRow("awaiting permission, the request left behind")
        << std::optional(CaskOperationState::awaitingPermission(request(QStringLiteral("a"))))
        << std::optional(CaskActionAlert::permission());
    // Here the request must survive whole: an alert for another token would compare unequal.
    QTest::newRow("awaiting adoption") << std::optional(CaskOperationState::awaitingAdoption(request(QStringLiteral("a"))))
                                       << std::optional(CaskActionAlert::adoption(request(QStringLiteral("a"))));
    // The failure also has a title and a recovery. Neither may reach the alert, which is built
    // from the message text only.
    QTest::newRow("Homebrew missing: the message alone")
        << std::optional(CaskOperationState::failed(failure(Kind::homebrewMissing, {CaskRecoveryAction::updateHomebrew})))
        << std::optional(CaskActionAlert::homebrewMissing(QStringLiteral("It went wrong.")));
    // These kinds hand the complete failure to the alert, title and recoveries included. The
    // kind's number goes into the row name to keep the five rows apart.
    for (Kind kind : {Kind::appManagementDenied, Kind::installationPreflight, Kind::adoptionPreflight, Kind::brewCommand,
                      Kind::applicationUnavailable}) {
        const CaskOperationFailure failed = failure(kind, {CaskRecoveryAction::repairAndReinstall});
        QTest::addRow("failure of kind %d", int(kind))
            << std::optional(CaskOperationState::failed(failed)) << std::optional(CaskActionAlert::failure(failed));
    }
}

void tst_CaskActionPresentation::alerts()
{
    QFETCH(std::optional<CaskOperationState>, state);
    QFETCH(std::optional<CaskActionAlert>, alert);
    QCOMPARE(CaskActionAlert::from(state), alert);
}

// The rows of alerts() compare with ==, which would prove little if equality looked only at the
// sort of alert. These checks show that it also sees the request's token and the recoveries.
void tst_CaskActionPresentation::alertEquality()
{
    QCOMPARE(CaskActionAlert::permission(), CaskActionAlert::permission());
    QVERIFY(CaskActionAlert::adoption(request(QStringLiteral("a"))) != CaskActionAlert::adoption(request(QStringLiteral("b"))));
    const CaskOperationFailure plain = failure(CaskOperationFailure::Kind::brewCommand);
    QVERIFY(CaskActionAlert::failure(plain)
            != CaskActionAlert::failure(failure(CaskOperationFailure::Kind::brewCommand, {CaskRecoveryAction::forceUninstall})));
    // Both alerts carry the same message, so only the sort of alert can make them differ.
    QVERIFY(CaskActionAlert::homebrewMissing(plain.message) != CaskActionAlert::failure(plain));
}

void tst_CaskActionPresentation::presentation_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<QString>("otherState");
    QTest::addColumn<std::optional<CaskInstallationSource>>("source");
    QTest::addColumn<bool>("homebrewInstallation");
    QTest::addColumn<bool>("operation");
    QTest::addColumn<bool>("blocked");

    using Source = std::optional<CaskInstallationSource>;
    QTest::newRow("not on this machine") << QStringLiteral("absent") << false << QString() << Source() << false << false << false;
    QTest::newRow("installed by Homebrew")
        << QStringLiteral("keka") << false << QString() << Source(CaskInstallationSource::homebrew) << true << false << false;
    QTest::newRow("placed by hand") << QStringLiteral("charles") << false << QString()
                                    << Source(CaskInstallationSource::externalApplication) << false << false << false;
    // keka is on disk, yet no source is expected, because the empty state handed in replaces the
    // resolved one. The Homebrew installation is still found, as it comes from the snapshot.
    QTest::newRow("a cached state is used as given, however old")
        << QStringLiteral("keka") << true << QString() << Source() << true << false << false;
    QTest::newRow("its own failure") << QStringLiteral("keka") << false << QStringLiteral("keka failed")
                                     << Source(CaskInstallationSource::homebrew) << true << true << false;
    // The update is stored under its own token, so the subject has no operation of its own and is
    // blocked all the same.
    QTest::newRow("a Homebrew update queued elsewhere blocks every cask")
        << QStringLiteral("absent") << false << QStringLiteral("homebrew queued") << Source() << false << false << true;
    QTest::newRow("a Homebrew update running elsewhere")
        << QStringLiteral("charles") << false << QStringLiteral("homebrew running")
        << Source(CaskInstallationSource::externalApplication) << false << false << true;
    QTest::newRow("another cask's install blocks nothing")
        << QStringLiteral("charles") << false << QStringLiteral("other installing")
        << Source(CaskInstallationSource::externalApplication) << false << false << false;
}

void tst_CaskActionPresentation::presentation()
{
    QFETCH(QString, token);
    QFETCH(bool, cached);
    QFETCH(QString, otherState);
    QFETCH(std::optional<CaskInstallationSource>, source);
    QFETCH(bool, homebrewInstallation);
    QFETCH(bool, operation);
    QFETCH(bool, blocked);

    ServiceHarness harness;
    // keka becomes a Homebrew installation, Charles.app exists only as an application, and the
    // third cask of the catalogue is put nowhere.
    harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.28"), {QStringLiteral("Keka.app")});
    harness.placeApplication(QStringLiteral("Charles.app"), QStringLiteral("4.2"));
    LocalHomebrewService& service = harness.start();
    const QList<Cask> catalogue{applicationCask(QStringLiteral("keka"), QStringLiteral("Keka.app"), QStringLiteral("1.1.28")),
                                applicationCask(QStringLiteral("charles"), QStringLiteral("Charles.app"), QStringLiteral("4.2")),
                                applicationCask(QStringLiteral("absent"), QStringLiteral("Absent.app"), QStringLiteral("1.0"))};
    // Both tasks are waited for, so the presentation is built from a finished catalogue and
    // snapshot.
    waitForTask(service.registerCatalog(catalogue));
    waitForTask(service.refresh());

    CaskOperationStore& store = *service.operationStore();
    // A row names at most one of these states, so at most one event is applied. An empty name
    // leaves the store idle.
    if (otherState == QLatin1String("keka failed"))
        store.apply(CaskOperationEvent::fail({}), QStringLiteral("keka"));
    if (otherState == QLatin1String("homebrew queued"))
        store.apply(CaskOperationEvent::queue(CaskAction::updatingHomebrew), QStringLiteral("tarnova-homebrew"));
    if (otherState == QLatin1String("homebrew running"))
        store.apply(CaskOperationEvent::start(progress(QStringLiteral("tarnova-homebrew"), CaskAction::updatingHomebrew), false),
                    QStringLiteral("tarnova-homebrew"));
    if (otherState == QLatin1String("other installing"))
        store.apply(CaskOperationEvent::start(progress(QStringLiteral("other"), CaskAction::installing), true),
                    QStringLiteral("other"));

    // The result is dereferenced at once, so each row's token has to be in the catalogue above.
    const Cask subject = *std::find_if(catalogue.cbegin(), catalogue.cend(), [&](const Cask& c) { return c.token == token; });
    // A default-built state stands for the cached one. With nullopt the service has to work out
    // the local state by itself.
    const std::optional<CaskLocalState> given = cached ? std::optional(CaskLocalState{}) : std::nullopt;
    const CaskActionPresentation presentation = service.actionPresentation(subject, given);

    QCOMPARE(presentation.localState.installationSource, source);
    if (!cached)
        QCOMPARE(presentation.localState, service.localStateResolver().resolve(subject));
    QCOMPARE(presentation.homebrewInstallation.has_value(), homebrewInstallation);
    if (homebrewInstallation)
        QCOMPARE(presentation.homebrewInstallation, service.installationSnapshot().installedCasks.value(token));
    QCOMPARE(presentation.operationState.has_value(), operation);
    // The flag above only tells whether there is an operation. This ties it to the subject's own
    // entry in the store.
    QCOMPARE(presentation.operationState, store.state(token));
    QCOMPARE(presentation.isHomebrewMutationBlocked, blocked);
}

QTEST_GUILESS_MAIN(tst_CaskActionPresentation)
#include "tst_CaskActionPresentation.moc"

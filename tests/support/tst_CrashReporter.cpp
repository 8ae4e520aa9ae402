#include "ReportCollector.h"
#include "TestSupport.h"
#include "support/CrashReporter.h"
#include "support/HomeFolder.h"
#include "support/HomebrewFailure.h"
#include "support/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QtTest>

using namespace tarnova;
using tarnova::test::ReportCollector;
using tarnova::test::ScopedStandardDefaults;

using ErrorPointer = std::shared_ptr<const Error>;

namespace {

// An adapter over its own client, with start and close recorded.
struct Harness {
    explicit Harness(std::optional<QString> endpointText)
        : endpoint(std::move(endpointText)),
          adapter(
              client, [this] { return endpoint; },
              [this](const CrashReportingAdapter::ConfigurationStep& step) {
                  CrashReportingOptions options;
                  step(options);
                  startedWithCrashReporting.append(options.tracesSampleRate.value_or(0) > 0);
                  client.start(std::move(options));
              },
              [this] {
                  ++closes;
                  client.close();
              })
    {
    }

    std::optional<QString> endpoint;
    CrashReportingClient client;
    QList<bool> startedWithCrashReporting;
    int closes = 0;
    CrashReportingAdapter adapter;
};

struct ConsentStep {
    bool crashReporting;
    bool analytics;
    // The crash-reporting flag of every start so far, and the closes so far.
    QList<bool> starts;
    int closes;
};

void setConsents(bool crashReporting, bool analytics)
{
    UserDefaults::standard().setValue(QStringLiteral("crashReportingEnabled"), crashReporting);
    UserDefaults::standard().setValue(QStringLiteral("analyticsEnabled"), analytics);
}

HomebrewCommandFailure failure(QStringList arguments, qint32 exitCode, QString diagnostic, HomebrewFailureKind kind)
{
    return HomebrewCommandFailure{std::move(arguments), exitCode, std::move(diagnostic), kind};
}

ErrorPointer brewFailed(const HomebrewCommandFailure& run)
{
    return std::make_shared<LocalHomebrewError>(LocalHomebrewError::brewCommandFailed(run));
}

CrashFrame image(const QString& path)
{
    return CrashFrame{false, path, QStringLiteral("f")};
}

CrashFrame ownCode()
{
    return CrashFrame{true, QStringLiteral("/Applications/Tarnova.app/Contents/MacOS/Tarnova"), QStringLiteral("f")};
}

CrashEvent hangEvent(std::optional<CrashStackTrace> trace, QList<CrashThread> threads = {})
{
    CrashEvent event;
    event.exceptions.append(CrashException{QStringLiteral("Watchdog"), QStringLiteral("hang"), QStringLiteral("AppHang"),
                                           std::move(trace)});
    event.threads = std::move(threads);
    return event;
}

const QString appKit = QStringLiteral("/System/Library/Frameworks/AppKit.framework/Versions/C/AppKit");
const QString kernel = QStringLiteral("/usr/lib/system/libsystem_kernel.dylib");

} // namespace

class tst_CrashReporter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void consentStateMachine_data();
    void consentStateMachine();
    void withoutEndpointNothingStarts();
    void endpoints_data();
    void endpoints();
    void configurationPerConsent_data();
    void configurationPerConsent();

    void exclusions_data();
    void exclusions();
    void quotaPerKey();
    void brewFailureQuotaFollowsFingerprint();
    void nothingCapturedWithoutConsentOrUnderTest_data();
    void nothingCapturedWithoutConsentOrUnderTest();
    void captureScope_data();
    void captureScope();
    void capturedCopyLeavesOutputBehind();
    void globalScopeTags();

    void spans_data();
    void spans();
    void spansOffWithoutConsentOrClient();

    void appHangFamilies_data();
    void appHangFamilies();
    void appHangEventRewrite();
    void modalPauses();
    void refreshFollowsActiveState();

    void reportReachesEndpointAsJson();
    void homeFolderAbbreviation_data();
    void homeFolderAbbreviation();
    void pathsLeaveWithoutTheHomeFolder();
    void processWideEntryPoints();

private:
    std::unique_ptr<ScopedStandardDefaults> defaults_;
};

void tst_CrashReporter::init()
{
    defaults_ = std::make_unique<ScopedStandardDefaults>();
}

void tst_CrashReporter::cleanup()
{
    defaults_.reset();
}

void tst_CrashReporter::consentStateMachine_data()
{
    QTest::addColumn<QList<ConsentStep>>("steps");
    QTest::newRow("both off, then analytics alone")
        << QList<ConsentStep>{{false, false, {}, 0}, {false, true, {false}, 0}};
    QTest::newRow("crash reporting withdrawn, then analytics")
        << QList<ConsentStep>{{true, true, {true}, 0}, {false, true, {true, false}, 1}, {false, false, {true, false}, 2}};
    QTest::newRow("analytics joins a running crash reporter")
        << QList<ConsentStep>{{true, false, {true}, 0}, {true, true, {true}, 0}};
    QTest::newRow("analytics leaves a running crash reporter")
        << QList<ConsentStep>{{true, true, {true}, 0}, {true, false, {true}, 0}};
    QTest::newRow("same consent again") << QList<ConsentStep>{{true, true, {true}, 0}, {true, true, {true}, 0}};
    QTest::newRow("crash reporting joins analytics")
        << QList<ConsentStep>{{false, true, {false}, 0}, {true, true, {false, true}, 1}};
    QTest::newRow("both withdrawn and given back")
        << QList<ConsentStep>{{true, true, {true}, 0}, {false, false, {true}, 1}, {true, true, {true, true}, 1}};
}

void tst_CrashReporter::consentStateMachine()
{
    QFETCH(QList<ConsentStep>, steps);
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    QCOMPARE(harness.adapter.consent(), std::nullopt);
    for (const ConsentStep& step : steps) {
        harness.adapter.applyConsent(step.crashReporting, step.analytics);
        QCOMPARE(harness.adapter.consent(), (CrashReportingConsent{step.crashReporting, step.analytics}));
        QCOMPARE(harness.startedWithCrashReporting, step.starts);
        QCOMPARE(harness.closes, step.closes);
        const bool running = step.starts.size() > step.closes;
        QCOMPARE(harness.adapter.isStarted(), running);
        QCOMPARE(harness.client.isRunning(), running);
    }
}

void tst_CrashReporter::withoutEndpointNothingStarts()
{
    setConsents(true, true);
    Harness harness(std::nullopt);
    harness.adapter.applyConsent(true, true);
    harness.adapter.applyConsent(false, true);
    QVERIFY(harness.startedWithCrashReporting.isEmpty());
    QVERIFY(!harness.adapter.isStarted());
    QVERIFY(dynamic_cast<NoOpCrashSpan*>(harness.adapter.startSpan(QStringLiteral("install"), QStringLiteral("brew")).get()));

    // Captures made meanwhile still use up the quota, though the idle client drops them.
    const URLError error(URLError::badServerResponse);
    for (int i = 0; i < CrashReportingAdapter::capturesPerKey; ++i)
        harness.adapter.captureReportable(error, {});
    harness.endpoint = QStringLiteral("https://reports.invalid/report");
    harness.adapter.applyConsent(true, true);
    QVERIFY(harness.client.isRunning());
    harness.adapter.captureReportable(error, {});
    QVERIFY(harness.client.sentEvents().isEmpty());
}

void tst_CrashReporter::endpoints_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<std::optional<QString>>("endpoint");
    QTest::addColumn<bool>("usable");
    const auto text = [](const char* s) { return std::optional<QString>(QString::fromLatin1(s)); };
    QTest::newRow("absent") << QVariant() << std::optional<QString>() << false;
    QTest::newRow("empty") << QVariant(QString()) << std::optional<QString>() << false;
    QTest::newRow("not text") << QVariant(5) << std::optional<QString>() << false;
    QTest::newRow("https") << QVariant(QStringLiteral("https://reports.example.com/r"))
                           << text("https://reports.example.com/r") << true;
    QTest::newRow("http to 127.0.0.1") << QVariant(QStringLiteral("http://127.0.0.1:8080/r"))
                                       << text("http://127.0.0.1:8080/r") << true;
    QTest::newRow("http to localhost") << QVariant(QStringLiteral("http://LOCALHOST/r")) << text("http://LOCALHOST/r")
                                       << true;
    QTest::newRow("http to ::1") << QVariant(QStringLiteral("http://[::1]:9/r")) << text("http://[::1]:9/r") << true;
    QTest::newRow("http elsewhere") << QVariant(QStringLiteral("http://reports.example.com/r"))
                                    << text("http://reports.example.com/r") << false;
    QTest::newRow("http to a look-alike host") << QVariant(QStringLiteral("http://127.0.0.1.example.com/r"))
                                               << text("http://127.0.0.1.example.com/r") << false;
    QTest::newRow("other scheme") << QVariant(QStringLiteral("ftp://127.0.0.1/r")) << text("ftp://127.0.0.1/r") << false;
    QTest::newRow("not an address") << QVariant(QStringLiteral("reports")) << text("reports") << false;
}

void tst_CrashReporter::endpoints()
{
    QFETCH(QVariant, stored);
    QFETCH(std::optional<QString>, endpoint);
    QFETCH(bool, usable);
    UserDefaults::standard().setValue(crashReportEndpointKey(), stored);
    QCOMPARE(CrashReportingAdapter::endpointFromSettings(), endpoint);

    CrashReportingClient client;
    CrashReportingAdapter adapter(client);
    adapter.applyConsent(true, true);
    QCOMPARE(adapter.isStarted(), endpoint.has_value());
    QCOMPARE(client.isRunning(), usable);
}

void tst_CrashReporter::configurationPerConsent_data()
{
    QTest::addColumn<bool>("crashReporting");
    QTest::newRow("crash reporting") << true;
    QTest::newRow("analytics alone") << false;
}

void tst_CrashReporter::configurationPerConsent()
{
    QFETCH(bool, crashReporting);
    CrashReportingOptions options;
    CrashReportingAdapter::configure(options, QStringLiteral("https://reports.example.com/r"), crashReporting);
    QCOMPARE(options.endpoint, QUrl(QStringLiteral("https://reports.example.com/r")));
    QCOMPARE(options.shutdownTimeInterval, 0.0);
    QVERIFY(options.enableMetrics);
    QCOMPARE(options.sampleRate, crashReporting ? 1.0 : 0.0);
    QCOMPARE(options.tracesSampleRate, crashReporting ? 1.0 : 0.0);
    QCOMPARE(options.enableAppHangTracking, crashReporting);

    // The filters read the consents when a report is sent.
    const CrashMetric metric{QStringLiteral("m"), 1,
                             {{QStringLiteral("event.name"), QStringLiteral("x")},
                              {QStringLiteral("user.id"), QStringLiteral("1")},
                              {QStringLiteral("user.name"), QStringLiteral("n")},
                              {QStringLiteral("user.email"), QStringLiteral("e")}},
                             {}};
    setConsents(true, true);
    const std::optional<CrashMetric> kept = options.beforeSendMetric(metric);
    QVERIFY(kept);
    QCOMPARE(kept->attributes, (QVariantMap{{QStringLiteral("event.name"), QStringLiteral("x")}}));
    QCOMPARE(options.beforeSend(CrashEvent{}).has_value(), crashReporting);
    QCOMPARE(options.beforeSendSpan(CrashSpanRecord{}).has_value(), crashReporting);

    setConsents(false, false);
    QVERIFY(!options.beforeSendMetric(metric));
    QVERIFY(!options.beforeSend(CrashEvent{}));
    QVERIFY(!options.beforeSendSpan(CrashSpanRecord{}));
}

void tst_CrashReporter::exclusions_data()
{
    QTest::addColumn<ErrorPointer>("error");
    QTest::addColumn<bool>("captured");
    QTest::newRow("cancellation") << ErrorPointer(std::make_shared<CancellationError>()) << false;
    for (const auto& [name, code] : {std::pair{"cancelled", URLError::cancelled},
                                     {"offline", URLError::notConnectedToInternet},
                                     {"timed out", URLError::timedOut},
                                     {"connection lost", URLError::networkConnectionLost},
                                     {"host not found", URLError::cannotFindHost},
                                     {"cannot connect", URLError::cannotConnectToHost},
                                     {"dns lookup", URLError::dnsLookupFailed}})
        QTest::newRow(name) << ErrorPointer(std::make_shared<URLError>(code)) << false;
    QTest::newRow("bad server response") << ErrorPointer(std::make_shared<URLError>(URLError::badServerResponse)) << true;
    QTest::newRow("disk full") << ErrorPointer(std::make_shared<CocoaError>(CocoaError::fileWriteOutOfSpace)) << false;
    QTest::newRow("no write permission")
        << ErrorPointer(std::make_shared<CocoaError>(CocoaError::fileWriteNoPermission)) << true;
    QTest::newRow("truncated JSON") << ErrorPointer(std::make_shared<DecodingError>(DecodingError::truncatedJSON())) << false;
    QTest::newRow("other corrupted JSON")
        << ErrorPointer(std::make_shared<DecodingError>(DecodingError::Case::dataCorrupted,
                                                        QStringLiteral("Unexpected character 'x'"), QString(),
                                                        CocoaError::propertyListReadCorrupt))
        << true;
    QTest::newRow("end of file without a reader error")
        << ErrorPointer(std::make_shared<DecodingError>(DecodingError::Case::dataCorrupted,
                                                        QStringLiteral("Unexpected end of file")))
        << true;
    QTest::newRow("missing key") << ErrorPointer(std::make_shared<DecodingError>(DecodingError::Case::keyNotFound,
                                                                               QStringLiteral("No value for token")))
                                 << true;
    QTest::newRow("brew not found") << ErrorPointer(std::make_shared<LocalHomebrewError>(LocalHomebrewError::brewBinaryNotFound()))
                                    << true;
}

void tst_CrashReporter::exclusions()
{
    QFETCH(ErrorPointer, error);
    QFETCH(bool, captured);
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.applyConsent(true, true);
    QCOMPARE(CrashReportingAdapter::isExcludedFromReports(*error), !captured);
    harness.adapter.captureReportable(*error, {});
    QCOMPARE(harness.client.sentEvents().size(), captured ? 1 : 0);
}

void tst_CrashReporter::quotaPerKey()
{
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.applyConsent(true, false);
    const URLError badResponse(URLError::badServerResponse);
    QCOMPARE(CrashReportingAdapter::deduplicationKey(badResponse), QStringLiteral("URLError:NSURLErrorDomain:-1011"));
    for (int i = 0; i < 6; ++i)
        harness.adapter.captureReportable(badResponse, {});
    QCOMPARE(harness.client.sentEvents().size(), 5);

    // Another code is another key with a quota of its own.
    for (int i = 0; i < 6; ++i)
        harness.adapter.captureReportable(URLError(URLError::badURL), {});
    QCOMPARE(harness.client.sentEvents().size(), 10);
}

void tst_CrashReporter::brewFailureQuotaFollowsFingerprint()
{
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.applyConsent(true, true);
    const auto install = failure({QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("firefox")}, 1,
                                 QStringLiteral("Error: SHA256 mismatch"), HomebrewFailureKind::checksumMismatch);
    const auto upgrade = failure({QStringLiteral("upgrade"), QStringLiteral("--cask"), QStringLiteral("firefox")}, 1,
                                 QStringLiteral("Error: SHA256 mismatch"), HomebrewFailureKind::checksumMismatch);
    QCOMPARE(CrashReportingAdapter::deduplicationKey(*brewFailed(install)), install.fingerprint());

    for (int i = 0; i < 6; ++i) {
        harness.adapter.captureReportable(*brewFailed(install), {});
        harness.adapter.captureReportable(*brewFailed(upgrade), {});
    }
    const bool sameKey = install.fingerprint() == upgrade.fingerprint();
    QCOMPARE(harness.client.sentEvents().size(), sameKey ? 5 : 10);
}

void tst_CrashReporter::nothingCapturedWithoutConsentOrUnderTest_data()
{
    QTest::addColumn<bool>("crashReporting");
    QTest::addColumn<bool>("underTest");
    QTest::newRow("crash reporting withdrawn") << false << false;
    QTest::newRow("unit-test host") << true << true;
}

void tst_CrashReporter::nothingCapturedWithoutConsentOrUnderTest()
{
    QFETCH(bool, crashReporting);
    QFETCH(bool, underTest);
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.applyConsent(true, true);
    harness.adapter.setRunningUnderUnitTestHost(underTest);
    setConsents(crashReporting, true);
    harness.adapter.captureReportable(URLError(URLError::badServerResponse), {});
    QVERIFY(harness.client.sentEvents().isEmpty());

    // Neither spent any of the quota.
    setConsents(true, true);
    harness.adapter.setRunningUnderUnitTestHost(false);
    for (int i = 0; i < 5; ++i)
        harness.adapter.captureReportable(URLError(URLError::badServerResponse), {});
    QCOMPARE(harness.client.sentEvents().size(), 5);
}

void tst_CrashReporter::captureScope_data()
{
    QTest::addColumn<ErrorPointer>("error");
    QTest::addColumn<StringDictionary>("context");
    QTest::addColumn<StringDictionary>("tags");
    QTest::addColumn<std::optional<QStringList>>("fingerprint");

    const auto classOf = [](const ErrorPointer& e) {
        return rawValue(dynamic_cast<const LocalHomebrewError&>(*e).failureKind());
    };

    {
        const auto run = failure({QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("firefox")}, 1,
                                 QStringLiteral("Error: something odd in /Users/alice/Downloads"),
                                 HomebrewFailureKind::unknown);
        const ErrorPointer error = brewFailed(run);
        const StringDictionary context{{QStringLiteral("brew.action"), QStringLiteral("install")},
                                       {QStringLiteral("brew.origin"), QStringLiteral("individual")}};
        StringDictionary tags = context;
        tags.insert(QStringLiteral("brew.failure_class"), classOf(error));
        tags.insert(QStringLiteral("brew.subcommand"), QStringLiteral("install"));
        tags.insert(QStringLiteral("brew.exit_code"), QStringLiteral("1"));
        tags.insert(QStringLiteral("brew.diagnostic_bucket"),
                    HomebrewCommandFailure::diagnosticBucket(run.diagnostic, run.caskToken()));
        QTest::newRow("unclassified run") << error << context << tags << run.fingerprintPrefix();
    }
    {
        const auto run = failure({QStringLiteral("upgrade"), QStringLiteral("--cask"), QStringLiteral("zoom")}, 2,
                                 QStringLiteral("Error: SHA256 mismatch"), HomebrewFailureKind::checksumMismatch);
        const ErrorPointer error = brewFailed(run);
        const StringDictionary tags{{QStringLiteral("brew.failure_class"), classOf(error)},
                                    {QStringLiteral("brew.subcommand"), QStringLiteral("upgrade")},
                                    {QStringLiteral("brew.exit_code"), QStringLiteral("2")}};
        QTest::newRow("classified run has no bucket") << error << StringDictionary() << tags << run.fingerprintPrefix();
    }
    {
        const auto run = failure({}, -9, QString(), HomebrewFailureKind::processKilled);
        const ErrorPointer error = brewFailed(run);
        const StringDictionary tags{{QStringLiteral("brew.failure_class"), classOf(error)},
                                    {QStringLiteral("brew.subcommand"), QStringLiteral("missing")},
                                    {QStringLiteral("brew.exit_code"), QStringLiteral("-9")}};
        QTest::newRow("run without arguments") << error << StringDictionary() << tags << run.fingerprintPrefix();
    }
    {
        const ErrorPointer error = std::make_shared<LocalHomebrewError>(
            LocalHomebrewError::askpassUnavailable(AskpassFailureStage::directory, HomebrewFailureKind::storageFull));
        const StringDictionary tags{{QStringLiteral("brew.failure_class"), classOf(error)},
                                    {QStringLiteral("brew.askpass_stage"), QStringLiteral("directory")}};
        QTest::newRow("askpass stage") << error << StringDictionary() << tags << std::optional<QStringList>();
    }
    {
        const ErrorPointer error = std::make_shared<LocalHomebrewError>(LocalHomebrewError::brewBinaryNotFound());
        const StringDictionary context{{QStringLiteral("brew.failure_class"), QStringLiteral("from the caller")}};
        const StringDictionary tags{{QStringLiteral("brew.failure_class"), classOf(error)}};
        QTest::newRow("own class wins over the context") << error << context << tags << std::optional<QStringList>();
    }
    {
        const StringDictionary context{{QStringLiteral("catalog.source"), QStringLiteral("api")}};
        QTest::newRow("other error carries its context")
            << ErrorPointer(std::make_shared<URLError>(URLError::badServerResponse)) << context << context
            << std::optional<QStringList>();
    }
}

void tst_CrashReporter::captureScope()
{
    QFETCH(ErrorPointer, error);
    QFETCH(StringDictionary, context);
    QFETCH(StringDictionary, tags);
    QFETCH(std::optional<QStringList>, fingerprint);
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.applyConsent(true, true);
    harness.adapter.captureReportable(*error, context);
    QCOMPARE(harness.client.sentEvents().size(), 1);
    const CrashEvent event = harness.client.sentEvents().constFirst();
    QCOMPARE(event.tags, tags);
    QCOMPARE(event.fingerprint, fingerprint);
    QCOMPARE(event.exceptions.constFirst().type, error->typeName());
}

void tst_CrashReporter::capturedCopyLeavesOutputBehind()
{
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.applyConsent(true, true);
    const auto run = failure({QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("secret-cask")}, 1,
                             QStringLiteral("Error: private output of secret-cask"), HomebrewFailureKind::unknown);
    harness.adapter.captureReportable(*brewFailed(run), {});
    QCOMPARE(harness.client.sentEvents().size(), 1);
    const CrashEvent event = harness.client.sentEvents().constFirst();

    const auto* sent = dynamic_cast<const LocalHomebrewError*>(event.error.get());
    QVERIFY(sent && sent->commandFailure());
    QCOMPARE(*sent->commandFailure(),
             failure({QStringLiteral("install")}, 1, QString(), HomebrewFailureKind::unknown));
    const QByteArray document = QJsonDocument(event.toJson()).toJson();
    QVERIFY(!document.contains("secret-cask"));
    QVERIFY(!document.contains("private output"));
    QCOMPARE(event.tags.value(QStringLiteral("brew.exit_code")), QStringLiteral("1"));
    QVERIFY(event.tags.contains(QStringLiteral("brew.diagnostic_bucket")));
}

void tst_CrashReporter::globalScopeTags()
{
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.applyConsent(true, true);
    harness.adapter.setScopeTag(QStringLiteral("/opt/homebrew/bin/brew"), QStringLiteral("brew.path"));
    setConsents(false, true);
    harness.adapter.setScopeTag(QStringLiteral("4.6.0"), QStringLiteral("brew.version"));
    QCOMPARE(harness.client.tags(),
             (QMap<QString, QString>{{QStringLiteral("brew.path"), QStringLiteral("/opt/homebrew/bin/brew")}}));

    setConsents(true, true);
    harness.adapter.captureReportable(URLError(URLError::badServerResponse),
                                      {{QStringLiteral("catalog"), QStringLiteral("api")}});
    QCOMPARE(harness.client.sentEvents().constFirst().tags,
             (QMap<QString, QString>{{QStringLiteral("brew.path"), QStringLiteral("/opt/homebrew/bin/brew")},
                                     {QStringLiteral("catalog"), QStringLiteral("api")}}));
}

void tst_CrashReporter::spans_data()
{
    QTest::addColumn<ErrorPointer>("error");
    QTest::addColumn<StringDictionary>("tags");
    QTest::addColumn<QVariantMap>("data");

    QTest::newRow("finished") << ErrorPointer() << StringDictionary() << QVariantMap();
    const auto run = failure({QStringLiteral("upgrade"), QStringLiteral("--cask"), QStringLiteral("zoom")}, 3,
                             QStringLiteral("Error: SHA256 mismatch"), HomebrewFailureKind::checksumMismatch);
    const ErrorPointer brewError = brewFailed(run);
    QTest::newRow("failed brew run") << brewError
                                     << StringDictionary{{QStringLiteral("error.type"), brewError->qualifiedTypeName()},
                                                         {QStringLiteral("brew.failure_class"), rawValue(run.kind)},
                                                         {QStringLiteral("brew.subcommand"), QStringLiteral("upgrade")}}
                                     << QVariantMap{{QStringLiteral("brew.exit_code"), 3}};
    const auto bare = failure({}, 1, QString(), HomebrewFailureKind::noDiagnosticOutput);
    const ErrorPointer bareError = brewFailed(bare);
    QTest::newRow("failed run without arguments")
        << bareError
        << StringDictionary{{QStringLiteral("error.type"), bareError->qualifiedTypeName()},
                            {QStringLiteral("brew.failure_class"), rawValue(bare.kind)},
                            {QStringLiteral("brew.subcommand"), QStringLiteral("missing")}}
        << QVariantMap{{QStringLiteral("brew.exit_code"), 1}};
    const ErrorPointer notFound = std::make_shared<LocalHomebrewError>(LocalHomebrewError::brewBinaryNotFound());
    QTest::newRow("other operation error")
        << notFound << StringDictionary{{QStringLiteral("error.type"), notFound->qualifiedTypeName()}} << QVariantMap();
    QTest::newRow("network error") << ErrorPointer(std::make_shared<URLError>(URLError::badServerResponse))
                                   << StringDictionary{{QStringLiteral("error.type"), QStringLiteral("Foundation.URLError")}}
                                   << QVariantMap();
}

void tst_CrashReporter::spans()
{
    QFETCH(ErrorPointer, error);
    QFETCH(StringDictionary, tags);
    QFETCH(QVariantMap, data);
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.applyConsent(true, true);
    std::unique_ptr<CrashSpan> span = harness.adapter.startSpan(QStringLiteral("upgrade"), QStringLiteral("brew"));
    QVERIFY(dynamic_cast<LiveCrashSpan*>(span.get()));
    if (error)
        span->finishWithError(*error);
    else
        span->finish();
    span->finish();

    QCOMPARE(harness.client.sentSpans().size(), 1);
    const CrashSpanRecord sent = harness.client.sentSpans().constFirst();
    QCOMPARE(sent.name, QStringLiteral("upgrade"));
    QCOMPARE(sent.operation, QStringLiteral("brew"));
    QCOMPARE(sent.status, error ? CrashSpanStatus::internalError : CrashSpanStatus::ok);
    QCOMPARE(sent.tags, tags);
    QCOMPARE(sent.data, data);
    if (sent.data.contains(QStringLiteral("brew.exit_code")))
        QCOMPARE(sent.data.value(QStringLiteral("brew.exit_code")).typeId(), QMetaType::Int);
}

void tst_CrashReporter::spansOffWithoutConsentOrClient()
{
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    QVERIFY(dynamic_cast<NoOpCrashSpan*>(harness.adapter.startSpan(QStringLiteral("a"), QStringLiteral("b")).get()));

    harness.adapter.applyConsent(true, true);
    setConsents(false, true);
    QVERIFY(dynamic_cast<NoOpCrashSpan*>(harness.adapter.startSpan(QStringLiteral("a"), QStringLiteral("b")).get()));

    // A span opened under consent but finished after the client lost it is not sent.
    setConsents(true, true);
    std::unique_ptr<CrashSpan> span = harness.adapter.startSpan(QStringLiteral("catalog.fetch"), QStringLiteral("http"));
    harness.adapter.applyConsent(false, true);
    span->finish();
    QVERIFY(harness.client.sentSpans().isEmpty());
}

void tst_CrashReporter::appHangFamilies_data()
{
    QTest::addColumn<QList<CrashFrame>>("frames");
    QTest::addColumn<QString>("family");
    QTest::newRow("innermost frame without family, then AppKit")
        << QList<CrashFrame>{ownCode(), image(appKit), image(kernel)} << QStringLiteral("app-kit");
    QTest::newRow("own code innermost") << QList<CrashFrame>{image(appKit), ownCode()} << QStringLiteral("app-code");
    QTest::newRow("only libraries without family")
        << QList<CrashFrame>{image(QStringLiteral("/usr/lib/system/libdispatch.dylib")), image(kernel)}
        << QStringLiteral("system");
    QTest::newRow("no frames") << QList<CrashFrame>() << QStringLiteral("system");
    QTest::newRow("frame without image is skipped")
        << QList<CrashFrame>{image(QStringLiteral("/System/Library/Frameworks/SwiftUI.framework/Versions/A/SwiftUI")),
                             CrashFrame{false, std::nullopt, QStringLiteral("f")}}
        << QStringLiteral("swift-ui");
    QTest::newRow("attribute graph")
        << QList<CrashFrame>{image(QStringLiteral("/System/Library/PrivateFrameworks/AttributeGraph.framework/AttributeGraph"))}
        << QStringLiteral("swift-ui");
    QTest::newRow("window server")
        << QList<CrashFrame>{image(QStringLiteral("/System/Library/PrivateFrameworks/SkyLight.framework/Versions/A/SkyLight"))}
        << QStringLiteral("window-server");
    QTest::newRow("window server by exact name only")
        << QList<CrashFrame>{image(QStringLiteral("/usr/lib/SkyLightExtras"))} << QStringLiteral("system");
    QTest::newRow("metal") << QList<CrashFrame>{image(QStringLiteral("/System/Library/Frameworks/Metal.framework/Metal"))}
                           << QStringLiteral("graphics");
    QTest::newRow("core graphics")
        << QList<CrashFrame>{image(QStringLiteral("/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics"))}
        << QStringLiteral("graphics");
    QTest::newRow("render box") << QList<CrashFrame>{image(QStringLiteral("/System/RenderBox.framework/RenderBox"))}
                                << QStringLiteral("graphics");
    QTest::newRow("only the last path component counts")
        << QList<CrashFrame>{image(QStringLiteral("/Frameworks/AppKit/libfoo.dylib"))} << QStringLiteral("system");
    QTest::newRow("crash-reporting client")
        << QList<CrashFrame>{image(QStringLiteral("/Frameworks/lib") + AppHangEventProcessor::crashReportingModuleName()
                                   + QStringLiteral(".so"))}
        << AppHangEventProcessor::crashReportingModuleName();
    QTest::newRow("software update")
        << QList<CrashFrame>{image(QStringLiteral("/Frameworks/") + AppHangEventProcessor::softwareUpdateModuleName().toUpper())}
        << AppHangEventProcessor::softwareUpdateModuleName();
}

void tst_CrashReporter::appHangFamilies()
{
    QFETCH(QList<CrashFrame>, frames);
    QFETCH(QString, family);
    QCOMPARE(AppHangEventProcessor::family(frames), family);
    const std::optional<CrashEvent> processed = AppHangEventProcessor().process(hangEvent(CrashStackTrace{frames}));
    QVERIFY(processed);
    QCOMPARE(processed->tags.value(QStringLiteral("app_hang.family")), family);
}

void tst_CrashReporter::appHangEventRewrite()
{
    const AppHangEventProcessor processor;

    // Not a hang: untouched.
    CrashEvent error;
    error.exceptions.append(CrashException{QStringLiteral("URLError"), QStringLiteral("x"), QString(),
                                           CrashStackTrace{{image(appKit)}}});
    error.tags.insert(QStringLiteral("k"), QStringLiteral("v"));
    const std::optional<CrashEvent> untouched = processor.process(error);
    QVERIFY(untouched);
    QCOMPARE(untouched->tags, error.tags);
    QCOMPARE(untouched->fingerprint, std::nullopt);

    // Without its own stack trace a hang is judged by the main thread, and a missing fingerprint becomes the default.
    CrashEvent hang = hangEvent(std::nullopt, {CrashThread{false, CrashStackTrace{{ownCode()}}},
                                               CrashThread{true, CrashStackTrace{{image(appKit)}}}});
    hang.tags.insert(QStringLiteral("k"), QStringLiteral("v"));
    const std::optional<CrashEvent> byMainThread = processor.process(hang);
    QVERIFY(byMainThread);
    QCOMPARE(byMainThread->tags, (QMap<QString, QString>{{QStringLiteral("k"), QStringLiteral("v")},
                                                         {QStringLiteral("app_hang.family"), QStringLiteral("app-kit")}}));
    QCOMPARE(byMainThread->fingerprint,
             (QStringList{QStringLiteral("{{ default }}"), QStringLiteral("app-hang"), QStringLiteral("app-kit")}));

    hang.fingerprint = QStringList{QStringLiteral("watchdog")};
    QCOMPARE(processor.process(hang)->fingerprint,
             (QStringList{QStringLiteral("watchdog"), QStringLiteral("app-hang"), QStringLiteral("app-kit")}));

    // The configured before-send filter applies the processor.
    setConsents(true, false);
    CrashReportingOptions options;
    CrashReportingAdapter::configure(options, QStringLiteral("https://reports.example.com/r"), true);
    QCOMPARE(options.beforeSend(hangEvent(CrashStackTrace{{ownCode()}}))->tags.value(QStringLiteral("app_hang.family")),
             QStringLiteral("app-code"));
}

void tst_CrashReporter::modalPauses()
{
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.applyConsent(true, true);
    CrashReportingAdapter& adapter = harness.adapter;
    const auto tracking = [&harness] { return harness.client.isAppHangTrackingActive(); };

    adapter.noteWillResignActive();
    adapter.noteDidBecomeActive();
    QVERIFY(tracking());
    adapter.beginModalPause();
    adapter.beginModalPause();
    QVERIFY(!tracking());
    adapter.endModalPause();
    QVERIFY(!tracking());
    QCOMPARE(adapter.modalCount(), 1);
    adapter.endModalPause();
    QVERIFY(tracking());
    adapter.endModalPause();
    QCOMPARE(adapter.modalCount(), 0);
    QVERIFY(tracking());

    // Resigning during a dialog: closing it changes nothing until the application is active again.
    adapter.beginModalPause();
    adapter.noteWillResignActive();
    adapter.endModalPause();
    QVERIFY(!tracking());
    adapter.noteDidBecomeActive();
    QVERIFY(tracking());

    adapter.noteWillResignActive();
    QVERIFY(!tracking());
}

void tst_CrashReporter::refreshFollowsActiveState()
{
    Harness harness(QStringLiteral("https://reports.invalid/report"));
    harness.adapter.refresh();
    QCOMPARE(harness.adapter.consent(), (CrashReportingConsent{true, true}));
    QVERIFY(harness.client.isRunning());
    QVERIFY(!harness.client.isAppHangTrackingActive());

    harness.adapter.noteDidBecomeActive();
    harness.adapter.beginModalPause();
    harness.adapter.refresh();
    QVERIFY(!harness.client.isAppHangTrackingActive());
    harness.adapter.endModalPause();
    harness.adapter.refresh();
    QVERIFY(harness.client.isAppHangTrackingActive());

    // Without crash-reporting consent the client runs for metrics alone, without hang tracking.
    setConsents(false, true);
    harness.adapter.refresh();
    QCOMPARE(harness.startedWithCrashReporting, (QList<bool>{true, false}));
    QVERIFY(!harness.client.isAppHangTrackingActive());

    Harness underTest(QStringLiteral("https://reports.invalid/report"));
    underTest.adapter.setRunningUnderUnitTestHost(true);
    underTest.adapter.refresh();
    QCOMPARE(underTest.adapter.consent(), std::nullopt);
    QVERIFY(!underTest.client.isRunning());
}

void tst_CrashReporter::reportReachesEndpointAsJson()
{
    ReportCollector collector;
    Harness harness(collector.endpoint().toString());
    harness.adapter.applyConsent(true, true);
    const auto run = failure({QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("secret-cask")}, 1,
                             QStringLiteral("Error: private output"), HomebrewFailureKind::checksumMismatch);
    harness.adapter.captureReportable(*brewFailed(run), {{QStringLiteral("brew.action"), QStringLiteral("install")}});
    QTRY_COMPARE(collector.documents().size(), 1);

    const QJsonObject document = collector.documents().constFirst();
    QCOMPARE(collector.contentTypes().constFirst(), QByteArray("application/json"));
    QCOMPARE(document.value(QStringLiteral("type")).toString(), QStringLiteral("event"));
    const QJsonObject tags = document.value(QStringLiteral("tags")).toObject();
    QCOMPARE(tags.value(QStringLiteral("brew.subcommand")).toString(), QStringLiteral("install"));
    QCOMPARE(tags.value(QStringLiteral("brew.action")).toString(), QStringLiteral("install"));
    const QJsonObject exception =
        document.value(QStringLiteral("exception")).toObject().value(QStringLiteral("values")).toArray().first().toObject();
    QCOMPARE(exception.value(QStringLiteral("type")).toString(), QStringLiteral("LocalHomebrewError"));
    const QByteArray body = QJsonDocument(document).toJson();
    QVERIFY(!body.contains("secret-cask"));
    QVERIFY(!body.contains("private output"));
}

void tst_CrashReporter::homeFolderAbbreviation_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString home = QStringLiteral("/home/ann");
    QTest::newRow("path inside") << home << "/home/ann/.linuxbrew/bin/brew" << "~/.linuxbrew/bin/brew";
    QTest::newRow("the folder itself") << home << "/home/ann" << "~";
    QTest::newRow("home given with a slash") << "/home/ann/" << "/home/ann/x" << "~/x";
    QTest::newRow("inside a sentence, twice") << home << "copy /home/ann/a to '/home/ann/b'" << "copy ~/a to '~/b'";
    QTest::newRow("a longer name") << home << "/home/anna/x" << "/home/anna/x";
    QTest::newRow("under another folder") << home << "/mnt/home/ann/x" << "/mnt/home/ann/x";
    QTest::newRow("outside") << home << "/opt/homebrew/bin/brew" << "/opt/homebrew/bin/brew";
    QTest::newRow("home is the root") << "/" << "/opt/x" << "/opt/x";
    QTest::newRow("no home") << "" << "/home/ann/x" << "/home/ann/x";
}

void tst_CrashReporter::homeFolderAbbreviation()
{
    QFETCH(QString, home);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(abbreviatingHomeFolder(text, home), expected);
}

void tst_CrashReporter::pathsLeaveWithoutTheHomeFolder()
{
    const QByteArray previousHome = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", previousHome); });
    qputenv("HOME", "/home/ann");
    ReportCollector collector;
    Harness harness(collector.endpoint().toString());
    harness.adapter.applyConsent(true, true);
    harness.adapter.setScopeTag(QStringLiteral("/home/ann/.linuxbrew/bin/brew"), QStringLiteral("brew.path"));
    harness.adapter.setScopeTag(QStringLiteral("/home/ann/.linuxbrew/Caskroom"), QStringLiteral("brew.caskroom"));
    harness.client.addBreadcrumb({CrashLevel::info, QStringLiteral("app"), QStringLiteral("opened /home/ann/x.app"),
                                  {{QStringLiteral("path"), QStringLiteral("/home/ann/x.app")}}, {}});
    harness.adapter.captureReportable(URLError(URLError::badServerResponse), {});
    QTRY_COMPARE(collector.documents().size(), 1);

    const QJsonObject document = collector.documents().constFirst();
    const QJsonObject tags = document.value(QStringLiteral("tags")).toObject();
    QCOMPARE(tags.value(QStringLiteral("brew.path")).toString(), QStringLiteral("~/.linuxbrew/bin/brew"));
    QCOMPARE(tags.value(QStringLiteral("brew.caskroom")).toString(), QStringLiteral("~/.linuxbrew/Caskroom"));
    QVERIFY(!QJsonDocument(document).toJson().contains("/home/ann"));
}

void tst_CrashReporter::processWideEntryPoints()
{
    ReportCollector collector;
    UserDefaults::standard().setValue(crashReportEndpointKey(), collector.endpoint().toString());
    CrashReportingClient& client = CrashReportingClient::shared();
    refreshCrashReporting();
    QVERIFY(client.isRunning());
    QVERIFY(dynamic_cast<LiveCrashSpan*>(CrashReporterProvider::shared().startSpan(QStringLiteral("a"), QStringLiteral("b")).get()));

    captureReportableError(URLError(URLError::timedOut));
    captureReportableError(URLError(URLError::badServerResponse));
    QCOMPARE(client.sentEvents().size(), 1);

    // A report from another thread is made on the main thread.
    std::unique_ptr<QThread> worker(
        QThread::create([] { captureReportableError(CocoaError(CocoaError::fileReadCorruptFile)); }));
    worker->start();
    worker->wait();
    QTRY_COMPARE(client.sentEvents().size(), 2);
    QCOMPARE(client.sentEvents().constLast().exceptions.constFirst().type, QStringLiteral("CocoaError"));

    noteApplicationDidBecomeActive();
    QVERIFY(client.isAppHangTrackingActive());
    beginModalAppHangPause();
    QVERIFY(!client.isAppHangTrackingActive());
    endModalAppHangPause();
    QVERIFY(client.isAppHangTrackingActive());
    noteApplicationWillResignActive();
    QVERIFY(!client.isAppHangTrackingActive());

    setConsents(false, false);
    refreshCrashReporting();
    QVERIFY(!client.isRunning());
}

QTEST_MAIN(tst_CrashReporter)
#include "tst_CrashReporter.moc"

#pragma once

#include "Analytics.h"
#include "CrashReportingClient.h"
#include "Error.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

// The user default that holds the crash-report endpoint; absent by default,
// which keeps the crash-reporting client from ever starting.
QString crashReportEndpointKey();

// One traced span of the crash reporter.
class CrashSpan {
public:
    virtual ~CrashSpan() = default;
    virtual void finish() = 0;
    virtual void finishWithError(const Error& error) = 0;
};

// The span handed out while crash reporting or tracing is off.
class NoOpCrashSpan final : public CrashSpan {
public:
    void finish() override {}
    void finishWithError(const Error&) override {}
};

// A span over one transaction of the crash-reporting client.
class LiveCrashSpan final : public CrashSpan {
public:
    explicit LiveCrashSpan(std::shared_ptr<CrashTransaction> span) : span_(std::move(span)) {}
    void finish() override;
    void finishWithError(const Error& error) override;
    const std::shared_ptr<CrashTransaction>& span() const { return span_; }

private:
    std::shared_ptr<CrashTransaction> span_;
};

// The program's layer over the crash-reporting client.
class CrashReporterProvider {
public:
    virtual ~CrashReporterProvider() = default;
    virtual void applyConsent(bool crashReporting, bool analytics) = 0;
    virtual void captureError(const Error& error, const StringDictionary& context) = 0;
    virtual void setScopeTag(const QString& value, const QString& key) = 0;
    virtual std::unique_ptr<CrashSpan> startSpan(const QString& name, const QString& operation) = 0;
    virtual void pauseAppHangTracking() = 0;
    virtual void resumeAppHangTracking() = 0;

    // The process-wide provider, created on first use.
    static CrashReporterProvider& shared();
};

// The two consents as last applied to the client.
struct CrashReportingConsent {
    bool crashReporting = false;
    bool analytics = false;

    // Whether the client should run at all.
    bool isOn() const { return crashReporting || analytics; }
    bool operator==(const CrashReportingConsent&) const = default;
};

// Groups application-hang reports by the kind of code that hung.
class AppHangEventProcessor final : public CrashEventProcessor {
public:
    std::optional<CrashEvent> process(CrashEvent event) const override;

    // Module names of the crash-reporting client and of the software-update
    // layer, whose hangs get families of their own.
    static QString crashReportingModuleName();
    static QString softwareUpdateModuleName();
    // The family of the last frame that has one, "system" when none has.
    static QString family(const QList<CrashFrame>& frames);
};

// The crash-reporting provider: starts and stops the client as the consents
// change, configures what it may collect, decides which errors are reported
// and how often, and pauses hang detection around modal dialogs. Used on the
// main thread.
class CrashReportingAdapter final : public CrashReporterProvider {
public:
    using ConfigurationStep = std::function<void(CrashReportingOptions&)>;
    using EndpointSource = std::function<std::optional<QString>()>;
    using StartOperation = std::function<void(const ConfigurationStep&)>;
    using CloseOperation = std::function<void()>;

    // Defaults: the endpoint from the user defaults, and start and close on the given client.
    explicit CrashReportingAdapter(CrashReportingClient& client = CrashReportingClient::shared(),
                                   EndpointSource dsn = {}, StartOperation startSDK = {}, CloseOperation closeSDK = {});

    // The shared provider behind the free functions below.
    static CrashReportingAdapter& shared();

    void applyConsent(bool crashReporting, bool analytics) override;
    void captureError(const Error& error, const StringDictionary& context) override;
    void setScopeTag(const QString& value, const QString& key) override;
    std::unique_ptr<CrashSpan> startSpan(const QString& name, const QString& operation) override;
    void pauseAppHangTracking() override;
    void resumeAppHangTracking() override;

    // What the free functions of the same names do, on this adapter.
    void refresh();
    void captureReportable(const Error& error, const StringDictionary& context);
    void beginModalPause();
    void endModalPause();
    void noteDidBecomeActive();
    void noteWillResignActive();

    // Under a unit-test host, consent is never applied from the settings and nothing is captured.
    void setRunningUnderUnitTestHost(bool underTest) { underUnitTestHost_ = underTest; }
    bool isRunningUnderUnitTestHost() const { return underUnitTestHost_; }

    std::optional<CrashReportingConsent> consent() const { return consent_; }
    bool isStarted() const { return started_; }
    bool isApplicationActive() const { return applicationActive_; }
    int modalCount() const { return modalCount_; }
    const AppHangEventProcessor& appHangProcessor() const { return appHangProcessor_; }

    // What the client may collect: everything with crash-reporting consent,
    // only usage metrics without it.
    static void configure(CrashReportingOptions& options, const QString& endpoint, bool crashReporting);
    // Cancellations, transient network errors, a full disk and truncated JSON.
    static bool isExcludedFromReports(const Error& error);
    // The key under which captures are counted against their quota.
    static QString deduplicationKey(const Error& error);
    // The copy of an error that may leave the process.
    static std::unique_ptr<Error> reducedForReport(const Error& error);
    // The endpoint stored in the user defaults, when it is non-empty text.
    static std::optional<QString> endpointFromSettings();

    static constexpr int capturesPerKey = 5;

private:
    void restartClient();
    void startClient();
    void closeClient();

    CrashReportingClient& client_;
    EndpointSource dsn_;
    StartOperation startSDK_;
    CloseOperation closeSDK_;
    std::optional<CrashReportingConsent> consent_;
    bool started_ = false;
    AppHangEventProcessor appHangProcessor_;

    QHash<QString, int> captureCounts_;
    bool underUnitTestHost_ = false;
    bool applicationActive_ = false;
    int modalCount_ = 0;
};

// Applies the two consent switches to the crash-reporting client.
void refreshCrashReporting();
// Reports an error unless it is of an excluded class or over its quota of 5
// captures per de-duplication key in this run. Never throws.
void captureReportableError(const Error& error, const StringDictionary& context = {});

// Bracket every deliberately blocking modal dialog.
void beginModalAppHangPause();
void endModalAppHangPause();
void noteApplicationDidBecomeActive();
void noteApplicationWillResignActive();

} // namespace tarnova

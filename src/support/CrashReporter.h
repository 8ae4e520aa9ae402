#pragma once

#include "Analytics.h"
#include "Error.h"

#include <QString>
#include <memory>

namespace tarnova {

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

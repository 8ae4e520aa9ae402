#include "CrashReporter.h"

// Placeholder bodies; the crash-reporting adapter replaces them.
namespace tarnova {

namespace {
class NullCrashReporter final : public CrashReporterProvider {
public:
    void applyConsent(bool, bool) override {}
    void captureError(const Error&, const StringDictionary&) override {}
    void setScopeTag(const QString&, const QString&) override {}
    std::unique_ptr<CrashSpan> startSpan(const QString&, const QString&) override
    {
        return std::make_unique<NoOpCrashSpan>();
    }
    void pauseAppHangTracking() override {}
    void resumeAppHangTracking() override {}
};
} // namespace

CrashReporterProvider& CrashReporterProvider::shared()
{
    static NullCrashReporter reporter;
    return reporter;
}

void refreshCrashReporting() {}
void captureReportableError(const Error&, const StringDictionary&) {}
void beginModalAppHangPause() {}
void endModalAppHangPause() {}
void noteApplicationDidBecomeActive() {}
void noteApplicationWillResignActive() {}

} // namespace tarnova

/*
 * Decides which errors, hangs, spans and metrics leave the program, and runs the reporting client
 * as the user's consent allows. refresh reads the consent settings and hands them to applyConsent,
 * which starts, restarts or closes the client; the filters set by configure read consent again
 * before letting anything through. Errors come in through captureReportableError, move to the
 * application's thread, and pass exclusions, a cap per kind and a reduction before the client gets
 * them. Hang tracking follows an active flag and a modal counter, shared by the functions near the
 * end and refresh.
 */
#include "CrashReporter.h"

#include "HomebrewFailure.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace tarnova {
namespace {

// Conditions of the connection, or a request given up, rather than defects of the program. A code
// has a meaning only within its domain, so the caller compares the domain first.
bool isTransientNetworkCode(qint64 code)
{
    static constexpr qint64 transient[] = {URLError::cancelled,          URLError::notConnectedToInternet,
                                           URLError::timedOut,           URLError::networkConnectionLost,
                                           URLError::cannotFindHost,     URLError::cannotConnectToHost,
                                           URLError::dnsLookupFailed};
    return std::find(std::begin(transient), std::end(transient), code) != std::end(transient);
}

QString subcommandTag(const HomebrewCommandFailure& failure)
{
    // first() must not be called on an empty list, so a failure without arguments gets a word of
    // its own.
    return failure.arguments.isEmpty() ? QStringLiteral("missing") : failure.arguments.first();
}

QString lastPathComponent(const QString& path)
{
    // Takes what follows the last slash, or the whole text if there is none:
    // "/A/AppKit.framework/AppKit" becomes "appkit". Lower case is needed because familyOfImage
    // compares with lower-case names.
    return path.section(QLatin1Char('/'), -1).toLower();
}

// The tests run in order and the first match wins. Names tested with contains also match longer
// image names, while "skylight" and "appkit" must match exactly. Nothing means the image gives no
// hint, and family goes on to the next frame.
std::optional<QString> familyOfImage(const QString& imagePath)
{
    const QString image = lastPathComponent(imagePath);
    if (image.contains(AppHangEventProcessor::crashReportingModuleName()))
        return AppHangEventProcessor::crashReportingModuleName();
    if (image.contains(AppHangEventProcessor::softwareUpdateModuleName()))
        return AppHangEventProcessor::softwareUpdateModuleName();
    if (image.contains(QLatin1String("swiftui")) || image.contains(QLatin1String("attributegraph")))
        return QStringLiteral("swift-ui");
    if (image == QLatin1String("skylight"))
        return QStringLiteral("window-server");
    if (image.contains(QLatin1String("coregraphics")) || image.contains(QLatin1String("metal"))
        || image.contains(QLatin1String("renderbox")))
        return QStringLiteral("graphics");
    if (image == QLatin1String("appkit"))
        return QStringLiteral("app-kit");
    return std::nullopt;
}

} // namespace

QString crashReportEndpointKey()
{
    return QStringLiteral("crashReportEndpoint");
}

void LiveCrashSpan::finish()
{
    span_->finish(CrashSpanStatus::ok);
}

void LiveCrashSpan::finishWithError(const Error& error)
{
    span_->setTag(error.qualifiedTypeName(), QStringLiteral("error.type"));
    const auto* local = dynamic_cast<const LocalHomebrewError*>(&error);
    // The pointer is null both for an error of another type and for a local one that carries no
    // command failure, so the brew fields are set only when there is a failure to read. Of the
    // arguments only the first goes into the span, and the diagnostic text does not.
    if (const HomebrewCommandFailure* failure = local ? local->commandFailure() : nullptr) {
        span_->setTag(rawValue(failure->kind), QStringLiteral("brew.failure_class"));
        span_->setTag(subcommandTag(*failure), QStringLiteral("brew.subcommand"));
        span_->setData(QStringLiteral("brew.exit_code"), failure->exitCode);
    }
    span_->finish(CrashSpanStatus::internalError);
}

QString AppHangEventProcessor::crashReportingModuleName()
{
    return QStringLiteral("crashreportingclient");
}

QString AppHangEventProcessor::softwareUpdateModuleName()
{
    return QStringLiteral("softwareupdate");
}

// Walks from the end of the list, where the innermost frame is. With images dyld, AppKit, SkyLight
// and libsystem_kernel.dylib, none in the app, the last names no family, so SkyLight decides and
// the result is "window-server"; AppKit is not looked at.
QString AppHangEventProcessor::family(const QList<CrashFrame>& frames)
{
    // The innermost frame that says something decides: it is the code that held the thread.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        // Tested before the image path, so a frame of the app counts even when its image is
        // unknown.
        if (it->inApp)
            return QStringLiteral("app-code");
        if (!it->imagePath)
            continue;
        if (std::optional<QString> found = familyOfImage(*it->imagePath))
            return *found;
    }
    // Reached for an empty list too, so a hang without a stack trace still gets a family.
    return QStringLiteral("system");
}

std::optional<CrashEvent> AppHangEventProcessor::process(CrashEvent event) const
{
    const auto hang = std::find_if(event.exceptions.cbegin(), event.exceptions.cend(), [](const CrashException& e) {
        return e.mechanismType == QLatin1String("AppHang");
    });
    // Events that are not app hangs pass through unchanged, with no tag and no new fingerprint.
    if (hang == event.exceptions.cend())
        return event;

    // The trace attached to the hang itself comes first, and the main thread's is used only
    // without one. If neither exists the list stays empty and the family is "system".
    QList<CrashFrame> frames;
    if (hang->stackTrace) {
        frames = hang->stackTrace->frames;
    } else {
        const auto main = std::find_if(event.threads.cbegin(), event.threads.cend(),
                                       [](const CrashThread& thread) { return thread.isMain; });
        if (main != event.threads.cend() && main->stackTrace)
            frames = main->stackTrace->frames;
    }

    const QString hangFamily = family(frames);
    event.tags.insert(QStringLiteral("app_hang.family"), hangFamily);
    // The two parts are appended, so an existing fingerprint keeps its own. An event without one
    // ends up with "{{ default }}", "app-hang" and the family, which keeps hangs of different
    // families apart.
    QStringList fingerprint = event.fingerprint.value_or(QStringList{QStringLiteral("{{ default }}")});
    fingerprint << QStringLiteral("app-hang") << hangFamily;
    event.fingerprint = fingerprint;
    return event;
}

// An operation passed in empty is replaced by the default, which works on the settings or on the
// client; passing others lets the consent logic run without them. The default operations hold the
// client by reference, so it must outlive the adapter.
CrashReportingAdapter::CrashReportingAdapter(CrashReportingClient& client, EndpointSource dsn, StartOperation startSDK,
                                             CloseOperation closeSDK)
    : client_(client),
      dsn_(dsn ? std::move(dsn) : EndpointSource(&CrashReportingAdapter::endpointFromSettings)),
      startSDK_(startSDK ? std::move(startSDK) : StartOperation([&client](const ConfigurationStep& step) {
          CrashReportingOptions options;
          step(options);
          client.start(std::move(options));
      })),
      closeSDK_(closeSDK ? std::move(closeSDK) : CloseOperation([&client] { client.close(); }))
{
}

CrashReportingAdapter& CrashReportingAdapter::shared()
{
    static CrashReportingAdapter adapter;
    return adapter;
}

CrashReporterProvider& CrashReporterProvider::shared()
{
    return CrashReportingAdapter::shared();
}

std::optional<QString> CrashReportingAdapter::endpointFromSettings()
{
    const std::optional<QString> stored = UserDefaults::standard().stringValue(crashReportEndpointKey());
    // An empty setting counts as no endpoint, which makes startClient leave the client stopped.
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

void CrashReportingAdapter::applyConsent(bool crashReporting, bool analytics)
{
    const CrashReportingConsent next{crashReporting, analytics};
    // No consent has been applied before the first call, so that call goes through restartClient
    // whatever the values are.
    if (!consent_) {
        consent_ = next;
        restartClient();
        return;
    }
    if (*consent_ == next)
        return;
    // The crash reporting choice is built into the options when the client starts, so only a
    // restart can apply a change of it. The analytics choice is read again for each metric and
    // needs none.
    const bool crashReportingChanged = consent_->crashReporting != next.crashReporting;
    consent_ = next;
    if (crashReportingChanged) {
        restartClient();
        return;
    }
    // Only usage analytics changed: a running client keeps its configuration.
    if (next.isOn() && !started_)
        startClient();
    else if (!next.isOn() && started_)
        closeClient();
}

void CrashReportingAdapter::restartClient()
{
    if (started_)
        closeClient();
    if (consent_ && consent_->isOn())
        startClient();
}

void CrashReportingAdapter::startClient()
{
    const std::optional<QString> endpoint = dsn_();
    // started_ stays false here, so a later change of consent tries again.
    if (!endpoint)
        return;
    const bool crashReporting = consent_ && consent_->crashReporting;
    startSDK_([endpoint = *endpoint, crashReporting](CrashReportingOptions& options) {
        configure(options, endpoint, crashReporting);
    });
    started_ = true;
}

void CrashReportingAdapter::closeClient()
{
    closeSDK_();
    started_ = false;
}

void CrashReportingAdapter::configure(CrashReportingOptions& options, const QString& endpoint, bool crashReporting)
{
    // Strict mode leaves a malformed endpoint as an invalid URL instead of trying to correct it.
    options.endpoint = QUrl(endpoint, QUrl::StrictMode);
    options.shutdownTimeInterval = 0;
    // Metrics are on in both modes below, because the client may be running for analytics alone;
    // the filter decides by the analytics consent.
    options.enableMetrics = true;
    // The filters run when a report is sent, so a consent withdrawn since start already counts.
    options.beforeSendMetric = [](CrashMetric metric) -> std::optional<CrashMetric> {
        if (!isAnalyticsEnabled())
            return std::nullopt;
        // Removed even when analytics are allowed, so no metric carries an attribute under these
        // names.
        for (const char* identity : {"user.id", "user.name", "user.email"})
            metric.attributes.remove(QLatin1String(identity));
        return metric;
    };

    if (crashReporting) {
        options.tracesSampleRate = 1.0;
        options.beforeSend = [processor = AppHangEventProcessor()](CrashEvent event) -> std::optional<CrashEvent> {
            if (!isCrashReportingEnabled())
                return std::nullopt;
            return processor.process(std::move(event));
        };
        options.beforeSendSpan = [](CrashSpanRecord span) -> std::optional<CrashSpanRecord> {
            if (!isCrashReportingEnabled())
                return std::nullopt;
            return span;
        };
    } else {
        // The client runs without crash consent here. Sampling is set to zero and the filters also
        // return nothing, so neither events nor spans get through while metrics still can.
        options.sampleRate = 0;
        options.tracesSampleRate = 0.0;
        options.enableAppHangTracking = false;
        options.beforeSend = [](CrashEvent) -> std::optional<CrashEvent> { return std::nullopt; };
        options.beforeSendSpan = [](CrashSpanRecord) -> std::optional<CrashSpanRecord> { return std::nullopt; };
    }
}

bool CrashReportingAdapter::isExcludedFromReports(const Error& error)
{
    if (dynamic_cast<const CancellationError*>(&error))
        return true;
    const QString domain = error.domain();
    if (domain == URLError::domainName() && isTransientNetworkCode(error.code()))
        return true;
    if (domain == CocoaError::domainName() && error.code() == CocoaError::fileWriteOutOfSpace)
        return true;
    // A download cut short is the network's fault, not a defect of the reader.
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error)) {
        // All three conditions must hold. Any other decoding error, including corrupt data that
        // does not end early, is still reported.
        return decoding->decodingCase() == DecodingError::Case::dataCorrupted
               && decoding->underlyingCocoaCode() == CocoaError::propertyListReadCorrupt
               && decoding->debugDescription().contains(QLatin1String("Unexpected end of file"));
    }
    return false;
}

// Names the kind of failure for the cap in captureReportable. A brew failure uses its own
// fingerprint; another error of type T, domain D and code 5 gives "T:D:5". The message is not part
// of that form, so errors differing only in wording share one count.
QString CrashReportingAdapter::deduplicationKey(const Error& error)
{
    const auto* local = dynamic_cast<const LocalHomebrewError*>(&error);
    if (const HomebrewCommandFailure* failure = local ? local->commandFailure() : nullptr)
        return failure->fingerprint();
    return QStringLiteral("%1:%2:%3").arg(error.typeName(), error.domain()).arg(error.code());
}

// Returns a new error that the caller owns. Arguments {"install", "some-cask"} become {"install"},
// an empty list stays empty, and the diagnostic is replaced by an empty string. Errors without a
// command failure are cloned as they are.
std::unique_ptr<Error> CrashReportingAdapter::reducedForReport(const Error& error)
{
    const auto* local = dynamic_cast<const LocalHomebrewError*>(&error);
    const HomebrewCommandFailure* failure = local ? local->commandFailure() : nullptr;
    if (!failure)
        return error.clone();
    // The output of brew and every argument after the subcommand (the cask token among them) stay here.
    HomebrewCommandFailure reduced{failure->arguments.mid(0, 1), failure->exitCode, QString(), failure->kind};
    return std::make_unique<LocalHomebrewError>(LocalHomebrewError::brewCommandFailed(reduced));
}

void CrashReportingAdapter::captureError(const Error& error, const StringDictionary& context)
{
    const auto* local = dynamic_cast<const LocalHomebrewError*>(&error);
    const HomebrewCommandFailure* failure = local ? local->commandFailure() : nullptr;

    // Fingerprint and tags are worked out from the full error, because the reduced one no longer
    // has the diagnostic or the cask token that the bucket needs.
    std::optional<QStringList> fingerprint;
    if (failure)
        fingerprint = failure->fingerprintPrefix();
    StringDictionary tags = context;
    if (local) {
        tags.insert(QStringLiteral("brew.failure_class"), rawValue(local->failureKind()));
        if (failure) {
            tags.insert(QStringLiteral("brew.subcommand"), subcommandTag(*failure));
            tags.insert(QStringLiteral("brew.exit_code"), QString::number(failure->exitCode));
            // An unknown kind says nothing about the cause, so a bucket derived from the
            // diagnostic is added to tell such failures apart.
            if (failure->kind == HomebrewFailureKind::unknown)
                tags.insert(QStringLiteral("brew.diagnostic_bucket"),
                            HomebrewCommandFailure::diagnosticBucket(failure->diagnostic, failure->caskToken()));
        }
        if (const auto* askpass = std::get_if<LocalHomebrewError::AskpassUnavailable>(&local->value()))
            tags.insert(QStringLiteral("brew.askpass_stage"), rawValue(askpass->stage));
    }

    const std::unique_ptr<Error> reduced = reducedForReport(error);
    // Tags and fingerprint are captured by value, so the callback does not depend on this
    // function's locals. The scope's fingerprint is left alone for errors that are not brew
    // command failures.
    client_.captureError(*reduced, [tags, fingerprint](CrashScope& scope) {
        if (fingerprint)
            scope.fingerprint = fingerprint;
        for (auto it = tags.begin(); it != tags.end(); ++it)
            scope.setTag(it.value(), it.key());
    });
}

void CrashReportingAdapter::setScopeTag(const QString& value, const QString& key)
{
    if (isCrashReportingEnabled())
        client_.setTag(value, key);
}

std::unique_ptr<CrashSpan> CrashReportingAdapter::startSpan(const QString& name, const QString& operation)
{
    // Consent alone is not enough: without an endpoint the client has not started. The no-op span
    // lets callers finish what they get without asking whether reporting is on.
    if (isCrashReportingEnabled() && started_)
        return std::make_unique<LiveCrashSpan>(client_.startTransaction(name, operation));
    return std::make_unique<NoOpCrashSpan>();
}

void CrashReportingAdapter::pauseAppHangTracking()
{
    client_.pauseAppHangTracking();
}

void CrashReportingAdapter::resumeAppHangTracking()
{
    client_.resumeAppHangTracking();
}

void CrashReportingAdapter::refresh()
{
    if (underUnitTestHost_)
        return;
    // Read once, so that applyConsent and the early return below act on the same value.
    const bool crashReporting = isCrashReportingEnabled();
    applyConsent(crashReporting, isAnalyticsEnabled());
    if (!crashReporting)
        return;
    // applyConsent may just have started a client that has seen none of the earlier pauses, so the
    // tracked state is applied again. Pause and resume can therefore reach the client repeatedly.
    if (!applicationActive_ || modalCount_ != 0)
        pauseAppHangTracking();
    else
        resumeAppHangTracking();
}

void CrashReportingAdapter::captureReportable(const Error& error, const StringDictionary& context)
{
    if (!isCrashReportingEnabled() || underUnitTestHost_)
        return;
    // Checked before the count, so an excluded error does not use up any of its key's captures.
    if (isExcludedFromReports(error))
        return;
    // A key seen for the first time starts at zero. Once its count reaches capturesPerKey, further
    // errors of that kind are dropped, so a failure that keeps repeating cannot flood the reports.
    int& count = captureCounts_[deduplicationKey(error)];
    if (count >= capturesPerKey)
        return;
    // Counted before the capture, so an attempt that throws uses up its turn as well.
    ++count;
    captureError(error, context);
}

void CrashReportingAdapter::beginModalPause()
{
    // Modals can nest, and only the first one pauses. With two open, the first end brings the
    // counter from 2 to 1 and tracking stays paused; the second brings it to 0 and resumes. While
    // the application is inactive tracking is already paused, so only the counter changes.
    ++modalCount_;
    if (modalCount_ == 1 && applicationActive_)
        pauseAppHangTracking();
}

void CrashReportingAdapter::endModalPause()
{
    // An end without a begin is ignored, which keeps the counter from going negative and upsetting
    // later pairs.
    if (modalCount_ == 0)
        return;
    --modalCount_;
    if (modalCount_ == 0 && applicationActive_)
        resumeAppHangTracking();
}

void CrashReportingAdapter::noteDidBecomeActive()
{
    const bool wasActive = applicationActive_;
    applicationActive_ = true;
    // Repeated notifications do nothing. If a modal is still open tracking stays paused, and
    // endModalPause resumes it later.
    if (!wasActive && modalCount_ == 0)
        resumeAppHangTracking();
}

void CrashReportingAdapter::noteWillResignActive()
{
    const bool wasActive = applicationActive_;
    applicationActive_ = false;
    // With a modal open the pause is already in force, so only the flag changes.
    if (wasActive && modalCount_ == 0)
        pauseAppHangTracking();
}

void refreshCrashReporting()
{
    CrashReportingAdapter::shared().refresh();
}

void captureReportableError(const Error& error, const StringDictionary& context)
{
    try {
        // The capture counts belong to the main thread; a report from elsewhere waits its turn there.
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object there is no thread to move to, and the error is handled on
        // the calling one.
        if (app && QThread::currentThread() != app->thread()) {
            // The queued call runs after this function has returned, when the caller's error may
            // be gone, so it needs a copy of its own. It enters this function again on the
            // application's thread and then skips this branch.
            std::shared_ptr<const Error> copy(error.clone());
            QMetaObject::invokeMethod(
                app, [copy, context] { captureReportableError(*copy, context); }, Qt::QueuedConnection);
            return;
        }
        CrashReportingAdapter::shared().captureReportable(error, context);
    } catch (...) {
        // Reporting must never disturb the failure being reported.
    }
}

// Each call needs one matching endModalAppHangPause, or hang tracking stays paused.
void beginModalAppHangPause()
{
    CrashReportingAdapter::shared().beginModalPause();
}

void endModalAppHangPause()
{
    CrashReportingAdapter::shared().endModalPause();
}

void noteApplicationDidBecomeActive()
{
    CrashReportingAdapter::shared().noteDidBecomeActive();
}

void noteApplicationWillResignActive()
{
    CrashReportingAdapter::shared().noteWillResignActive();
}

} // namespace tarnova

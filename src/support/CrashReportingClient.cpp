/*
 * Builds error events, finished transactions and counter metrics, and posts each as one JSON
 * document to the endpoint given in the options. Calls that return nothing first move to the
 * client's thread, so the lists, tags and options are changed there without locks. There a report
 * must pass the running check and its own sampling or enable switch, then the matching filter of
 * the options, before send() posts it and a bounded list keeps it. start() and close() mark the
 * ends of a session, and both raise a counter by which transactions from an earlier session are
 * recognised and dropped. Tags outlive a session, while options and breadcrumbs do not.
 */
#include "CrashReportingClient.h"

#include "ApplicationLifetimeInstance.h"
#include "HomeFolder.h"
#include "ResponseLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <limits>

namespace tarnova {
namespace {

// Enough for inspection and for a useful trail; the client never grows without bound.
constexpr qsizetype maxKeptRecords = 100;
constexpr qsizetype maxBreadcrumbs = 100;
// Qt aborts a transfer once no bytes have moved for this long, so a stalled endpoint cannot hold a
// reply open.
constexpr int sendTimeoutMilliseconds = 30'000;
// The endpoint's answer is never read, but the reply would hold all of it.
constexpr ResponseLimits answerLimits{64 * 1024, std::chrono::seconds(60)};

// The reports' own network: a type of its own, so that it is a process-wide instance of its own.
class ReportNetwork final : public QNetworkAccessManager {};

// Drops from the front, so the newest entries stay in order: with a limit of 100, the 101st entry
// pushes out the oldest one.
template <typename T> void appendBounded(QList<T>& list, T value, qsizetype limit)
{
    list.append(std::move(value));
    if (list.size() > limit)
        list.remove(0, list.size() - limit);
}

// Runs a filter of the options over a report; false when the filter dropped it.
template <typename T> bool passesFilter(const std::function<std::optional<T>(T)>& filter, T& report)
{
    // An unset filter lets the report through unchanged.
    if (!filter)
        return true;
    // The report is moved into the filter, so after a false result the caller's object is spent
    // and must not be sent or kept.
    std::optional<T> kept = filter(std::move(report));
    if (!kept)
        return false;
    report = std::move(*kept);
    return true;
}

// Converting to UTC first makes times from different zones comparable: 14:00:00.250 at two hours
// ahead of UTC is written as 12:00:00.250 with a trailing Z.
QString timestampText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject tagsObject(const QMap<QString, QString>& tags)
{
    QJsonObject object;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QJsonObject stackTraceObject(const CrashStackTrace& trace)
{
    QJsonArray frames;
    for (const CrashFrame& frame : trace.frames) {
        QJsonObject object{{QStringLiteral("in_app"), frame.inApp}, {QStringLiteral("function"), frame.function}};
        // An unknown image leaves the key out instead of sending an empty path.
        if (frame.imagePath)
            object.insert(QStringLiteral("package"), *frame.imagePath);
        frames.append(object);
    }
    return {{QStringLiteral("frames"), frames}};
}

// Every text of a report with the home folder written as "~": tags such as
// "brew.path", breadcrumb data and frame paths may name it.
QJsonValue withoutHomeFolder(const QJsonValue& value, const QString& home)
{
    // Recurses through arrays and objects until it reaches the strings, so nesting depth does not
    // matter.
    if (value.isString())
        return abbreviatingHomeFolder(value.toString(), home);
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray())
            array.append(withoutHomeFolder(element, home));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // Only values are rewritten; the keys of an object go out as they are.
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = withoutHomeFolder(it.value(), home);
        return object;
    }
    // Numbers, booleans and null hold no path and pass unchanged.
    return value;
}

// Apart from the name "localhost", only a literal address can match: QHostAddress does no name
// lookup and stays null for other host names, which therefore count as remote.
bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString rawValue(CrashLevel level)
{
    switch (level) {
    case CrashLevel::info: return QStringLiteral("info");
    case CrashLevel::error: return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

QString rawValue(CrashSpanStatus status)
{
    switch (status) {
    case CrashSpanStatus::ok: return QStringLiteral("ok");
    case CrashSpanStatus::internalError: return QStringLiteral("internal_error");
    }
    return {};
}

QJsonObject CrashBreadcrumb::toJson() const
{
    QJsonObject object{{QStringLiteral("timestamp"), timestampText(timestamp)},
                       {QStringLiteral("level"), rawValue(level)},
                       {QStringLiteral("category"), category},
                       {QStringLiteral("message"), message}};
    if (!data.isEmpty())
        object.insert(QStringLiteral("data"), QJsonObject::fromVariantMap(data));
    return object;
}

QJsonObject CrashEvent::toJson() const
{
    QJsonArray exceptionValues;
    for (const CrashException& exception : exceptions) {
        QJsonObject object{{QStringLiteral("type"), exception.type}, {QStringLiteral("value"), exception.value}};
        // Captured errors leave the mechanism empty, so the key appears only where something else
        // produced the exception.
        if (!exception.mechanismType.isEmpty())
            object.insert(QStringLiteral("mechanism"), QJsonObject{{QStringLiteral("type"), exception.mechanismType}});
        if (exception.stackTrace)
            object.insert(QStringLiteral("stacktrace"), stackTraceObject(*exception.stackTrace));
        exceptionValues.append(object);
    }
    QJsonArray threadValues;
    for (const CrashThread& thread : threads) {
        QJsonObject object{{QStringLiteral("main"), thread.isMain}};
        if (thread.stackTrace)
            object.insert(QStringLiteral("stacktrace"), stackTraceObject(*thread.stackTrace));
        threadValues.append(object);
    }
    QJsonArray trail;
    for (const CrashBreadcrumb& breadcrumb : breadcrumbs)
        trail.append(breadcrumb.toJson());

    QJsonObject object{{QStringLiteral("event_id"), eventId},
                       {QStringLiteral("timestamp"), timestampText(timestamp)},
                       {QStringLiteral("level"), rawValue(level)},
                       {QStringLiteral("exception"), QJsonObject{{QStringLiteral("values"), exceptionValues}}},
                       {QStringLiteral("tags"), tagsObject(tags)},
                       {QStringLiteral("breadcrumbs"), trail}};
    if (!threads.isEmpty())
        object.insert(QStringLiteral("threads"), QJsonObject{{QStringLiteral("values"), threadValues}});
    // An absent fingerprint leaves the key out, whereas a present but empty list is still sent as
    // an empty array.
    if (fingerprint)
        object.insert(QStringLiteral("fingerprint"), QJsonArray::fromStringList(*fingerprint));
    return object;
}

QJsonObject CrashSpanRecord::toJson() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("op"), operation},
            {QStringLiteral("status"), rawValue(status)},
            {QStringLiteral("tags"), tagsObject(tags)},
            {QStringLiteral("data"), QJsonObject::fromVariantMap(data)},
            {QStringLiteral("start_timestamp"), timestampText(startTimestamp)},
            {QStringLiteral("timestamp"), timestampText(timestamp)}};
}

QJsonObject CrashMetric::toJson() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("kind"), QStringLiteral("counter")},
            {QStringLiteral("value"), value},
            {QStringLiteral("attributes"), QJsonObject::fromVariantMap(attributes)},
            {QStringLiteral("timestamp"), timestampText(timestamp)}};
}

void CrashTransaction::setTag(const QString& value, const QString& key)
{
    record_.tags.insert(key, value);
}

void CrashTransaction::setData(const QString& key, const QVariant& value)
{
    record_.data.insert(key, value);
}

// Stamps the end time on the calling thread, before any queueing, so waiting for the client's
// thread does not lengthen the span. The client receives a copy of the record, so tags or data set
// afterwards do not reach the report. If the client is already gone, the record goes nowhere.
void CrashTransaction::finish(CrashSpanStatus status)
{
    if (finished_)
        return;
    finished_ = true;
    record_.status = status;
    record_.timestamp = QDateTime::currentDateTimeUtc();
    if (client_)
        client_->finishTransaction(session_, sampled_, record_);
}

CrashReportingClient::CrashReportingClient(QObject* parent) : QObject(parent) {}

CrashReportingClient::~CrashReportingClient() = default;

CrashReportingClient& CrashReportingClient::shared()
{
    // Never destroyed: reports may still be made while statics are torn down.
    static CrashReportingClient* const client = [] {
        auto* created = new CrashReportingClient;
        // The first caller may be on a worker thread, whose event loop might end or never run.
        // Moving the client to the application's thread gives queued calls a lasting place to run.
        // Without an application object it stays on the creating thread.
        if (QCoreApplication* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *client;
}

// False means the caller is already on the client's thread and should carry on; true means the
// work was posted and the caller must return. The posted function calls the same method again,
// which then gets false here. It runs later, so it must hold its arguments by value, and the
// running check applies to the state at that time.
template <typename Function> bool CrashReportingClient::queuedFromOtherThread(Function&& function)
{
    if (QThread::currentThread() == thread())
        return false;
    QMetaObject::invokeMethod(this, std::forward<Function>(function), Qt::QueuedConnection);
    return true;
}

// Accepts https to whatever host the URL names, and http only for a loopback host; other schemes
// and URLs without a host are refused.
bool CrashReportingClient::isUsableEndpoint(const QUrl& endpoint)
{
    if (!endpoint.isValid() || endpoint.host().isEmpty())
        return false;
    const QString scheme = endpoint.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Reports must not cross a network in clear; plain http serves local collectors only.
    return scheme == QLatin1String("http") && isLoopbackHost(endpoint.host());
}

bool CrashReportingClient::start(CrashReportingOptions options)
{
    // Closing comes before the endpoint check, so a start with an unusable endpoint still ends the
    // old session.
    if (running_)
        close();
    if (!isUsableEndpoint(options.endpoint))
        return false;
    options_ = std::move(options);
    running_ = true;
    appHangPaused_ = false;
    // On a new client, start, close and start again give sessions 1, 2 and 3, so a transaction
    // begun in session 1 no longer matches.
    ++session_;
    return true;
}

void CrashReportingClient::close()
{
    if (!running_)
        return;
    // Must be read before the options are reset below, which would put the default back.
    const double grace = options_.shutdownTimeInterval;
    running_ = false;
    appHangPaused_ = false;
    ++session_;
    breadcrumbs_.clear();
    options_ = {};

    // Takes a snapshot, so replies of a session started during the grace period are not aborted
    // with these. The guarded pointers turn null when a reply is deleted before the timer fires.
    QList<QPointer<QNetworkReply>> pending;
    for (QNetworkReply* reply : std::as_const(inFlight_))
        pending.append(reply);
    auto abandon = [pending] {
        for (const QPointer<QNetworkReply>& reply : pending)
            if (reply && reply->isRunning())
                reply->abort();
    };
    // The grace is in seconds and the timer in milliseconds: 2.0 becomes 2000. The cap keeps a
    // very long grace within int. With this as context, the timer does nothing once the client is
    // destroyed.
    if (grace <= 0)
        abandon();
    else
        QTimer::singleShot(static_cast<int>(std::min(grace * 1000, double(std::numeric_limits<int>::max()))), this, abandon);
}

void CrashReportingClient::addBreadcrumb(CrashBreadcrumb breadcrumb)
{
    if (queuedFromOtherThread([this, breadcrumb] { addBreadcrumb(breadcrumb); }))
        return;
    if (!running_)
        return;
    // Fills in only a missing time; one set by the caller is kept.
    if (!breadcrumb.timestamp.isValid())
        breadcrumb.timestamp = QDateTime::currentDateTimeUtc();
    appendBounded(breadcrumbs_, std::move(breadcrumb), maxBreadcrumbs);
}

// Works without a running session, unlike the other recording calls, and close() leaves the tags
// in place. A tag set before start() is therefore on the first report.
void CrashReportingClient::setTag(const QString& value, const QString& key)
{
    if (queuedFromOtherThread([this, value, key] { setTag(value, key); }))
        return;
    tags_.insert(key, value);
}

void CrashReportingClient::captureError(const Error& error, std::function<void(CrashScope&)> configureScope)
{
    // The caller's error may be gone before a queued call runs, so a clone is taken up front. The
    // queued call and the kept event can share it.
    std::shared_ptr<const Error> copy(error.clone());
    if (queuedFromOtherThread([this, copy, configureScope] { captureError(*copy, configureScope); }))
        return;
    if (!running_ || !sampled(options_.sampleRate))
        return;

    // The scope starts from a copy of the global tags, so what the caller adds affects this event
    // alone. The callback runs on the client's thread, possibly after the caller has returned, and
    // must not refer to the caller's locals.
    CrashScope scope{tags_, std::nullopt};
    if (configureScope)
        configureScope(scope);

    CrashEvent event;
    event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    event.timestamp = QDateTime::currentDateTimeUtc();
    event.level = CrashLevel::error;
    // For domain "demo" and code 7 the value reads "demo Code: 7". No mechanism or stack trace is
    // attached.
    event.exceptions.append(CrashException{
        copy->typeName(), QStringLiteral("%1 Code: %2").arg(copy->domain()).arg(copy->code()), {}, std::nullopt});
    event.tags = scope.tags;
    event.fingerprint = scope.fingerprint;
    event.breadcrumbs = breadcrumbs_;
    event.error = copy;

    // A dropped event is neither posted nor kept.
    if (!passesFilter(options_.beforeSend, event))
        return;
    // The JSON has to be made before the next line moves the event into the list.
    send(QStringLiteral("event"), event.toJson());
    appendBounded(sentEvents_, std::move(event), maxKeptRecords);
}

// Gives a usable object even while the client is stopped, so callers need no special case; such a
// transaction is dropped when finished.
std::shared_ptr<CrashTransaction> CrashReportingClient::startTransaction(const QString& name, const QString& operation)
{
    std::shared_ptr<CrashTransaction> transaction(new CrashTransaction);
    transaction->client_ = this;
    transaction->session_ = session_;
    // Sampling is decided once, here, and the result travels with the transaction. Without a
    // traces rate nothing is sampled.
    transaction->sampled_ = running_ && options_.tracesSampleRate && sampled(*options_.tracesSampleRate);
    transaction->record_.name = name;
    transaction->record_.operation = operation;
    transaction->record_.startTimestamp = QDateTime::currentDateTimeUtc();
    return transaction;
}

void CrashReportingClient::finishTransaction(quint64 session, bool wasSampled, CrashSpanRecord record)
{
    if (queuedFromOtherThread([this, session, wasSampled, record] { finishTransaction(session, wasSampled, record); }))
        return;
    if (!running_ || session != session_ || !wasSampled)
        return;
    // The global tags are read at finish time, and the transaction's own win on a shared key:
    // global "mode" = "a" with own "mode" = "b" sends "b".
    QMap<QString, QString> tags = tags_;
    tags.insert(record.tags);
    record.tags = tags;
    if (!passesFilter(options_.beforeSendSpan, record))
        return;
    send(QStringLiteral("transaction"), record.toJson());
    appendBounded(sentSpans_, std::move(record), maxKeptRecords);
}

void CrashReportingClient::incrementCounter(const QString& name, double value, const QVariantMap& attributes)
{
    if (queuedFromOtherThread([this, name, value, attributes] { incrementCounter(name, value, attributes); }))
        return;
    // Metrics have an on/off switch in place of a sample rate.
    if (!running_ || !options_.enableMetrics)
        return;
    CrashMetric metric{name, value, attributes, QDateTime::currentDateTimeUtc()};
    if (!passesFilter(options_.beforeSendMetric, metric))
        return;
    send(QStringLiteral("metric"), metric.toJson());
    appendBounded(sentMetrics_, std::move(metric), maxKeptRecords);
}

// Sets a flag and keeps no count: one resume ends several pauses, so callers that nest must count
// for themselves.
void CrashReportingClient::pauseAppHangTracking()
{
    if (queuedFromOtherThread([this] { pauseAppHangTracking(); }))
        return;
    if (running_)
        appHangPaused_ = true;
}

void CrashReportingClient::resumeAppHangTracking()
{
    if (queuedFromOtherThread([this] { resumeAppHangTracking(); }))
        return;
    if (running_)
        appHangPaused_ = false;
}

bool CrashReportingClient::isAppHangTrackingActive() const
{
    return running_ && options_.enableAppHangTracking && !appHangPaused_;
}

// Empties only the copies kept in memory; posts already under way continue.
void CrashReportingClient::clearSent()
{
    sentEvents_.clear();
    sentSpans_.clear();
    sentMetrics_.clear();
}

// The two ends are settled without a random draw. In between, the draw lies from 0 up to but not
// including 1, so a rate of 0.25 takes about one report in four.
bool CrashReportingClient::sampled(double rate)
{
    if (rate >= 1.0)
        return true;
    if (rate <= 0.0)
        return false;
    return QRandomGenerator::global()->generateDouble() < rate;
}

void CrashReportingClient::send(const QString& type, QJsonObject document)
{
    document.insert(QStringLiteral("type"), type);
    // The client outlives the application object; its network, and the
    // thread that carries its transfers, must not, or that thread would
    // still run while the process tears down Qt's statics.
    QNetworkAccessManager* network = applicationLifetimeInstance<ReportNetwork>([] { return new ReportNetwork; });
    // Without a network the report is not posted, though the caller still keeps its record.
    if (!network)
        return;
    QNetworkRequest request(options_.endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A redirect could carry a report off the checked endpoint.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(sendTimeoutMilliseconds);
    // Rewrites only the posted copy, so the records kept in memory still hold full paths.
    const QJsonObject sent = withoutHomeFolder(document, QDir::homePath()).toObject();
    QNetworkReply* reply =
        ResponseLimiter::post(*network, request, QJsonDocument(sent).toJson(QJsonDocument::Compact), answerLimits)
            ->reply();
    // Entries leave the set when the reply is destroyed, not when it finishes, so close() may find
    // finished replies here and checks that they still run.
    inFlight_.insert(reply);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // Also when the network goes with the application, taking the reply along.
    connect(reply, &QObject::destroyed, this, [this, reply] { inFlight_.remove(reply); });
}

} // namespace tarnova

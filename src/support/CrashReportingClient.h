#pragma once

#include "Error.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarnova {

class CrashReportingClient;

enum class CrashLevel { info, error };
QString rawValue(CrashLevel level);

// One entry of the trail that error reports carry.
struct CrashBreadcrumb {
    CrashLevel level = CrashLevel::info;
    QString category;
    QString message;
    QVariantMap data;
    QDateTime timestamp;

    QJsonObject toJson() const;
};

struct CrashFrame {
    // Whether the frame lies in the program's own code.
    bool inApp = false;
    // The library or executable that holds the frame's code, when known.
    std::optional<QString> imagePath;
    QString function;
};

struct CrashStackTrace {
    QList<CrashFrame> frames;
};

struct CrashException {
    QString type;
    QString value;
    // What produced the exception ("AppHang" for a hang report); empty for captured errors.
    QString mechanismType;
    std::optional<CrashStackTrace> stackTrace;
};

struct CrashThread {
    bool isMain = false;
    std::optional<CrashStackTrace> stackTrace;
};

// One error or hang report.
struct CrashEvent {
    QString eventId;
    QDateTime timestamp;
    CrashLevel level = CrashLevel::error;
    QList<CrashException> exceptions;
    QList<CrashThread> threads;
    QMap<QString, QString> tags;
    std::optional<QStringList> fingerprint;
    QList<CrashBreadcrumb> breadcrumbs;
    // The captured error itself; kept in the process for inspection and
    // never serialised beyond its type, domain and code.
    std::shared_ptr<const Error> error;

    QJsonObject toJson() const;
};

// The scope of one capture: the global tags plus what the caller adds.
struct CrashScope {
    QMap<QString, QString> tags;
    std::optional<QStringList> fingerprint;

    void setTag(const QString& value, const QString& key) { tags.insert(key, value); }
};

enum class CrashSpanStatus { ok, internalError };
QString rawValue(CrashSpanStatus status);

// A finished transaction as it is sent.
struct CrashSpanRecord {
    QString name;
    QString operation;
    QMap<QString, QString> tags;
    QVariantMap data;
    CrashSpanStatus status = CrashSpanStatus::ok;
    QDateTime startTimestamp;
    QDateTime timestamp;

    QJsonObject toJson() const;
};

// One increment of a counter metric.
struct CrashMetric {
    QString name;
    double value = 0;
    QVariantMap attributes;
    QDateTime timestamp;

    QJsonObject toJson() const;
};

// Rewrites (or drops, by giving nothing) an event about to be sent.
class CrashEventProcessor {
public:
    virtual ~CrashEventProcessor() = default;
    virtual std::optional<CrashEvent> process(CrashEvent event) const = 0;
};

struct CrashReportingOptions {
    // Where every report is posted: https, or plain http to a loopback host only.
    QUrl endpoint;
    // Seconds that close() leaves sends in flight; 0 abandons them at once.
    double shutdownTimeInterval = 2.0;
    bool enableMetrics = false;
    // Share of error events that are sent.
    double sampleRate = 1.0;
    // Share of transactions that are sent; tracing is off without one.
    std::optional<double> tracesSampleRate;
    bool enableAppHangTracking = true;
    std::function<std::optional<CrashMetric>(CrashMetric)> beforeSendMetric;
    std::function<std::optional<CrashEvent>(CrashEvent)> beforeSend;
    std::function<std::optional<CrashSpanRecord>(CrashSpanRecord)> beforeSendSpan;
};

// One traced transaction of the client. Finishing it after the client closed
// or restarted drops it.
class CrashTransaction {
public:
    const QString& name() const { return record_.name; }
    const QString& operation() const { return record_.operation; }
    bool isSampled() const { return sampled_; }
    bool isFinished() const { return finished_; }

    void setTag(const QString& value, const QString& key);
    void setData(const QString& key, const QVariant& value);
    // Only the first call counts.
    void finish(CrashSpanStatus status = CrashSpanStatus::ok);

private:
    friend class CrashReportingClient;
    CrashTransaction() = default;

    QPointer<CrashReportingClient> client_;
    quint64 session_ = 0;
    bool sampled_ = false;
    bool finished_ = false;
    CrashSpanRecord record_;
};

// The crash-reporting client: error reports with a breadcrumb trail and
// tags, transactions and counter metrics. It runs only once started with a
// usable endpoint, keeps what it sent in memory (the most recent of each
// kind) and posts each report to the endpoint as one JSON document. Lives on
// the thread that owns it; calls that return nothing may come from any
// thread and are queued to it.
class CrashReportingClient : public QObject {
    Q_OBJECT
public:
    explicit CrashReportingClient(QObject* parent = nullptr);
    ~CrashReportingClient() override;

    // The process-wide client, created on first use.
    static CrashReportingClient& shared();

    // Whether the client would post to this address.
    static bool isUsableEndpoint(const QUrl& endpoint);

    // Starts a new session (closing a running one first); false, and not
    // running, when the endpoint is not usable.
    bool start(CrashReportingOptions options);
    void close();
    bool isRunning() const { return running_; }
    const CrashReportingOptions& options() const { return options_; }

    // Dropped while the client does not run; closing clears the trail.
    void addBreadcrumb(CrashBreadcrumb breadcrumb);
    QList<CrashBreadcrumb> breadcrumbs() const { return breadcrumbs_; }

    // Tags of the global scope, carried by every later report.
    void setTag(const QString& value, const QString& key);
    QMap<QString, QString> tags() const { return tags_; }

    void captureError(const Error& error, std::function<void(CrashScope&)> configureScope = {});
    // Use on the client's thread.
    std::shared_ptr<CrashTransaction> startTransaction(const QString& name, const QString& operation);
    void incrementCounter(const QString& name, double value, const QVariantMap& attributes);

    // Ignored while the client does not run; a new session starts unpaused.
    void pauseAppHangTracking();
    void resumeAppHangTracking();
    bool isAppHangTrackingActive() const;

    QList<CrashEvent> sentEvents() const { return sentEvents_; }
    QList<CrashSpanRecord> sentSpans() const { return sentSpans_; }
    QList<CrashMetric> sentMetrics() const { return sentMetrics_; }
    void clearSent();

private:
    friend class CrashTransaction;

    template <typename Function> bool queuedFromOtherThread(Function&& function);
    void finishTransaction(quint64 session, bool wasSampled, CrashSpanRecord record);
    void send(const QString& type, QJsonObject document);
    static bool sampled(double rate);

    CrashReportingOptions options_;
    bool running_ = false;
    bool appHangPaused_ = false;
    quint64 session_ = 0;
    QMap<QString, QString> tags_;
    QList<CrashBreadcrumb> breadcrumbs_;
    QList<CrashEvent> sentEvents_;
    QList<CrashSpanRecord> sentSpans_;
    QList<CrashMetric> sentMetrics_;
    QSet<QNetworkReply*> inFlight_;
};

} // namespace tarnova

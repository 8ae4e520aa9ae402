#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

class QNetworkAccessManager;

namespace tarnova {

// How large a cask's download is, when that could be found.
class DownloadSizeResult {
public:
    struct Known {
        qint64 bytes = 0;
        bool operator==(const Known&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };
    using Case = std::variant<Known, Unknown>;

    DownloadSizeResult() : value_(Unknown{}) {}
    DownloadSizeResult(Case value) : value_(value) {}
    static DownloadSizeResult known(qint64 bytes) { return DownloadSizeResult(Case{Known{bytes}}); }
    static DownloadSizeResult unknown() { return DownloadSizeResult(Case{Unknown{}}); }

    const Case& value() const { return value_; }
    std::optional<qint64> bytes() const
    {
        if (const auto* known = std::get_if<Known>(&value_))
            return known->bytes;
        return std::nullopt;
    }
    bool operator==(const DownloadSizeResult&) const = default;

private:
    Case value_;
};

// Finds the size of a download without downloading it, and remembers every
// answer for the life of the process. Used on the GUI thread.
class DownloadMetadataProvider : public QObject {
    Q_OBJECT
public:
    using ContentLengthLoader = std::function<QCoro::Task<std::optional<qint64>>(QUrl)>;

    // Without a loader the provider probes through `session` (its own
    // session when none is given), which must outlive it.
    explicit DownloadMetadataProvider(ContentLengthLoader loader = {}, QNetworkAccessManager* session = nullptr,
                                      QObject* parent = nullptr);

    // The process-wide provider with the default probe, created on first
    // use; none without an application object, so also once it is gone.
    static DownloadMetadataProvider* shared();

    // The size stored for the address text, else the probe's answer, which
    // is then stored (an unknown size too). Never fails.
    QCoro::Task<DownloadSizeResult> downloadSize(std::optional<QString> address);

    // The default probe: a HEAD request, then a GET of the first byte read
    // through "Content-Range". Only http and https addresses are asked, and
    // only successful answers count. Never fails.
    static QCoro::Task<std::optional<qint64>> fetchContentLength(QNetworkAccessManager* session, QUrl url);

private:
    ContentLengthLoader contentLengthLoader_;
    QHash<QString, DownloadSizeResult> cache_;
};

} // namespace tarnova

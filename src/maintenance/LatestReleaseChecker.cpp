/*
 * Looks up the tag of a repository's latest release through a GitHub-style REST API. A request
 * first becomes an address, built from checked names and a base that is either fixed at
 * construction or read from the user defaults on each call. The coroutine then sends one GET
 * through a size and time limiter, suspends until the reply finishes, and reads one string from
 * the JSON body. Every failure along this path ends in the same empty result.
 */
#include "LatestReleaseChecker.h"

#include "support/DeleteLater.h"
#include "support/UserDefaults.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace tarnova {

namespace ReleaseSources {

QUrl gitHubAPIBaseURL()
{
    const std::optional<QString> stored = UserDefaults::standard().stringValue(gitHubAPIBaseURLKey);
    return QUrl(stored && !stored->isEmpty() ? *stored : QStringLiteral("https://api.github.com"));
}

std::optional<QString> metadataAccount()
{
    const std::optional<QString> stored = UserDefaults::standard().stringValue(metadataAccountKey);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

} // namespace ReleaseSources

namespace {

// GitHub's account and repository names: letters, digits, "-", "_" and ".";
// "." and ".." alone would climb the path.
bool isPlainName(const QString& name)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return plainName.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

LatestReleaseChecker::LatestReleaseChecker(QNetworkAccessManager* network, std::optional<QUrl> baseURL,
                                           std::chrono::milliseconds timeout, ResponseLimits limits)
    : network_(network), baseURL_(std::move(baseURL)), timeout_(timeout), limits_(limits)
{
    // The raw pointer handed in stays the caller's; only a manager made here is owned and
    // destroyed with the checker.
    if (!network_) {
        ownNetwork_ = std::make_unique<QNetworkAccessManager>();
        network_ = ownNetwork_.get();
    }
}

// Defaulted here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
LatestReleaseChecker::~LatestReleaseChecker() = default;

std::optional<QUrl> LatestReleaseChecker::releaseAddress(const QString& owner, const QString& repository) const
{
    if (!isPlainName(owner) || !isPlainName(repository))
        return std::nullopt;
    // Appended rather than resolved, so that a base with a path of its own keeps it.
    QString base = (baseURL_ ? *baseURL_ : ReleaseSources::gitHubAPIBaseURL()).toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl address(base + QStringLiteral("/repos/") + owner + u'/' + repository
                       + QStringLiteral("/releases/latest"));
    // A base without a scheme, such as "host/v3", parses as a relative URL and is turned down
    // here.
    if (!address.isValid() || address.isRelative())
        return std::nullopt;
    return address;
}

QCoro::Task<std::optional<QString>> LatestReleaseChecker::latestTag(QString owner, QString repository)
{
    const std::optional<QUrl> address = releaseAddress(owner, repository);
    // The QPointer turns null if a caller's manager has been destroyed since construction.
    if (!address || !network_)
        co_return std::nullopt;

    QNetworkRequest request(*address);
    request.setRawHeader("Accept", "application/vnd.github+json");
    request.setTransferTimeout(static_cast<int>(timeout_.count()));
    ResponseLimiter* limiter = ResponseLimiter::get(*network_, request, limits_);
    const DeleteLaterPointer<QNetworkReply> reply(limiter->reply());
    co_await reply.get();

    if (limiter->breach() != ResponseLimitBreach::none || reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    // A body that is not a JSON object yields an empty object, so the string check below covers
    // that case too.
    const QJsonValue tag = QJsonDocument::fromJson(limiter->takeBody()).object().value(QLatin1String("tag_name"));
    if (!tag.isString())
        co_return std::nullopt;
    co_return tag.toString();
}

} // namespace tarnova

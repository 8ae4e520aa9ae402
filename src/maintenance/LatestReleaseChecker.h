#pragma once

#include "support/ResponseLimits.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tarnova {

// Where the freshness check asks for latest releases. The API origin is a
// user default so that tests and mirrors can point it elsewhere; the makers'
// account has no default: nothing is asked of an account this build was
// not told it may trust.
namespace ReleaseSources {

inline const QString gitHubAPIBaseURLKey = QStringLiteral("gitHubAPIBaseURL");
inline const QString metadataAccountKey = QStringLiteral("metadataRepositoryOwner");

inline const QString homebrewOwner = QStringLiteral("Homebrew");
inline const QString homebrewRepository = QStringLiteral("brew");
inline const QString metadataRepository = QStringLiteral("Vorlance");

// The GitHub REST API origin ("/repos/…" is appended).
QUrl gitHubAPIBaseURL();
// The account that publishes the category metadata; nothing when unset.
std::optional<QString> metadataAccount();

} // namespace ReleaseSources

// Asks the GitHub REST API for the tag of a repository's latest release:
// one GET of "/repos/<owner>/<repository>/releases/latest", no credentials.
// Requests go out on the thread that owns the network manager; call from it.
class LatestReleaseChecker {
public:
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(10);
    // A release document is a few kilobytes.
    static constexpr ResponseLimits defaultLimits{1024 * 1024, std::chrono::seconds(30)};

    // network: the manager that sends the requests; without one the checker
    // makes its own. baseURL: the API origin; without one it is read from
    // the user defaults at each request. timeout: how long a request may go
    // without progress. limits: how large the answer and how long the
    // whole request may be.
    explicit LatestReleaseChecker(QNetworkAccessManager* network = nullptr, std::optional<QUrl> baseURL = std::nullopt,
                                  std::chrono::milliseconds timeout = defaultTimeout,
                                  ResponseLimits limits = defaultLimits);
    ~LatestReleaseChecker();

    // The tag exactly as the release carries it; nothing on any failure (no
    // network, a timeout, an answer over the limits, a status other than 200,
    // a body without a string "tag_name", an owner or repository that is not
    // a plain name).
    QCoro::Task<std::optional<QString>> latestTag(QString owner, QString repository);

    // The address asked for; nothing when owner or repository is not a
    // plain name, since either would otherwise change the path.
    std::optional<QUrl> releaseAddress(const QString& owner, const QString& repository) const;

private:
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
    QPointer<QNetworkAccessManager> network_;
    std::optional<QUrl> baseURL_;
    std::chrono::milliseconds timeout_;
    ResponseLimits limits_;
};

} // namespace tarnova

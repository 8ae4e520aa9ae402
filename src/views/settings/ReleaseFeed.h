#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace tarnova {

// The project's release feed: the GitHub REST API's "latest release"
// document of the product's repository, asked for with the Accept header
// "application/vnd.github+json". Of the document only "tag_name" (the
// version, with or without a leading "v") and "html_url" (the release's
// download page) are read.
namespace ReleaseFeed {

inline const QByteArray acceptHeader = QByteArrayLiteral("application/vnd.github+json");

// An address the feed may be read from: HTTPS, or plain HTTP to this machine only.
bool isAllowedFeedAddress(const QUrl& address);
// A download page that may be handed to the browser: an HTTP or HTTPS address with a host.
bool isOpenableDownloadPage(const QUrl& address);

struct LatestRelease {
    // The tag without its leading "v".
    QString version;
    QUrl downloadPage;
    bool operator==(const LatestRelease&) const = default;
};

// Nothing unless the body is a JSON object whose tag reads as a version
// number and whose page passes isOpenableDownloadPage.
std::optional<LatestRelease> parseLatestRelease(const QByteArray& body);

} // namespace ReleaseFeed
} // namespace tarnova

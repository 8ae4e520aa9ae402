/*
 * Vets the addresses used by the update check and reduces a feed answer to a version and a page.
 * Parsing is all or nothing: a bad document, tag or page address each gives no release.
 */
#include "ReleaseFeed.h"

#include "views/design/WebPageOpening.h"

#include "installed/VersionComparison.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarnova::ReleaseFeed {

bool isAllowedFeedAddress(const QUrl& address)
{
    if (!address.isValid() || address.isRelative() || address.host().isEmpty())
        return false;
    if (address.scheme() == QLatin1String("https"))
        return true;
    if (address.scheme() != QLatin1String("http"))
        return false;
    // Plain HTTP can be read and changed on the way, so it is only for a feed served on this machine.
    return address.host() == QLatin1String("localhost") || QHostAddress(address.host()).isLoopback();
}

bool isOpenableDownloadPage(const QUrl& address)
{
    return isWebAddress(address);
}

std::optional<LatestRelease> parseLatestRelease(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject release = document.object();
    QString version = release.value(QStringLiteral("tag_name")).toString().trimmed();
    // At most one prefix letter is dropped: "v1.4.0" becomes "1.4.0". A missing or non-string tag
    // reads as empty text and goes through the same version test.
    if (version.startsWith(QLatin1Char('v')) || version.startsWith(QLatin1Char('V')))
        version.remove(0, 1);
    if (!parseVersionComponents(version))
        return std::nullopt;
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it.
    const QUrl page(release.value(QStringLiteral("html_url")).toString(), QUrl::StrictMode);
    if (!isOpenableDownloadPage(page))
        return std::nullopt;
    return LatestRelease{version, page};
}

} // namespace tarnova::ReleaseFeed

/*
 * Builds the help addresses from user defaults, with a built-in one wherever the stored value is
 * absent or unusable. The issue page is derived from the resulting repository address, so
 * overriding the repository moves it too.
 */
#include "HelpLinks.h"

#include "support/UserDefaults.h"

namespace tarnova {
namespace {

QUrl webAddress(const UserDefaults& defaults, const QString& key, const QString& fallback)
{
    const std::optional<QString> stored = defaults.stringValue(key);
    if (stored) {
        const QUrl url(*stored, QUrl::StrictMode);
        // A bare host name without a scheme parses as a path, so its host is empty and the
        // fallback applies.
        if (url.isValid() && !url.host().isEmpty()
            && (url.scheme() == u"https" || url.scheme() == u"http"))
            return url;
    }
    return QUrl(fallback);
}

} // namespace

HelpLinks HelpLinks::fromDefaults(const UserDefaults& defaults)
{
    HelpLinks links;
    links.productWebsiteURL = webAddress(defaults, productWebsiteURLKey, QStringLiteral("https://tarnova.app"));
    links.repositoryURL = webAddress(defaults, repositoryURLKey, QStringLiteral("https://github.com/tarnova/tarnova"));
    links.homebrewWebsiteURL = webAddress(defaults, homebrewWebsiteURLKey, QStringLiteral("https://brew.sh"));
    // A repository at /team/app/?tab=1 is cut to /team/app before the suffix goes on.
    QUrl issues = links.repositoryURL.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString path = issues.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    issues.setPath(path + QStringLiteral("/issues/new/choose"));
    links.issueReportURL = issues;
    return links;
}

const HelpLinks& HelpLinks::shared()
{
    static const HelpLinks links = fromDefaults(UserDefaults::standard());
    return links;
}

} // namespace tarnova

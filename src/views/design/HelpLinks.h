#pragma once

#include <QString>
#include <QUrl>

namespace tarnova {

class UserDefaults;

// The application's fixed web addresses. Each is a user default so that a
// build can point them elsewhere; a value that is not an absolute web
// address leaves the default in place.
struct HelpLinks {
    // User-default keys.
    static inline const QString productWebsiteURLKey = QStringLiteral("productWebsiteURL");
    static inline const QString repositoryURLKey = QStringLiteral("repositoryURL");
    static inline const QString homebrewWebsiteURLKey = QStringLiteral("homebrewWebsiteURL");

    QUrl productWebsiteURL;
    QUrl repositoryURL;
    // The repository's issue chooser: repositoryURL followed by "/issues/new/choose".
    QUrl issueReportURL;
    QUrl homebrewWebsiteURL;

    bool operator==(const HelpLinks&) const = default;

    static HelpLinks fromDefaults(const UserDefaults& defaults);
    // Read from the standard user defaults on first use, then fixed for the
    // life of the process.
    static const HelpLinks& shared();
};

} // namespace tarnova

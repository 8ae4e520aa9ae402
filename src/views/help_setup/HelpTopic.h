#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

namespace tarnova {

class UserDefaults;

// The topics of the help window, in the order its sidebar lists them.
enum class HelpTopic { gettingStarted, homebrew, installAndUpdate, adoption, permissions, troubleshooting };

// The six topics in declaration order.
const QList<HelpTopic>& allHelpTopics();
// The case name: "gettingStarted", "homebrew", ...
QString rawValue(HelpTopic topic);
// Exact, case-sensitive match of a raw value only.
std::optional<HelpTopic> helpTopicFromRaw(QStringView raw);
// The topic's name, its English wording looked up in the localisation table.
QString title(HelpTopic topic);
// The symbol name of the topic's sidebar row.
QString systemImage(HelpTopic topic);

inline size_t qHash(HelpTopic topic, size_t seed = 0) { return qHash(rawValue(topic), seed); }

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

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

namespace tarnova {

// Whether something installed or loaded is as new as its latest release.
struct Freshness {
    struct UpdateAvailable {
        // The latest release's tag, normalised.
        QString latestTag;
        bool operator==(const UpdateAvailable&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };
    struct Current {
        bool operator==(const Current&) const = default;
    };
    using Case = std::variant<UpdateAvailable, Unknown, Current>;

    Case value = Unknown{};

    static Freshness updateAvailable(const QString& latestTag) { return {UpdateAvailable{latestTag}}; }
    static Freshness unknown() { return {Unknown{}}; }
    static Freshness current() { return {Current{}}; }

    bool operator==(const Freshness&) const = default;
};

// User-default keys of the freshness check: the latest tags as received,
// and when a refresh last received at least one.
namespace ReleaseFreshnessKeys {
inline const QString latestBrewTag = QStringLiteral("maintenanceLatestBrewTag");
inline const QString latestCollectionTag = QStringLiteral("maintenanceLatestVorlanceTag");
inline const QString checkedAt = QStringLiteral("maintenanceReleaseCheckedAt");
} // namespace ReleaseFreshnessKeys

// Releases are asked for at most this often unless a refresh is forced.
inline constexpr std::chrono::seconds releaseCheckInterval{3600};

// "v4.6.1-23-gabcdef" → "4.6.1": the text before the first "-" (of the
// non-empty pieces), less one leading lower-case "v".
QString normalizeReleaseVersion(const QString& text);
// The numbers of the normalised text between its full stops; nothing when
// there is none or a piece is not a (signed, 64-bit) decimal number.
std::optional<QList<qint64>> releaseVersionComponents(const QString& text);
// True when the installed version is at least the latest (missing places
// count as 0); nothing when either cannot be read as numbers.
std::optional<bool> compareReleaseVersions(const QString& installed, const QString& latest);

// Whether a refresh asks for the latest releases now: forced, never checked,
// or the last check at least an hour ago. A check dated in the future counts
// as recent.
bool releaseCheckDue(const std::optional<QDateTime>& lastCheckedAt, bool force, const QDateTime& now);

// The installed `brew` against the cached latest Homebrew tag.
Freshness brewFreshness(const std::optional<QString>& brewVersion, const std::optional<QString>& latestTag);
// The loaded category metadata's release against the cached latest release of
// the collection: current only when both normalise to the same text.
Freshness collectionFreshness(const std::optional<QString>& loadedReleaseTag, const std::optional<QString>& latestTag);

} // namespace tarnova

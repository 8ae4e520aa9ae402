#pragma once

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnova {

// The casks a cask conflicts with.
struct CaskConflicts {
    std::optional<QStringList> cask;
    bool operator==(const CaskConflicts&) const = default;
};

// The parts of one element of a cask's artifacts list that the program reads.
struct ArtifactStanza {
    QSet<QString> keys;
    QStringList appNames;
    QStringList binaryNames;
    QStringList packageIdentifiers;
    QStringList deletedAppNames;
    QStringList applicationBundleIdentifiers;
    QStringList adoptionSourcePaths;
    bool operator==(const ArtifactStanza&) const = default;
};

// One entry of the Homebrew cask catalogue.
struct Cask {
    QString token;
    std::optional<QString> fullToken;
    std::optional<QString> tap;
    QStringList name;
    std::optional<QString> desc;
    QString homepage;
    std::optional<QString> url;
    std::optional<QString> sha256;
    QString version;
    std::optional<QString> bundleVersion;
    std::optional<QString> bundleShortVersion;
    bool outdated = false;
    bool deprecated = false;
    bool disabled = false;
    std::optional<bool> autoUpdates;
    std::optional<CaskConflicts> conflictsWith;
    std::optional<QList<ArtifactStanza>> artifacts;
    std::optional<QStringList> catalogBundleIdentifiers;

    bool operator==(const Cask&) const = default;

    // The identity by which lists and views tell casks apart.
    const QString& id() const { return token; }

    // The first display name, or the token when there is none.
    QString displayName() const { return name.isEmpty() ? token : name.first(); }

    // The numeric part of the version ("1.5.0-beta,12" gives "1.5.0").
    QString normalizedVersion() const;
    QStringList appNames() const;
    QStringList binaryNames() const;
    QStringList adoptionSourcePaths() const;
    QStringList packageIdentifiers() const;
    // The artifacts' quit identifiers, then the makers' catalogue identifiers.
    QStringList applicationBundleIdentifiers() const;
    QStringList deletedAppNames() const;
    bool hasPackageArtifact() const;
    // Application names a package-installer cask is expected to leave.
    QStringList packageAppNameCandidates() const;
    // Installs command-line tools and no application, suite or package.
    bool isCommandLineOnly() const;
    // "↓ 12,345 · v1.2" for a card or row.
    QString cardSubtitle(const std::optional<QString>& downloads) const;
};

size_t qHash(const CaskConflicts& conflicts, size_t seed = 0);
size_t qHash(const ArtifactStanza& stanza, size_t seed = 0);
size_t qHash(const Cask& cask, size_t seed = 0);

// The numeric part of a version text, by the same rule as Cask::normalizedVersion.
QString normalizedVersion(const QString& version);

// A normalised version as subtitles show it: after a "v" when it is a
// number ("v1.5"), as it stands when it is a word ("latest").
QString shownVersion(const QString& normalizedVersion);

// The longest prefix of whole characters that are each "." or a number
// character: one whose first scalar has a Unicode numeric type (digits of any
// script, numeric signs such as vulgar fractions, numeric ideographs). A
// digit with a combining mark is one character.
QStringView versionNumberPrefix(QStringView text);

} // namespace tarnova

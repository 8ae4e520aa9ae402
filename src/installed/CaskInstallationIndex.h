#pragma once

#include "DetectedApplication.h"

#include <QDateTime>
#include <QHash>
#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <optional>

namespace tarnova {

// Where the dates shown for a cask come from.
enum class CaskInstallationDateBasis {
    // Homebrew's own installation records.
    homebrewMetadata,
    // The file attributes of a found application bundle.
    applicationBundleAttributes,
};

size_t qHash(CaskInstallationDateBasis basis, size_t seed = 0);

// The dates shown for one token.
struct CaskInstallationDates {
    std::optional<QDateTime> installedAt;
    std::optional<QDateTime> lastUpdatedAt;
    CaskInstallationDateBasis basis = CaskInstallationDateBasis::homebrewMetadata;
    bool operator==(const CaskInstallationDates&) const = default;
};

// Lookups computed once per scan, so resolving a cask's state touches no file.
struct CaskInstallationIndex {
    QSet<QString> catalogTokens;
    QHash<QString, DetectedApplication> macAppStoreApplications;
    // Token to the absolute path of a command-line tool found outside Homebrew.
    QHash<QString, QString> externalCLIPaths;
    // Homebrew-installed tokens whose application bundle was found.
    QSet<QString> launchableHomebrewTokens;
    // Homebrew-installed tokens marked left-over none of whose current bundles was found.
    QSet<QString> verifiedZombieTokens;

    bool operator==(const CaskInstallationIndex&) const = default;

    // The index of no scan.
    static const CaskInstallationIndex& empty();
};

} // namespace tarnova

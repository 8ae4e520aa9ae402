#pragma once

#include "InstallationCatalogRegistration.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnova {

// One token present in Homebrew's Caskroom.
struct LocalCaskInstallation {
    QString token;
    QString installedVersion;
    std::optional<QDateTime> installedAt;
    std::optional<QDateTime> lastUpdatedAt;
    // The bundle names Homebrew's install receipt records.
    QStringList appBundleNames;
    // A left-over of an installation rather than a live one.
    bool isZombie = false;

    const QString& id() const { return token; }
    bool operator==(const LocalCaskInstallation&) const = default;
};

size_t qHash(const LocalCaskInstallation& installation, size_t seed = 0);

// The application bundles that the system's package receipts attribute to one cask.
struct ExternalPackageInstallation {
    QStringList appBundleNames;
    bool operator==(const ExternalPackageInstallation&) const = default;
};

size_t qHash(const ExternalPackageInstallation& installation, size_t seed = 0);

// One possible cask for a set of package receipts.
struct PackageInstallationCandidate {
    PackageCaskSignature signature;
    QSet<QString> appBundleNames;
    // Higher is a stronger match.
    qint64 score = 0;
    bool isHomebrewInstalled = false;
    bool operator==(const PackageInstallationCandidate&) const = default;
};

} // namespace tarnova

#pragma once

#include "catalog/Cask.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tarnova {

// A cask that installs application bundles, for telling whose a found application is.
struct ApplicationCaskSignature {
    QString token;
    QSet<QString> appBundleNames;
    // Applications its uninstall stanzas quit, then those the makers' metadata adds.
    QSet<QString> bundleIdentifiers;
    bool operator==(const ApplicationCaskSignature&) const = default;
};

// The bundle names a cask leaves, for the launchable and left-over sets of the index.
struct CaskApplicationSignature {
    QString token;
    QSet<QString> currentBundleNames;
    // The current names plus those its package installer is expected to leave.
    QSet<QString> launchableBundleNames;
    bool operator==(const CaskApplicationSignature&) const = default;
};

// A cask's command-line tools, for finding them installed outside Homebrew.
struct BinaryCaskSignature {
    QString token;
    QStringList binaryNames;
    bool operator==(const BinaryCaskSignature&) const = default;
};

// What ties a Mac App Store application to a cask.
struct MacAppStoreCaskSignature {
    QString token;
    QSet<QString> bundleNames;
    bool hasPackageArtifact = false;
    QStringList applicationBundleIdentifiers;
    QStringList packageIdentifiers;
    bool operator==(const MacAppStoreCaskSignature&) const = default;
};

// A cask installed by a package installer, for reading package receipts.
struct PackageCaskSignature {
    QString token;
    QString displayName;
    // Receipt identifiers or patterns exactly as the cask writes them.
    QStringList receiptPatterns;
    QStringList appNameCandidates;
    bool operator==(const PackageCaskSignature&) const = default;
};

// The catalogue as the installed-software scan sees it.
struct CaskInstallationCatalog {
    QSet<QString> tokens;
    QList<MacAppStoreCaskSignature> macAppStoreSignatures;
    QList<BinaryCaskSignature> binarySignatures;
    QList<CaskApplicationSignature> applicationSignatures;

    bool operator==(const CaskInstallationCatalog&) const = default;

    // The catalogue before any was registered.
    static const CaskInstallationCatalog& empty();
};

// Everything the scans expect to find on disk for one registered catalogue.
struct InstallationCatalogRegistration {
    QHash<QString, QString> displayNames;
    QList<ApplicationCaskSignature> applicationSignatures;
    CaskInstallationCatalog installationCatalog;
    QList<PackageCaskSignature> packageSignatures;

    bool operator==(const InstallationCatalogRegistration&) const = default;

    // Derives every signature from the catalogue, at most one entry per cask
    // in catalogue order in each list. Pure: touches no file.
    static InstallationCatalogRegistration build(const QList<Cask>& casks);
};

} // namespace tarnova

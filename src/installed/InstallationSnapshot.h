#pragma once

#include "CaskInstallationIndex.h"
#include "DetectedApplication.h"
#include "InstallationCatalogRegistration.h"
#include "LocalCaskInstallation.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnova {

// What one discovery of applications found, with the lookups derived from it.
struct ApplicationInstallationSnapshot {
    // Placed by hand (not from the App Store) directly in an application folder.
    QSet<QString> externalAppNames;
    // Token to the application a cask that Homebrew has not installed owns.
    QHash<QString, DetectedApplication> externalApplicationOwners;
    // Token to the application its package installation left.
    QHash<QString, DetectedApplication> externalPackageApplicationOwners;
    QSet<QString> macAppStoreAppNames;
    // App Store bundle name to the identifiers seen under it.
    QHash<QString, QSet<QString>> macAppStoreBundleIdentifiers;
    // Every application found, in discovery order.
    QList<DetectedApplication> detectedApplications;
    // The same, filed by exact bundle name, each list in discovery order.
    QHash<QString, QList<DetectedApplication>> detectedApplicationsByBundleName;

    bool operator==(const ApplicationInstallationSnapshot&) const = default;

    static const ApplicationInstallationSnapshot& empty();
};

// The state of this machine as one scan found it; built whole, never changed.
struct InstallationSnapshot {
    // Token to every cask in the Caskroom.
    QHash<QString, LocalCaskInstallation> installedCasks;
    ApplicationInstallationSnapshot applications;
    // File name to the path of a command-line tool found outside Homebrew.
    QHash<QString, QString> externalBinaryPaths;
    QHash<QString, ExternalPackageInstallation> externalPackageInstallations;
    CaskInstallationIndex installationIndex;
    QHash<QString, CaskInstallationDates> installationDatesByToken;
    // When the Caskroom and the tools were last read.
    std::optional<QDateTime> scannedAt;

    bool operator==(const InstallationSnapshot&) const = default;

    // The snapshot held before any scan.
    static const InstallationSnapshot& empty();
};

// What a scan looks at and what it matches against.
struct InstalledSoftwareScanRequest {
    // Folders searched for applications, in order.
    QStringList applicationDirectories;
    std::optional<QString> caskroomURL;
    CaskInstallationCatalog catalog;
    QList<ApplicationCaskSignature> applicationSignatures;
    QList<PackageCaskSignature> packageSignatures;

    bool operator==(const InstalledSoftwareScanRequest&) const = default;
};

} // namespace tarnova

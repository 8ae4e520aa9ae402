#pragma once

#include "CaskInstallationIndex.h"
#include "DetectedApplication.h"
#include "InstallationCatalogRegistration.h"
#include "LocalCaskInstallation.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnova {

// The per-scan answers that resolving every cask would otherwise search
// for: computed once from the scan's findings, so that a cask's state is a
// handful of lookups. Pure functions of their arguments.
class InstallationIndexBuilder {
public:
    struct ApplicationTokenSets {
        // Homebrew-installed tokens with an application on disk.
        QSet<QString> launchableHomebrewTokens;
        // Homebrew left-overs none of whose current bundle names was found anywhere.
        QSet<QString> verifiedZombieTokens;
        bool operator==(const ApplicationTokenSets&) const = default;
    };

    using ApplicationsByName = QHash<QString, QList<const DetectedApplication*>>;

    ApplicationTokenSets applicationTokenSets(const QList<CaskApplicationSignature>& applicationSignatures,
                                              const QList<DetectedApplication>& detectedApplications,
                                              const QHash<QString, LocalCaskInstallation>& installedCasks,
                                              const QHash<QString, ExternalPackageInstallation>& packageInstallations) const;

    // Token to the first App Store application, in discovery order, that its
    // signature names and identifies; casks installed by Homebrew get none.
    QHash<QString, DetectedApplication>
    macAppStoreApplications(const QList<MacAppStoreCaskSignature>& macAppStoreSignatures,
                            const QList<DetectedApplication>& detectedApplications,
                            const QHash<QString, LocalCaskInstallation>& installedCasks) const;

    // Token to the path of the first of its tools found outside Homebrew.
    QHash<QString, QString> externalCLIPaths(const QList<BinaryCaskSignature>& binarySignatures,
                                             const QHash<QString, QString>& commandLineTools,
                                             const QHash<QString, LocalCaskInstallation>& installedCasks) const;

    // The dates shown per token: Homebrew's records first, then an App Store
    // application, a package's application, an owned application.
    QHash<QString, CaskInstallationDates>
    installationDates(const QHash<QString, LocalCaskInstallation>& installedCasks,
                      const QHash<QString, DetectedApplication>& ownedApplications,
                      const QHash<QString, DetectedApplication>& macAppStoreApplications,
                      const QHash<QString, ExternalPackageInstallation>& packageInstallations,
                      const QList<DetectedApplication>& detectedApplications) const;

    // Token to the application its package installation left, preferring a
    // copy directly in an application folder.
    QHash<QString, DetectedApplication>
    externalPackageApplicationOwners(const QHash<QString, ExternalPackageInstallation>& packageInstallations,
                                     const QList<DetectedApplication>& detectedApplications) const;

    // Of the applications filed under the name, the first directly in an
    // application folder, else the first.
    static const DetectedApplication* preferredApplication(const QString& bundleName,
                                                           const ApplicationsByName& applicationsByName);
};

// Whether an App Store application with this identifier is the cask's: by
// the cask's bundle identifiers when it lists any (case aside), else, for a
// package-installer cask, by the vendor of its package identifiers.
bool matchesMacAppStoreCask(const QString& bundleIdentifier, const QStringList& applicationBundleIdentifiers,
                            bool hasPackageArtifact, const QStringList& packageIdentifiers);

} // namespace tarnova

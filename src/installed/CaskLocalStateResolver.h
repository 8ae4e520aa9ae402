#pragma once

#include "ApplicationDiscovery.h"
#include "CaskLocalState.h"
#include "FileManager.h"
#include "InstallationSnapshot.h"
#include "catalog/Cask.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tarnova {

// How each cask is present on this machine, answered from one snapshot.
// Casks that were in the catalogue when the scan ran are answered from the
// scan's index; any other cask by searching the snapshot with the same rules.
// Only findApplicationURL (and applicationURL through it) reads the disk.
struct CaskLocalStateResolver {
    InstallationSnapshot snapshot;
    // A catalogue with applications is registered: applications installed by
    // other means then come only from the ownership the scan decided.
    bool hasRegisteredApplicationCatalog = false;
    // Also offer updates for casks that update themselves.
    bool greedyUpdates = false;
    QStringList applicationDirectories = {};
    std::shared_ptr<const FileManager> fileManager = FileManager::sharedDefaultManager();
    ApplicationDiscovery applicationDiscovery = {};

    CaskLocalState resolve(const Cask& cask) const;

    std::optional<CaskInstallationSource> installationSource(const Cask& cask) const;
    bool isHomebrewInstalled(const QString& token) const;
    bool isMacAppStoreInstalled(const Cask& cask) const;
    bool isExternalApplicationInstalled(const Cask& cask) const;
    std::optional<DetectedApplication> macAppStoreApplication(const Cask& cask) const;
    // The cask's application installed outside Homebrew: owned, else left by
    // its package, else from the App Store.
    std::optional<DetectedApplication> externalApplication(const Cask& cask) const;
    std::optional<QString> externalCLIPath(const Cask& cask) const;
    CaskUninstallAvailability uninstallAvailability(const Cask& cask) const;
    // The installed version differs from the catalogue's, build parts aside.
    bool hasAvailableUpdate(const QString& token, const QString& catalogVersion) const;
    bool isZombie(const Cask& cask) const;
    bool canOpen(const Cask& cask) const;
    // Homebrew's recorded names, then the candidate names.
    QStringList applicationBundleNames(const Cask& cask) const;
    // The package's names, the cask's application names, then the names its
    // package is expected to leave.
    QStringList candidateApplicationNames(const Cask& cask) const;
    // The first found application of these names that is still a bundle, else
    // the first bundle of one of the names directly in an application folder.
    std::optional<QString> findApplicationURL(const QStringList& bundleNames) const;
    std::optional<QString> applicationURL(const Cask& cask) const;

private:
    bool isIndexed(const QString& token) const;
    const LocalCaskInstallation* homebrewInstallation(const QString& token) const;
    const DetectedApplication* ownedApplication(const QString& token) const;
    const QList<DetectedApplication>* applicationsNamed(const QString& bundleName) const;
    bool matchesMacAppStore(const QString& bundleIdentifier, const Cask& cask) const;
};

// The version without its build part: the text before the first "," or "_".
QString versionPrefix(const QString& version);

} // namespace tarnova

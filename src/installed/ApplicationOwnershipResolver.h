#pragma once

#include "DetectedApplication.h"
#include "InstallationCatalogRegistration.h"
#include "LocalCaskInstallation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnova {

// Decides which found applications belong to casks that Homebrew has not installed.
class ApplicationOwnershipResolver {
public:
    // Token to the application it owns. Only applications placed by hand
    // directly in an application folder take part; one belongs to a cask when
    // the name matches (case and accents aside), no Homebrew-installed cask
    // claims the name, and exactly one of the casks listing the name lists
    // the application's bundle identifier. Of two applications owned by one
    // cask the later in detection order stays.
    QHash<QString, DetectedApplication>
    externalApplicationOwners(const QList<ApplicationCaskSignature>& applicationSignatures,
                              const QList<DetectedApplication>& detectedApplications,
                              const QHash<QString, LocalCaskInstallation>& installedCasks) const;
};

// An application name as ownership compares it: case and diacritics ignored,
// so "Café.app" and "cafe.app" are the same name.
QString foldedApplicationName(const QString& name);

// The first two dot-separated pieces of a bundle identifier in lower case
// ("Org.Example.Editor" gives "org.example"); nothing with fewer than two.
std::optional<QString> bundleIdentifierVendorPrefix(const QString& bundleIdentifier);

// The identifier shares its vendor prefix with one of the candidates.
bool matchesBundleIdentifierVendor(const QString& bundleIdentifier, const QStringList& candidates);

} // namespace tarnova

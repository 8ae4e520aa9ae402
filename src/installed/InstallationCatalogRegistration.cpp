/*
 * Boils each cask down to the names and identifiers by which its traces on disk can be recognised.
 * One pass over the casks fills separate lists, and a cask enters a list only when it has
 * something to match there. The result holds copies, so it does not depend on the cask list
 * afterwards.
 */
#include "InstallationCatalogRegistration.h"

namespace tarnova {

const CaskInstallationCatalog& CaskInstallationCatalog::empty()
{
    // Built once on first use and shared by all callers, so the returned reference stays valid
    // until the program exits.
    static const CaskInstallationCatalog value;
    return value;
}

InstallationCatalogRegistration InstallationCatalogRegistration::build(const QList<Cask>& casks)
{
    InstallationCatalogRegistration registration;
    CaskInstallationCatalog& catalog = registration.installationCatalog;

    // A repeated token keeps the last display name and one entry in the token set, but each
    // occurrence adds its own signatures.
    for (const Cask& cask : casks) {
        const QString displayName = cask.displayName();
        registration.displayNames.insert(cask.token, displayName);
        catalog.tokens.insert(cask.token);

        const QStringList appNames = cask.appNames();
        const QStringList packageAppNames = cask.packageAppNameCandidates();
        const QStringList bundleIdentifiers = cask.applicationBundleIdentifiers();
        const QStringList packageIdentifiers = cask.packageIdentifiers();
        const QStringList binaryNames = cask.binaryNames();
        const QSet<QString> appNameSet(appNames.begin(), appNames.end());
        const QSet<QString> launchableNames = appNameSet + QSet<QString>(packageAppNames.begin(), packageAppNames.end());

        // Narrower than the launchable test below: a cask with no application names but one
        // package candidate gets no entry here, yet appears in catalog.applicationSignatures with
        // an empty current set.
        if (!appNames.isEmpty())
            registration.applicationSignatures.append(
                {cask.token, appNameSet, QSet<QString>(bundleIdentifiers.begin(), bundleIdentifiers.end())});

        if (!launchableNames.isEmpty())
            catalog.macAppStoreSignatures.append(
                {cask.token, launchableNames, cask.hasPackageArtifact(), bundleIdentifiers, packageIdentifiers});

        if (!binaryNames.isEmpty())
            catalog.binarySignatures.append({cask.token, binaryNames});

        // The launchable names hold the current ones, so this is "both sets empty".
        if (!launchableNames.isEmpty())
            catalog.applicationSignatures.append({cask.token, appNameSet, launchableNames});

        // Receipts are matched by identifier, so a package without any has nothing to look up.
        if (cask.hasPackageArtifact() && !packageIdentifiers.isEmpty())
            registration.packageSignatures.append({cask.token, displayName, packageIdentifiers, packageAppNames});
    }
    return registration;
}

} // namespace tarnova

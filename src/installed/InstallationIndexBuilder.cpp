/*
 * Matches casks against what a scan found on disk and files the results by cask token, so each
 * result is a hash or set keyed by token. The methods keep no state and can be called in any
 * order, except that installationDates takes the result of macAppStoreApplications as an argument
 * and calls externalPackageApplicationOwners itself. Bundle names are compared exactly, while
 * bundle identifiers listed by a cask are compared without regard to case. Several lookups hold
 * pointers into the argument lists, so these must stay alive and unmodified while the lookups are
 * in use.
 */
#include "InstallationIndexBuilder.h"

#include "ApplicationOwnershipResolver.h"

namespace tarnova {

bool matchesMacAppStoreCask(const QString& bundleIdentifier, const QStringList& applicationBundleIdentifiers,
                            bool hasPackageArtifact, const QStringList& packageIdentifiers)
{
    // A non-empty identifier list decides alone: when none of its entries match, the vendor test
    // below is not tried, even for a cask with a package artifact.
    if (!applicationBundleIdentifiers.isEmpty()) {
        // Without this check an empty identifier would equal an empty entry in the list.
        if (bundleIdentifier.isEmpty())
            return false;
        for (const QString& identifier : applicationBundleIdentifiers)
            if (identifier.compare(bundleIdentifier, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    return hasPackageArtifact && matchesBundleIdentifierVendor(bundleIdentifier, packageIdentifiers);
}

InstallationIndexBuilder::ApplicationTokenSets InstallationIndexBuilder::applicationTokenSets(
    const QList<CaskApplicationSignature>& applicationSignatures,
    const QList<DetectedApplication>& detectedApplications,
    const QHash<QString, LocalCaskInstallation>& installedCasks,
    const QHash<QString, ExternalPackageInstallation>& packageInstallations) const
{
    ApplicationTokenSets sets;
    // Both sets hold only tokens taken from installedCasks, so without any there is nothing to
    // work out.
    if (installedCasks.isEmpty())
        return sets;

    // When a token occurs in several signatures, the first one counts. The pointers refer to
    // elements of applicationSignatures, which avoids copying them.
    QHash<QString, const CaskApplicationSignature*> signatureByToken;
    for (const CaskApplicationSignature& signature : applicationSignatures)
        if (!signatureByToken.contains(signature.token))
            signatureByToken.insert(signature.token, &signature);

    QSet<QString> detectedNames;
    for (const DetectedApplication& application : detectedApplications)
        detectedNames.insert(application.bundleName);
    // Gives false for an empty collection, so a negated call is also true when there were no names
    // to look for.
    const auto anyDetected = [&](const auto& names) {
        for (const QString& name : names)
            if (detectedNames.contains(name))
                return true;
        return false;
    };

    for (const LocalCaskInstallation& installation : installedCasks) {
        // A missing token yields a null pointer. Such a cask enters neither set, even if its
        // receipt names an application that was found.
        const CaskApplicationSignature* signature = signatureByToken.value(installation.token);
        if (!signature)
            continue;
        const auto package = packageInstallations.constFind(installation.token);
        // Three sources of names are tried: Homebrew's receipt, the signature, and the package
        // receipts. One detected name from any of them is enough.
        if (anyDetected(installation.appBundleNames) || anyDetected(signature->launchableBundleNames)
            || (package != packageInstallations.cend() && anyDetected(package->appBundleNames)))
            sets.launchableHomebrewTokens.insert(installation.token);
        // The list must be non-empty because anyDetected is false for an empty one, which would
        // verify a zombie without any evidence. The two sets can overlap: a zombie whose receipt
        // lists a detected Old.app while its only current name, New.app, is absent lands in both.
        if (installation.isZombie && !signature->currentBundleNames.isEmpty()
            && !anyDetected(signature->currentBundleNames))
            sets.verifiedZombieTokens.insert(installation.token);
    }
    return sets;
}

QHash<QString, DetectedApplication>
InstallationIndexBuilder::macAppStoreApplications(const QList<MacAppStoreCaskSignature>& macAppStoreSignatures,
                                                  const QList<DetectedApplication>& detectedApplications,
                                                  const QHash<QString, LocalCaskInstallation>& installedCasks) const
{
    QHash<QString, DetectedApplication> applications;
    // Only names that some App Store application has are filed: a machine
    // holds few such applications, the catalogue thousands of signatures.
    QSet<QString> storeNames;
    for (const DetectedApplication& application : detectedApplications)
        if (application.isMacAppStore)
            storeNames.insert(application.bundleName);
    if (storeNames.isEmpty())
        return applications;

    QHash<QString, QList<const MacAppStoreCaskSignature*>> signaturesByName;
    for (const MacAppStoreCaskSignature& signature : macAppStoreSignatures) {
        // Leaving out installed tokens here keeps them out of the result, since the matching below
        // sees only filed signatures.
        if (installedCasks.contains(signature.token))
            continue;
        for (const QString& name : signature.bundleNames)
            if (storeNames.contains(name))
                signaturesByName[name].append(&signature);
    }

    for (const DetectedApplication& application : detectedApplications) {
        // The identifier is optional and is dereferenced below, so applications without one have
        // to be skipped first.
        if (!application.isMacAppStore || !application.bundleIdentifier)
            continue;
        const auto signatures = signaturesByName.constFind(application.bundleName);
        if (signatures == signaturesByName.cend())
            continue;
        // One application can serve several tokens, so the loop does not stop at a match. A token
        // keeps its first application, because later ones are skipped once it has an entry.
        for (const MacAppStoreCaskSignature* signature : *signatures) {
            if (applications.contains(signature->token))
                continue;
            if (matchesMacAppStoreCask(*application.bundleIdentifier, signature->applicationBundleIdentifiers,
                                       signature->hasPackageArtifact, signature->packageIdentifiers))
                applications.insert(signature->token, application);
        }
    }
    return applications;
}

QHash<QString, QString>
InstallationIndexBuilder::externalCLIPaths(const QList<BinaryCaskSignature>& binarySignatures,
                                           const QHash<QString, QString>& commandLineTools,
                                           const QHash<QString, LocalCaskInstallation>& installedCasks) const
{
    QHash<QString, QString> paths;
    if (commandLineTools.isEmpty())
        return paths;
    for (const BinaryCaskSignature& signature : binarySignatures) {
        if (installedCasks.contains(signature.token))
            continue;
        // The order of binaryNames decides, not that of the tools found. With names a and b where
        // both exist, the path of a is stored; if only b exists, that of b.
        for (const QString& name : signature.binaryNames) {
            const auto tool = commandLineTools.constFind(name);
            if (tool != commandLineTools.cend()) {
                paths.insert(signature.token, *tool);
                break;
            }
        }
    }
    return paths;
}

// Returns a pointer into the list the index was built from, or null when nothing is filed under
// the name. The caller does not own it.
const DetectedApplication* InstallationIndexBuilder::preferredApplication(const QString& bundleName,
                                                                          const ApplicationsByName& applicationsByName)
{
    const auto filed = applicationsByName.constFind(bundleName);
    if (filed == applicationsByName.cend() || filed->isEmpty())
        return nullptr;
    for (const DetectedApplication* application : *filed)
        if (application->isDirectlyInApplicationDirectory)
            return application;
    return filed->first();
}

QHash<QString, DetectedApplication> InstallationIndexBuilder::externalPackageApplicationOwners(
    const QHash<QString, ExternalPackageInstallation>& packageInstallations,
    const QList<DetectedApplication>& detectedApplications) const
{
    QHash<QString, DetectedApplication> owners;
    if (packageInstallations.isEmpty())
        return owners;
    ApplicationsByName byName;
    // App Store copies are left out, so a package is never credited with one, even when the bundle
    // name is the same.
    for (const DetectedApplication& application : detectedApplications)
        if (!application.isMacAppStore)
            byName[application.bundleName].append(&application);

    for (auto installation = packageInstallations.cbegin(); installation != packageInstallations.cend();
         ++installation) {
        // The first listed name with any application wins, and the preference for an application
        // folder applies only among copies of that name. If A.app exists only elsewhere and B.app
        // sits directly in the folder, A.app is still chosen when listed first. A token with no
        // application found gets no entry.
        for (const QString& name : installation->appBundleNames) {
            if (const DetectedApplication* application = preferredApplication(name, byName)) {
                owners.insert(installation.key(), *application);
                break;
            }
        }
    }
    return owners;
}

QHash<QString, CaskInstallationDates> InstallationIndexBuilder::installationDates(
    const QHash<QString, LocalCaskInstallation>& installedCasks,
    const QHash<QString, DetectedApplication>& ownedApplications,
    const QHash<QString, DetectedApplication>& macAppStoreApplications,
    const QHash<QString, ExternalPackageInstallation>& packageInstallations,
    const QList<DetectedApplication>& detectedApplications) const
{
    QHash<QString, CaskInstallationDates> dates;
    // Homebrew's entry goes in even when its dates are unset, and it then blocks bundle dates for
    // that token, because the check below looks for the key and not for a date.
    for (const LocalCaskInstallation& installation : installedCasks)
        dates.insert(installation.token, {installation.installedAt, installation.lastUpdatedAt,
                                          CaskInstallationDateBasis::homebrewMetadata});

    const auto addBundleDates = [&](const QHash<QString, DetectedApplication>& applications) {
        for (auto application = applications.cbegin(); application != applications.cend(); ++application)
            if (!dates.contains(application.key()))
                dates.insert(application.key(),
                             {application->installedAt, application->lastUpdatedAt,
                              CaskInstallationDateBasis::applicationBundleAttributes});
    };
    // The order of these three calls is the precedence, since addBundleDates never replaces an
    // entry. A token in both macAppStoreApplications and ownedApplications takes its dates from
    // the first.
    addBundleDates(macAppStoreApplications);
    addBundleDates(externalPackageApplicationOwners(packageInstallations, detectedApplications));
    addBundleDates(ownedApplications);
    return dates;
}

} // namespace tarnova

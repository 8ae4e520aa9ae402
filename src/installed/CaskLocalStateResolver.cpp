/*
 * Answers how one cask is present on this machine by querying a scan snapshot, and resolve gathers
 * the answers into a CaskLocalState. Two paths run through the lookups: for a token in the index's
 * catalogue the precomputed entry decides, while other tokens are matched against the detected
 * names and identifiers. A Homebrew installation takes precedence over the other sources. Finding
 * a bundle's path is separate from resolve, and is where the application discovery and file
 * manager come in.
 */
#include "CaskLocalStateResolver.h"

#include "DirectoryListing.h"
#include "InstallationIndexBuilder.h"

namespace tarnova {

// Cuts at the first comma or underscore, whichever comes earlier: "1.2.3,456" and "1.2.3_1" both
// give "1.2.3". Text without either is returned whole.
QString versionPrefix(const QString& version)
{
    for (qsizetype i = 0; i < version.size(); ++i)
        if (version.at(i) == QLatin1Char(',') || version.at(i) == QLatin1Char('_'))
            return version.left(i);
    return version;
}

bool CaskLocalStateResolver::isIndexed(const QString& token) const
{
    return snapshot.installationIndex.catalogTokens.contains(token);
}

// The pointer refers to an entry inside the snapshot's container, so it must not be kept beyond
// the snapshot or a change to it. The two lookups below follow the same rule.
const LocalCaskInstallation* CaskLocalStateResolver::homebrewInstallation(const QString& token) const
{
    const auto found = snapshot.installedCasks.constFind(token);
    return found == snapshot.installedCasks.cend() ? nullptr : &*found;
}

const DetectedApplication* CaskLocalStateResolver::ownedApplication(const QString& token) const
{
    const auto& owners = snapshot.applications.externalApplicationOwners;
    const auto found = owners.constFind(token);
    return found == owners.cend() ? nullptr : &*found;
}

const QList<DetectedApplication>* CaskLocalStateResolver::applicationsNamed(const QString& bundleName) const
{
    const auto& byName = snapshot.applications.detectedApplicationsByBundleName;
    const auto found = byName.constFind(bundleName);
    return found == byName.cend() ? nullptr : &*found;
}

bool CaskLocalStateResolver::matchesMacAppStore(const QString& bundleIdentifier, const Cask& cask) const
{
    return matchesMacAppStoreCask(bundleIdentifier, cask.applicationBundleIdentifiers(), cask.hasPackageArtifact(),
                                  cask.packageIdentifiers());
}

bool CaskLocalStateResolver::isHomebrewInstalled(const QString& token) const
{
    return snapshot.installedCasks.contains(token);
}

std::optional<DetectedApplication> CaskLocalStateResolver::macAppStoreApplication(const Cask& cask) const
{
    // For an indexed token a missing entry is a final no; falling through to the name search would
    // repeat work the scan has done.
    if (isIndexed(cask.token)) {
        const auto& applications = snapshot.installationIndex.macAppStoreApplications;
        const auto found = applications.constFind(cask.token);
        if (found == applications.cend())
            return std::nullopt;
        return *found;
    }
    for (const QString& name : cask.appNames() + cask.packageAppNameCandidates()) {
        const QList<DetectedApplication>* applications = applicationsNamed(name);
        if (!applications)
            continue;
        // A shared name is not enough. The copy must be flagged as coming from the Mac App Store
        // and have an identifier that matches the cask.
        for (const DetectedApplication& application : *applications)
            if (application.isMacAppStore && application.bundleIdentifier
                && matchesMacAppStore(*application.bundleIdentifier, cask))
                return application;
    }
    return std::nullopt;
}

bool CaskLocalStateResolver::isMacAppStoreInstalled(const Cask& cask) const
{
    // Homebrew's claim wins here, whereas macAppStoreApplication makes no such check and can still
    // return a copy for a Homebrew-installed cask.
    if (isHomebrewInstalled(cask.token))
        return false;
    if (isIndexed(cask.token))
        return snapshot.installationIndex.macAppStoreApplications.contains(cask.token);
    if (macAppStoreApplication(cask))
        return true;
    // The snapshot also holds App Store names and identifiers apart from the detected
    // applications, so these are tried next. The set drops names listed twice, and its lack of
    // order is harmless because only yes or no is returned.
    const QStringList names = cask.appNames() + cask.packageAppNameCandidates();
    for (const QString& name : QSet<QString>(names.begin(), names.end())) {
        if (!snapshot.applications.macAppStoreAppNames.contains(name))
            continue;
        for (const QString& identifier : snapshot.applications.macAppStoreBundleIdentifiers.value(name))
            if (matchesMacAppStore(identifier, cask))
                return true;
    }
    return false;
}

bool CaskLocalStateResolver::isExternalApplicationInstalled(const Cask& cask) const
{
    if (isHomebrewInstalled(cask.token))
        return false;
    if (ownedApplication(cask.token))
        return true;
    // Once a catalogue is registered, the ownership map is the full answer. The matching below
    // serves only when no such map could be built from it.
    if (hasRegisteredApplicationCatalog)
        return false;
    // Without an identifier to compare, the name alone would have to decide, so the answer is no.
    const QStringList bundleIdentifiers = cask.applicationBundleIdentifiers();
    if (bundleIdentifiers.isEmpty())
        return false;
    for (const QString& name : cask.appNames()) {
        const QList<DetectedApplication>* applications = applicationsNamed(name);
        if (!applications)
            continue;
        for (const DetectedApplication& application : *applications) {
            // App Store copies are left to their own source, and copies in subfolders or without
            // an identifier cannot count as this cask's application.
            if (application.isMacAppStore || !application.isDirectlyInApplicationDirectory
                || !application.bundleIdentifier || application.bundleIdentifier->isEmpty())
                continue;
            for (const QString& identifier : bundleIdentifiers)
                if (identifier.compare(*application.bundleIdentifier, Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

std::optional<QString> CaskLocalStateResolver::externalCLIPath(const Cask& cask) const
{
    if (isHomebrewInstalled(cask.token))
        return std::nullopt;
    if (isIndexed(cask.token)) {
        const auto& paths = snapshot.installationIndex.externalCLIPaths;
        const auto found = paths.constFind(cask.token);
        if (found == paths.cend())
            return std::nullopt;
        return *found;
    }
    // The first binary name with a known path wins, so the order of the cask's names matters.
    for (const QString& name : cask.binaryNames()) {
        const auto found = snapshot.externalBinaryPaths.constFind(name);
        if (found != snapshot.externalBinaryPaths.cend())
            return *found;
    }
    return std::nullopt;
}

// The order of the tests is the ranking of sources. A cask with both an external package and an
// external application is reported as packageInstaller, which also decides the artifact resolve
// puts in the adoption plan.
std::optional<CaskInstallationSource> CaskLocalStateResolver::installationSource(const Cask& cask) const
{
    if (isHomebrewInstalled(cask.token))
        return CaskInstallationSource::homebrew;
    if (isMacAppStoreInstalled(cask))
        return CaskInstallationSource::macAppStore;
    if (snapshot.externalPackageInstallations.contains(cask.token))
        return CaskInstallationSource::packageInstaller;
    if (isExternalApplicationInstalled(cask))
        return CaskInstallationSource::externalApplication;
    if (externalCLIPath(cask))
        return CaskInstallationSource::externalExecutable;
    return std::nullopt;
}

std::optional<DetectedApplication> CaskLocalStateResolver::externalApplication(const Cask& cask) const
{
    if (const DetectedApplication* owned = ownedApplication(cask.token))
        return *owned;
    // The package owner is consulted only when no directly owned application exists; an App Store
    // copy comes last.
    const auto& packageOwners = snapshot.applications.externalPackageApplicationOwners;
    if (const auto found = packageOwners.constFind(cask.token); found != packageOwners.cend())
        return *found;
    return macAppStoreApplication(cask);
}

CaskUninstallAvailability CaskLocalStateResolver::uninstallAvailability(const Cask& cask) const
{
    if (isHomebrewInstalled(cask.token))
        return CaskUninstallAvailability::available();
    // External copies are tested before the App Store here, so a cask matching both gets the
    // adoption reason.
    if (isExternalApplicationInstalled(cask) || snapshot.externalPackageInstallations.contains(cask.token))
        return CaskUninstallAvailability::unavailableUntilAdopted();
    if (isMacAppStoreInstalled(cask))
        return CaskUninstallAvailability::unavailableFromMacAppStore();
    if (const std::optional<QString> path = externalCLIPath(cask))
        return CaskUninstallAvailability::unavailableExternalTool(*path);
    return CaskUninstallAvailability::notApplicable();
}

bool CaskLocalStateResolver::hasAvailableUpdate(const QString& token, const QString& catalogVersion) const
{
    const LocalCaskInstallation* installation = homebrewInstallation(token);
    if (!installation || installation->isZombie)
        return false;
    // Any difference before the first comma or underscore counts, with no ordering involved:
    // "1.2,5" against "1.2,7" is no update, "1.2" against "1.3" is.
    return versionPrefix(installation->installedVersion) != versionPrefix(catalogVersion);
}

bool CaskLocalStateResolver::isZombie(const Cask& cask) const
{
    const LocalCaskInstallation* installation = homebrewInstallation(cask.token);
    // Homebrew's left-over mark alone is not enough: the scan must have verified the token, and
    // the cask must list at least one application name.
    return installation && installation->isZombie && isIndexed(cask.token)
        && snapshot.installationIndex.verifiedZombieTokens.contains(cask.token) && !cask.appNames().isEmpty();
}

bool CaskLocalStateResolver::canOpen(const Cask& cask) const
{
    // For a Homebrew installation the other sources are not consulted: the index decides, or
    // failing that, a detected bundle under one of the names.
    if (isHomebrewInstalled(cask.token)) {
        if (isIndexed(cask.token))
            return snapshot.installationIndex.launchableHomebrewTokens.contains(cask.token);
        for (const QString& name : applicationBundleNames(cask))
            if (applicationsNamed(name))
                return true;
        return false;
    }
    const bool fromAppStore = isIndexed(cask.token)
        ? snapshot.installationIndex.macAppStoreApplications.contains(cask.token)
        : macAppStoreApplication(cask).has_value();
    // A command-line tool does not appear here, so a cask present only as an external executable
    // cannot be opened.
    return fromAppStore || ownedApplication(cask.token)
        || snapshot.externalPackageInstallations.contains(cask.token);
}

QStringList CaskLocalStateResolver::candidateApplicationNames(const Cask& cask) const
{
    // An absent token yields a default entry and adds no names. Order matters because
    // findApplicationURL takes the first name that leads to a bundle, so the package's recorded
    // names are preferred.
    QStringList names = snapshot.externalPackageInstallations.value(cask.token).appBundleNames;
    names += cask.appNames();
    names += cask.packageAppNameCandidates();
    return names;
}

QStringList CaskLocalStateResolver::applicationBundleNames(const Cask& cask) const
{
    QStringList names;
    if (const LocalCaskInstallation* installation = homebrewInstallation(cask.token))
        names = installation->appBundleNames;
    names += candidateApplicationNames(cask);
    return names;
}

std::optional<QString> CaskLocalStateResolver::findApplicationURL(const QStringList& bundleNames) const
{
    const FileManager& files = fileManager ? *fileManager : FileManager::defaultManager();
    // Detected applications are tried for all names before any folder is searched. Each must still
    // give bundle information, so a recorded path that no longer does is passed over.
    for (const QString& name : bundleNames) {
        if (const QList<DetectedApplication>* applications = applicationsNamed(name))
            for (const DetectedApplication& application : *applications)
                if (applicationDiscovery.bundleInfo(application.url, files))
                    return application.url;
    }
    // Names form the outer loop: with names A, B and folders X, Y the order is A in X, A in Y, B
    // in X, B in Y. A name for which pathInside gives no path is skipped.
    for (const QString& name : bundleNames) {
        for (const QString& directory : applicationDirectories) {
            const std::optional<QString> candidate = detail::pathInside(directory, name);
            if (candidate && applicationDiscovery.bundleInfo(*candidate, files))
                return *candidate;
        }
    }
    return std::nullopt;
}

std::optional<QString> CaskLocalStateResolver::applicationURL(const Cask& cask) const
{
    // An App Store copy comes before an owned application here, the reverse of
    // externalApplication, and neither path is checked again on disk.
    if (const std::optional<DetectedApplication> application = macAppStoreApplication(cask))
        return application->url;
    if (const DetectedApplication* owned = ownedApplication(cask.token))
        return owned->url;
    return findApplicationURL(candidateApplicationNames(cask));
}

CaskLocalState CaskLocalStateResolver::resolve(const Cask& cask) const
{
    CaskLocalState state;
    state.installationSource = installationSource(cask);
    if (const std::optional<DetectedApplication> application = externalApplication(cask))
        state.externalVersion = application->version;

    // Reads the source set above and passes on the version, so both must be filled in before this
    // step.
    if (state.hasExternalInstallation()) {
        const CaskAdoptionArtifact artifact = state.installationSource == CaskInstallationSource::externalApplication
            ? CaskAdoptionArtifact::applicationBundle
            : CaskAdoptionArtifact::packageInstaller;
        state.adoptionPlan = CaskAdoptionPlan::make(
            artifact, state.externalVersion, cask.normalizedVersion(),
            blockingInstalledCask(cask, [this](const QString& token) { return isHomebrewInstalled(token); }));
    }
    if (state.installationSource == CaskInstallationSource::externalExecutable)
        state.externalCLIPath = externalCLIPath(cask);
    state.uninstallAvailability = uninstallAvailability(cask);
    // A cask whose autoUpdates is true is reported as outdated only when greedyUpdates is set; an
    // unset value does not hold the update back.
    state.hasAvailableUpdate =
        (greedyUpdates || cask.autoUpdates != true) && hasAvailableUpdate(cask.token, cask.version);
    state.isZombie = isZombie(cask);
    state.canOpen = canOpen(cask);
    return state;
}

} // namespace tarnova

/*
 * Hashes a detected application in step with its member-wise equality, and boils a list of
 * applications down to the name and identifier sets that a scan's assembly stores or passes on.
 * Each filter is a single pass that leaves the list unchanged and shares no state with the others.
 * Since the results are sets, bundles of one name in several folders count once.
 */
#include "DetectedApplication.h"

#include "support/HashSupport.h"

namespace tarnova {

size_t qHash(const DetectedApplication& application, size_t seed)
{
    // Every field that operator== compares is chained into one running value, so equal
    // applications hash equally.
    size_t h = qHashMulti(seed, application.url, application.bundleName);
    h = detail::hashOptional(application.bundleIdentifier, h);
    h = detail::hashOptional(application.version, h);
    h = qHashMulti(h, application.isMacAppStore, application.isDirectlyInApplicationDirectory);
    h = detail::hashOptional(application.installedAt, h);
    return detail::hashOptional(application.lastUpdatedAt, h);
}

QSet<QString> externalAppNames(const QList<DetectedApplication>& applications)
{
    QSet<QString> names;
    for (const DetectedApplication& application : applications)
        if (!application.isMacAppStore && application.isDirectlyInApplicationDirectory)
            names.insert(application.bundleName);
    return names;
}

QSet<QString> nonMacAppStoreAppNames(const QList<DetectedApplication>& applications)
{
    QSet<QString> names;
    for (const DetectedApplication& application : applications)
        if (!application.isMacAppStore)
            names.insert(application.bundleName);
    return names;
}

QSet<QString> macAppStoreAppNames(const QList<DetectedApplication>& applications)
{
    QSet<QString> names;
    for (const DetectedApplication& application : applications)
        if (application.isMacAppStore)
            names.insert(application.bundleName);
    return names;
}

QHash<QString, QSet<QString>> macAppStoreBundleIdentifiers(const QList<DetectedApplication>& applications)
{
    QHash<QString, QSet<QString>> identifiers;
    // Two App Store bundles with one name but different identifiers end up under one key that
    // holds both.
    for (const DetectedApplication& application : applications)
        if (application.isMacAppStore && application.bundleIdentifier)
            identifiers[application.bundleName].insert(*application.bundleIdentifier);
    return identifiers;
}

} // namespace tarnova

/*
 * Feeds each hash the same fields that the type's defaulted equality compares, with every step
 * seeding the next.
 */
#include "LocalCaskInstallation.h"

#include "support/HashSupport.h"

namespace tarnova {

size_t qHash(const LocalCaskInstallation& installation, size_t seed)
{
    size_t h = qHashMulti(seed, installation.token, installation.installedVersion);
    h = detail::hashOptional(installation.installedAt, h);
    h = detail::hashOptional(installation.lastUpdatedAt, h);
    // The order of the names affects the hash, just as it affects list equality.
    h = qHashRange(installation.appBundleNames.begin(), installation.appBundleNames.end(), h);
    return qHashMulti(h, installation.isZombie);
}

size_t qHash(const ExternalPackageInstallation& installation, size_t seed)
{
    return qHashRange(installation.appBundleNames.begin(), installation.appBundleNames.end(), seed);
}

} // namespace tarnova

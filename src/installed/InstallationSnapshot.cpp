/*
 * Provides one shared default-constructed snapshot per type, created on first use and returned by
 * const reference.
 */
#include "InstallationSnapshot.h"

namespace tarnova {

const ApplicationInstallationSnapshot& ApplicationInstallationSnapshot::empty()
{
    static const ApplicationInstallationSnapshot value;
    return value;
}

const InstallationSnapshot& InstallationSnapshot::empty()
{
    static const InstallationSnapshot value;
    return value;
}

} // namespace tarnova

/*
 * Hashes the date basis as an integer and hands out one shared, lazily built empty index.
 */
#include "CaskInstallationIndex.h"

namespace tarnova {

size_t qHash(CaskInstallationDateBasis basis, size_t seed)
{
    return ::qHash(static_cast<int>(basis), seed);
}

const CaskInstallationIndex& CaskInstallationIndex::empty()
{
    static const CaskInstallationIndex value;
    return value;
}

} // namespace tarnova

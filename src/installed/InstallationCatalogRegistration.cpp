#include "InstallationCatalogRegistration.h"

namespace tarnova {

const CaskInstallationCatalog& CaskInstallationCatalog::empty()
{
    static const CaskInstallationCatalog value;
    return value;
}

} // namespace tarnova

#pragma once

// Header only: the stand-ins below need the installed-software and
// operations libraries, which the users of this header link.

#include "installed/HomebrewInstallationScanner.h"
#include "operations/ApplicationActivation.h"

namespace tarnova::test {

// Finds nothing, at once.
class EmptyScanner final : public InstalledSoftwareScanning {
public:
    QCoro::Task<InstallationSnapshot> scan(InstalledSoftwareScanRequest) override { co_return InstallationSnapshot{}; }
    QCoro::Task<InstallationSnapshot> rescanApplications(InstalledSoftwareScanRequest,
                                                         InstallationSnapshot previous) override
    {
        co_return previous;
    }
};

// Never reports that the application became active.
class NoActivation final : public ApplicationActivationNotifying {};

} // namespace tarnova::test

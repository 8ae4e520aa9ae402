#pragma once

#include "CaskAdoptionPlan.h"

#include <QHashFunctions>
#include <QString>
#include <optional>
#include <variant>

namespace tarnova {

// How a cask is present on this machine.
enum class CaskInstallationSource { homebrew, macAppStore, externalApplication, packageInstaller, externalExecutable };

// "Homebrew", "Mac App Store", "External application", "Package installer", "External executable".
QString rawValue(CaskInstallationSource source);
std::optional<CaskInstallationSource> caskInstallationSourceFromRaw(QStringView raw);
// The label shown for a source; the product names stay as they are.
QString localizedName(CaskInstallationSource source);
size_t qHash(CaskInstallationSource source, size_t seed = 0);

// Whether, and why not, a cask can be uninstalled here.
struct CaskUninstallAvailability {
    struct Unavailable {
        // A sentence for the user.
        QString reason;
        bool operator==(const Unavailable&) const = default;
    };
    struct Available {
        bool operator==(const Available&) const = default;
    };
    struct NotApplicable {
        bool operator==(const NotApplicable&) const = default;
    };
    using Case = std::variant<Unavailable, Available, NotApplicable>;

    Case value = NotApplicable{};

    static CaskUninstallAvailability unavailable(const QString& reason) { return {Unavailable{reason}}; }
    static CaskUninstallAvailability available() { return {Available{}}; }
    static CaskUninstallAvailability notApplicable() { return {NotApplicable{}}; }

    // An application or package installed by other means: Homebrew must adopt it first.
    static CaskUninstallAvailability unavailableUntilAdopted();
    // An application from the Mac App Store.
    static CaskUninstallAvailability unavailableFromMacAppStore();
    // A command-line tool found outside Homebrew at the given path.
    static CaskUninstallAvailability unavailableExternalTool(const QString& path);

    bool isAvailable() const { return std::holds_alternative<Available>(value); }
    // The reason of an unavailable case, nothing otherwise.
    std::optional<QString> unavailableReason() const;

    bool operator==(const CaskUninstallAvailability&) const = default;
};

// How one cask is present on this machine.
struct CaskLocalState {
    // Absent when nothing on this machine installed the cask.
    std::optional<CaskInstallationSource> installationSource;
    // Version of the cask's application installed by other means.
    std::optional<QString> externalVersion;
    // Only for an application or package installed by other means.
    std::optional<CaskAdoptionPlan> adoptionPlan;
    // Absolute path of the tool found outside Homebrew; only for an external executable.
    std::optional<QString> externalCLIPath;
    CaskUninstallAvailability uninstallAvailability;
    bool hasAvailableUpdate = false;
    // A verified left-over of a Homebrew installation.
    bool isZombie = false;
    bool canOpen = false;

    // Installed by other means in a way Homebrew could adopt.
    bool hasExternalInstallation() const
    {
        return installationSource == CaskInstallationSource::externalApplication
            || installationSource == CaskInstallationSource::packageInstaller;
    }

    bool operator==(const CaskLocalState&) const = default;
};

} // namespace tarnova

/*
 * Supplies the texts for a cask's installation source and for the reasons it cannot be
 * uninstalled. Raw texts serve both for parsing and as translation keys, while the reasons are
 * already localized when they are stored in the variant.
 */
#include "CaskLocalState.h"

#include "support/Localizable.h"
#include "support/SystemWording.h"

namespace tarnova {

namespace {

// Parsing tries just the sources listed here, so a new enumerator left out would have a raw text
// that never parses back.
constexpr CaskInstallationSource allSources[] = {
    CaskInstallationSource::homebrew,         CaskInstallationSource::macAppStore,
    CaskInstallationSource::externalApplication, CaskInstallationSource::packageInstaller,
    CaskInstallationSource::externalExecutable,
};

} // namespace

QString rawValue(CaskInstallationSource source)
{
    switch (source) {
    case CaskInstallationSource::homebrew: return QStringLiteral("Homebrew");
    case CaskInstallationSource::macAppStore: return QStringLiteral("Mac App Store");
    case CaskInstallationSource::externalApplication: return LOCALIZABLE_TEXT("External application");
    case CaskInstallationSource::packageInstaller: return LOCALIZABLE_TEXT("Package installer");
    case CaskInstallationSource::externalExecutable: return LOCALIZABLE_TEXT("External executable");
    }
    return {};
}

std::optional<CaskInstallationSource> caskInstallationSourceFromRaw(QStringView raw)
{
    // The match is exact and case-sensitive: "Homebrew" is recognised, "homebrew" gives nothing.
    for (CaskInstallationSource source : allSources)
        if (raw == rawValue(source))
            return source;
    return std::nullopt;
}

QString localizedName(CaskInstallationSource source)
{
    switch (source) {
    case CaskInstallationSource::homebrew:
    case CaskInstallationSource::macAppStore:
        return rawValue(source);
    // These raw texts are the lookup keys for translation, so rewording one in rawValue also
    // changes its key.
    case CaskInstallationSource::externalApplication:
    case CaskInstallationSource::packageInstaller:
    case CaskInstallationSource::externalExecutable:
        return localized(rawValue(source));
    }
    return {};
}

size_t qHash(CaskInstallationSource source, size_t seed)
{
    return ::qHash(static_cast<int>(source), seed);
}

CaskUninstallAvailability CaskUninstallAvailability::unavailableUntilAdopted()
{
    return unavailable(localized(QStringLiteral("Adopt this app first so Tarnova can manage/uninstall it.")));
}

CaskUninstallAvailability CaskUninstallAvailability::unavailableFromMacAppStore()
{
    // The wording is chosen for the running system first, and only the chosen key is localized.
    return unavailable(localized(forThisSystem(MACOS_TEXT("state.uninstall.masInstalled"),
                                               LOCALIZABLE_TEXT("state.uninstall.masInstalled.linux"))));
}

CaskUninstallAvailability CaskUninstallAvailability::unavailableExternalTool(const QString& path)
{
    return unavailable(LocalizedStringResource::stateUninstallExternalCLI(path).toString());
}

std::optional<QString> CaskUninstallAvailability::unavailableReason() const
{
    // get_if yields null for the available and not-applicable cases, so neither produces a reason.
    if (const auto* unavailable = std::get_if<Unavailable>(&value))
        return unavailable->reason;
    return std::nullopt;
}

} // namespace tarnova

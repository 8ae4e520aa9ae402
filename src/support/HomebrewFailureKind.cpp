/*
 * Turns two enumerations into fixed strings and back. For each enumeration a switch holds the
 * spellings, and the reverse lookup runs that switch over candidate values until one matches, so a
 * spelling is written down once and the two directions agree. The strings of HomebrewFailureKind
 * also become components of the fingerprints built by HomebrewCommandFailure, so changing one
 * changes those fingerprints as well as what the reverse lookup accepts.
 */
#include "HomebrewFailure.h"

namespace tarnova {

// The strings must stay distinct, because homebrewFailureKindFromRaw returns the first enumerator
// that matches and a duplicate would make the later one unreachable. The switch has no default,
// which lets a compiler with switch warnings point out an enumerator added without a string.
QString rawValue(HomebrewFailureKind kind)
{
    switch (kind) {
    case HomebrewFailureKind::adoptVersionMismatch: return QStringLiteral("adopt-version-mismatch");
    case HomebrewFailureKind::appConflict: return QStringLiteral("app-conflict");
    case HomebrewFailureKind::appBundleNotFound: return QStringLiteral("app-bundle-not-found");
    case HomebrewFailureKind::artifactConflict: return QStringLiteral("artifact-conflict");
    case HomebrewFailureKind::askpassUnavailable: return QStringLiteral("askpass-unavailable");
    case HomebrewFailureKind::binaryConflict: return QStringLiteral("binary-conflict");
    case HomebrewFailureKind::brewAPIUnavailable: return QStringLiteral("brew-api-unavailable");
    case HomebrewFailureKind::brewArchitectureMismatch: return QStringLiteral("brew-architecture-mismatch");
    case HomebrewFailureKind::brewBinaryNotFound: return QStringLiteral("brew-binary-not-found");
    case HomebrewFailureKind::brewBusy: return QStringLiteral("brew-busy");
    case HomebrewFailureKind::brewLockCleanupRace: return QStringLiteral("brew-lock-cleanup-race");
    case HomebrewFailureKind::caskConflict: return QStringLiteral("cask-conflict");
    case HomebrewFailureKind::caskDependency: return QStringLiteral("cask-dependency");
    case HomebrewFailureKind::checksumMismatch: return QStringLiteral("checksum-mismatch");
    case HomebrewFailureKind::dmgMountBusy: return QStringLiteral("dmg-mount-busy");
    case HomebrewFailureKind::dmgMountCancelled: return QStringLiteral("dmg-mount-cancelled");
    case HomebrewFailureKind::dmgMountFailed: return QStringLiteral("dmg-mount-failed");
    case HomebrewFailureKind::dmgReadOnly: return QStringLiteral("dmg-read-only");
    case HomebrewFailureKind::downloadBroken: return QStringLiteral("download-broken");
    case HomebrewFailureKind::downloadCacheRace: return QStringLiteral("download-cache-race");
    case HomebrewFailureKind::downloadFailed: return QStringLiteral("download-failed");
    case HomebrewFailureKind::exitNonzeroAfterSuccess: return QStringLiteral("exit-nonzero-after-success");
    case HomebrewFailureKind::filesystemPermissionDenied: return QStringLiteral("filesystem-permission-denied");
    case HomebrewFailureKind::homebrewNotWritable: return QStringLiteral("homebrew-not-writable");
    case HomebrewFailureKind::homebrewRuntimeIncompatible: return QStringLiteral("homebrew-runtime-incompatible");
    case HomebrewFailureKind::incompatibleBrewPath: return QStringLiteral("incompatible-brew-path");
    case HomebrewFailureKind::missingArtifactSource: return QStringLiteral("missing-artifact-source");
    case HomebrewFailureKind::missingUninstallScript: return QStringLiteral("missing-uninstall-script");
    case HomebrewFailureKind::networkFailure: return QStringLiteral("network-failure");
    case HomebrewFailureKind::noDiagnosticOutput: return QStringLiteral("no-diagnostic-output");
    case HomebrewFailureKind::notInstalled: return QStringLiteral("not-installed");
    // The four package kinds spell their strings with pkg, so a string cannot be derived from its
    // enumerator's name: packageNewerInstalled gives pkg-newer-installed.
    case HomebrewFailureKind::packageAlreadyInstalled: return QStringLiteral("pkg-already-installed");
    case HomebrewFailureKind::packageInstallerFailed: return QStringLiteral("pkg-installer-failed");
    case HomebrewFailureKind::packageNewerInstalled: return QStringLiteral("pkg-newer-installed");
    case HomebrewFailureKind::packageUpgradeFailed: return QStringLiteral("pkg-upgrade-failed");
    case HomebrewFailureKind::permissionDenied: return QStringLiteral("permission-denied");
    case HomebrewFailureKind::platformUnsupported: return QStringLiteral("platform-unsupported");
    case HomebrewFailureKind::portableRubyUnavailable: return QStringLiteral("portable-ruby-unavailable");
    case HomebrewFailureKind::processKilled: return QStringLiteral("process-killed");
    case HomebrewFailureKind::quarantineInvalid: return QStringLiteral("quarantine-invalid");
    case HomebrewFailureKind::requireSHAPolicy: return QStringLiteral("require-sha-policy");
    case HomebrewFailureKind::strandedCaskroomApp: return QStringLiteral("stranded-caskroom-app");
    case HomebrewFailureKind::storageFull: return QStringLiteral("storage-full");
    case HomebrewFailureKind::sudoDeclined: return QStringLiteral("sudo-declined");
    case HomebrewFailureKind::sudoNotAdmin: return QStringLiteral("sudo-not-admin");
    case HomebrewFailureKind::sudoPolicyDenied: return QStringLiteral("sudo-policy-denied");
    case HomebrewFailureKind::sudoWrongPassword: return QStringLiteral("sudo-wrong-password");
    case HomebrewFailureKind::unknown: return QStringLiteral("unknown");
    case HomebrewFailureKind::unknownCask: return QStringLiteral("unknown-cask");
    case HomebrewFailureKind::upgradeRefused: return QStringLiteral("upgrade-refused");
    }
    // Reached for a value that matches no enumerator, such as an out-of-range cast; the result is
    // then a null string.
    return {};
}

// Matching is exact and case-sensitive: app-conflict gives appConflict, while App-Conflict or
// app_conflict gives nullopt.
std::optional<HomebrewFailureKind> homebrewFailureKindFromRaw(QStringView raw)
{
    // The cast treats the enumerators as the numbers 0 to homebrewFailureKindCount - 1. They must
    // therefore stay contiguous from zero, and the count must grow with them; an enumerator at or
    // past the count would convert to a string but not back.
    for (int i = 0; i < homebrewFailureKindCount; ++i) {
        const auto kind = static_cast<HomebrewFailureKind>(i);
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

QString rawValue(AskpassFailureStage stage)
{
    switch (stage) {
    case AskpassFailureStage::executable: return QStringLiteral("executable");
    case AskpassFailureStage::directory: return QStringLiteral("directory");
    case AskpassFailureStage::script: return QStringLiteral("script");
    case AskpassFailureStage::permissions: return QStringLiteral("permissions");
    case AskpassFailureStage::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<AskpassFailureStage> askpassFailureStageFromRaw(QStringView raw)
{
    // The candidates are listed by hand, so a new stage has to be added here as well as to the
    // switch. Left out here, it would still convert to a string, but that string would come back
    // as nullopt.
    for (auto stage : {AskpassFailureStage::executable, AskpassFailureStage::directory, AskpassFailureStage::script,
                       AskpassFailureStage::permissions, AskpassFailureStage::unknown})
        if (raw == rawValue(stage))
            return stage;
    // Unrecognised text is reported as nullopt, which keeps it apart from the text unknown, a
    // stage of its own.
    return std::nullopt;
}

} // namespace tarnova

#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace tarnova {

// What went wrong in a failed `brew` run, as far as the program understands it.
enum class HomebrewFailureKind {
    adoptVersionMismatch,
    appConflict,
    appBundleNotFound,
    artifactConflict,
    askpassUnavailable,
    binaryConflict,
    brewAPIUnavailable,
    brewArchitectureMismatch,
    brewBinaryNotFound,
    brewBusy,
    brewLockCleanupRace,
    caskConflict,
    caskDependency,
    checksumMismatch,
    dmgMountBusy,
    dmgMountCancelled,
    dmgMountFailed,
    dmgReadOnly,
    downloadBroken,
    downloadCacheRace,
    downloadFailed,
    exitNonzeroAfterSuccess,
    filesystemPermissionDenied,
    homebrewNotWritable,
    homebrewRuntimeIncompatible,
    incompatibleBrewPath,
    missingArtifactSource,
    missingUninstallScript,
    networkFailure,
    noDiagnosticOutput,
    notInstalled,
    packageAlreadyInstalled,
    packageInstallerFailed,
    packageNewerInstalled,
    packageUpgradeFailed,
    permissionDenied,
    platformUnsupported,
    portableRubyUnavailable,
    processKilled,
    quarantineInvalid,
    requireSHAPolicy,
    strandedCaskroomApp,
    storageFull,
    sudoDeclined,
    sudoNotAdmin,
    sudoPolicyDenied,
    sudoWrongPassword,
    unknown,
    unknownCask,
    upgradeRefused,
};

inline constexpr int homebrewFailureKindCount = 50;

// The kebab-case failure class ("sudo-wrong-password").
QString rawValue(HomebrewFailureKind kind);
// Exact match of a raw value; nothing for any other text.
std::optional<HomebrewFailureKind> homebrewFailureKindFromRaw(QStringView raw);

// One failed `brew` run and its classification.
struct HomebrewCommandFailure {
    QStringList arguments;
    qint32 exitCode = 0;
    QString diagnostic;
    HomebrewFailureKind kind = HomebrewFailureKind::unknown;

    bool operator==(const HomebrewCommandFailure&) const = default;

    // Classifies a run from its arguments, exit status and output. An absent
    // isArm64 skips the architecture rule; an absent askpassPromptCancelled
    // skips the askpass adjustment.
    static HomebrewCommandFailure classify(const QStringList& arguments, qint32 exitCode, const QString& output,
                                           std::optional<bool> isArm64,
                                           std::optional<bool> askpassPromptCancelled);

    // "brewCommandFailed", the subcommand and the failure class; nothing
    // without arguments.
    std::optional<QStringList> fingerprintPrefix() const;
    // The element after the first "--cask", if any.
    std::optional<QString> caskToken() const;
    // The de-duplication key of crash reports ("brewCommandFailed:install:checksum-mismatch").
    QString fingerprint() const;

    static QString redactedDiagnostic(const QString& diagnostic, const std::optional<QString>& token);
    // "0" to "31": a stable group of an unclassified diagnostic.
    static QString diagnosticBucket(const QString& diagnostic, const std::optional<QString>& token);
};

// The step at which preparing the askpass script failed.
enum class AskpassFailureStage { executable, directory, script, permissions, unknown };

QString rawValue(AskpassFailureStage stage);
std::optional<AskpassFailureStage> askpassFailureStageFromRaw(QStringView raw);

// The error that cask operations throw.
class LocalHomebrewError final : public Error {
public:
    struct AskpassUnavailable {
        AskpassFailureStage stage = AskpassFailureStage::unknown;
        HomebrewFailureKind failureKind = HomebrewFailureKind::askpassUnavailable;
        bool operator==(const AskpassUnavailable&) const = default;
    };
    struct AppBundleNotFound {
        QString token;
        bool operator==(const AppBundleNotFound&) const = default;
    };
    struct BrewCommandFailed {
        HomebrewCommandFailure failure;
        bool operator==(const BrewCommandFailed&) const = default;
    };
    struct BrewBinaryNotFound {
        bool operator==(const BrewBinaryNotFound&) const = default;
    };
    struct IncompatibleBrewPath {
        bool operator==(const IncompatibleBrewPath&) const = default;
    };
    using Case = std::variant<AskpassUnavailable, AppBundleNotFound, BrewCommandFailed, BrewBinaryNotFound,
                              IncompatibleBrewPath>;

    explicit LocalHomebrewError(Case value) : value_(std::move(value)) {}

    static LocalHomebrewError askpassUnavailable(AskpassFailureStage stage, HomebrewFailureKind failureKind)
    {
        return LocalHomebrewError(AskpassUnavailable{stage, failureKind});
    }
    static LocalHomebrewError appBundleNotFound(const QString& token) { return LocalHomebrewError(AppBundleNotFound{token}); }
    static LocalHomebrewError brewCommandFailed(const HomebrewCommandFailure& failure)
    {
        return LocalHomebrewError(BrewCommandFailed{failure});
    }
    static LocalHomebrewError brewBinaryNotFound() { return LocalHomebrewError(BrewBinaryNotFound{}); }
    static LocalHomebrewError incompatibleBrewPath() { return LocalHomebrewError(IncompatibleBrewPath{}); }

    const Case& value() const { return value_; }
    // The failed run, for brewCommandFailed.
    const HomebrewCommandFailure* commandFailure() const;

    // The kind that stands for this error; its raw value is the failure class.
    HomebrewFailureKind failureKind() const;

    // The user message (always present).
    QString errorDescription() const override;

    // The message shown when a cask conflicts with one that is installed.
    static QString caskConflictMessage(const QString& token, const QString& conflictingCask);

    QString typeName() const override { return QStringLiteral("LocalHomebrewError"); }
    QString domain() const override { return QStringLiteral("Tarnova.LocalHomebrewError"); }
    qint64 code() const override { return static_cast<qint64>(value_.index()); }
    std::unique_ptr<Error> clone() const override { return std::make_unique<LocalHomebrewError>(*this); }

    bool operator==(const LocalHomebrewError& other) const { return value_ == other.value_; }

private:
    Case value_;
};

} // namespace tarnova

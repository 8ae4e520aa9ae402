#pragma once

#include "installed/CaskAdoptionPlan.h"
#include "support/CaskAction.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <variant>

namespace tarnova {

// Where a running operation stands.
enum class CaskOperationPhase {
    queued,
    preparing,
    checkingDownload,
    downloading,
    usingCachedDownload,
    verifying,
    performing,
    canceling,
};

inline constexpr CaskOperationPhase allCaskOperationPhases[] = {
    CaskOperationPhase::queued,      CaskOperationPhase::preparing,           CaskOperationPhase::checkingDownload,
    CaskOperationPhase::downloading, CaskOperationPhase::usingCachedDownload, CaskOperationPhase::verifying,
    CaskOperationPhase::performing,  CaskOperationPhase::canceling,
};

inline size_t qHash(CaskOperationPhase phase, size_t seed = 0) { return ::qHash(static_cast<int>(phase), seed); }

// "installing", "updating-homebrew", ...: an action as status groups and
// crash reports name it.
QString actionKey(CaskAction action);

// The progress of one running operation.
struct CaskOperationProgress {
    QString token;
    QString displayName;
    CaskAction action = CaskAction::installing;
    CaskOperationPhase phase = CaskOperationPhase::preparing;
    // Absent until brew reports them.
    std::optional<qint64> completedBytes;
    std::optional<qint64> totalBytes;

    bool operator==(const CaskOperationProgress&) const = default;
};

// The recovery buttons a failure alert may offer.
enum class CaskRecoveryAction {
    adoptExisting,
    replaceWithHomebrew,
    repairAndReinstall,
    updateHomebrew,
    forceUninstall,
    openAppManagementSettings,
};

// Every recovery action, in the order alerts offer them.
inline constexpr CaskRecoveryAction allCaskRecoveryActions[] = {
    CaskRecoveryAction::adoptExisting,  CaskRecoveryAction::replaceWithHomebrew,
    CaskRecoveryAction::repairAndReinstall, CaskRecoveryAction::updateHomebrew,
    CaskRecoveryAction::forceUninstall, CaskRecoveryAction::openAppManagementSettings,
};

inline size_t qHash(CaskRecoveryAction action, size_t seed = 0) { return ::qHash(static_cast<int>(action), seed); }

// A failure as the user sees it.
struct CaskOperationFailure {
    enum class Kind {
        homebrewMissing,
        appManagementDenied,
        installationPreflight,
        adoptionPreflight,
        brewCommand,
        applicationUnavailable,
    };

    Kind kind = Kind::brewCommand;
    QString message;
    // Absent: the presenter derives a title from the operation.
    std::optional<QString> title;
    QSet<CaskRecoveryAction> recoveries;

    // The recoveries in the order the alert offers them.
    QList<CaskRecoveryAction> orderedRecoveries() const;

    bool operator==(const CaskOperationFailure&) const = default;
};

inline size_t qHash(CaskOperationFailure::Kind kind, size_t seed = 0) { return ::qHash(static_cast<int>(kind), seed); }

// What is going on for one cask. Nothing going on is an absent state.
struct CaskOperationState {
    struct Queued {
        CaskAction action = CaskAction::queued;
        bool operator==(const Queued&) const = default;
    };
    struct Running {
        CaskOperationProgress progress;
        // Whether the Cancel control is offered.
        bool canCancel = false;
        bool cancellationRequested = false;
        bool operator==(const Running&) const = default;
    };
    // An adoption paused until the user grants App Management permission.
    struct AwaitingPermission {
        CaskAdoptionRequest request;
        bool operator==(const AwaitingPermission&) const = default;
    };
    // An adoption paused until the user confirms or declines it.
    struct AwaitingAdoption {
        CaskAdoptionRequest request;
        bool operator==(const AwaitingAdoption&) const = default;
    };
    struct Failed {
        CaskOperationFailure failure;
        bool operator==(const Failed&) const = default;
    };
    using Case = std::variant<Queued, Running, AwaitingPermission, AwaitingAdoption, Failed>;

    Case value;

    static CaskOperationState queued(CaskAction action) { return {Queued{action}}; }
    static CaskOperationState running(const CaskOperationProgress& progress, bool canCancel, bool cancellationRequested)
    {
        return {Running{progress, canCancel, cancellationRequested}};
    }
    static CaskOperationState awaitingPermission(const CaskAdoptionRequest& request) { return {AwaitingPermission{request}}; }
    static CaskOperationState awaitingAdoption(const CaskAdoptionRequest& request) { return {AwaitingAdoption{request}}; }
    static CaskOperationState failed(const CaskOperationFailure& failure) { return {Failed{failure}}; }

    // The running case, or null.
    const Running* asRunning() const { return std::get_if<Running>(&value); }

    bool operator==(const CaskOperationState&) const = default;
};

// The only ways to change a cask's operation state; applied by the store.
struct CaskOperationEvent {
    struct Queue {
        CaskAction action;
    };
    struct Start {
        CaskOperationProgress progress;
        bool canCancel = false;
    };
    struct Progress {
        CaskOperationProgress progress;
    };
    struct SetCancellable {
        bool cancellable = false;
    };
    struct AwaitPermission {
        CaskAdoptionRequest request;
    };
    struct AwaitAdoption {
        CaskAdoptionRequest request;
    };
    struct Fail {
        CaskOperationFailure failure;
    };
    struct RequestCancellation {};
    struct Clear {};
    using Case = std::variant<Queue, Start, Progress, SetCancellable, AwaitPermission, AwaitAdoption, Fail,
                              RequestCancellation, Clear>;

    Case value;

    static CaskOperationEvent queue(CaskAction action) { return {Queue{action}}; }
    static CaskOperationEvent start(const CaskOperationProgress& progress, bool canCancel) { return {Start{progress, canCancel}}; }
    static CaskOperationEvent progress(const CaskOperationProgress& progress) { return {Progress{progress}}; }
    static CaskOperationEvent setCancellable(bool cancellable) { return {SetCancellable{cancellable}}; }
    static CaskOperationEvent awaitPermission(const CaskAdoptionRequest& request) { return {AwaitPermission{request}}; }
    static CaskOperationEvent awaitAdoption(const CaskAdoptionRequest& request) { return {AwaitAdoption{request}}; }
    static CaskOperationEvent fail(const CaskOperationFailure& failure) { return {Fail{failure}}; }
    static CaskOperationEvent requestCancellation() { return {RequestCancellation{}}; }
    static CaskOperationEvent clear() { return {Clear{}}; }
};

} // namespace tarnova

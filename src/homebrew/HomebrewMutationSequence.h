#pragma once

#include "AppManagementPermission.h"
#include "BrewProcessRunning.h"

#include "installed/CaskAdoptionPlan.h"
#include "support/Analytics.h"
#include "support/CaskAction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarnova {

// What a forgiven failure of a step leads to.
enum class HomebrewMutationRecoveryBehavior {
    // The operation ends at once as recovered: no completion, later steps skipped.
    finishMutation,
    // The run goes on as if the step had succeeded.
    continueSequence,
};

// How a run of an operation ended when it raised no error.
enum class HomebrewMutationOutcome {
    // Every step ran to its end.
    completed,
    // A failure was forgiven, or a nonzero exit was judged to have taken effect.
    recovered,
    // Cancelled by the user; what the operation was to change may not have happened.
    cancelled,
    // Never started: a Homebrew update was active or the cask's own operation ran.
    refused,
};

// One `brew` invocation of an operation.
struct HomebrewMutationStep {
    // Passed to `brew` unchanged; the first is the subcommand ("install", "upgrade", ...).
    QStringList arguments;
    // Added to the child's environment for this step only.
    BrewEnvironment environmentOverrides;
    // Whether the user may cancel the step once its process runs.
    bool cancellable = false;
    // Asked only when `brew` itself failed; true forgives the failure. Empty: never forgiven.
    std::function<bool()> recoverIf;
    HomebrewMutationRecoveryBehavior recoveryBehavior = HomebrewMutationRecoveryBehavior::finishMutation;
};

// Facts about an adoption that only diagnostics read.
struct HomebrewMutationContext {
    std::optional<CaskAdoptionPlan> adoptionPlan;
    // How App Management permission was judged before an adoption.
    std::optional<AppManagementPermission::Evidence> permissionEvidence;

    bool operator==(const HomebrewMutationContext&) const = default;

    // "brew.adoption_relationship", "brew.adoption_execution" and, with
    // evidence, "brew.permission_evidence"; nothing without a plan.
    StringDictionary crashReportTags() const;
};

// One operation on one cask: its steps run in order.
struct HomebrewMutationSequenceRequest {
    CaskAction action = CaskAction::installing;
    // The key of the cask's state, output buffer and running process.
    QString token;
    QString displayName;
    CaskActionOrigin origin = CaskActionOrigin::individual;
    // May be empty: the operation then completes without a process.
    QList<HomebrewMutationStep> steps;
    HomebrewMutationContext context;
};

// How a run reaches back into its caller's state; all three must be set.
// Called on the GUI thread.
struct HomebrewMutationHooks {
    // Brings the caller's picture of the installed software up to date.
    std::function<QCoro::Task<>()> refresh;
    // Whether the cask's Caskroom folder holds an application bundle.
    std::function<bool()> caskroomHoldsApplication;
    // Asked after a refresh when a step exited nonzero after reporting
    // success: whether the operation took effect all the same.
    std::function<bool()> acceptsNonzeroExit;
};

} // namespace tarnova

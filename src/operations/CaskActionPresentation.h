#pragma once

#include "homebrew/CaskOperationState.h"
#include "installed/CaskAdoptionPlan.h"
#include "installed/CaskLocalState.h"
#include "installed/LocalCaskInstallation.h"

#include <QString>
#include <optional>
#include <variant>

namespace tarnova {

// Everything a cask view needs to draw its actions at this moment.
struct CaskActionPresentation {
    CaskLocalState localState;
    // The Caskroom entry, when Homebrew installed the cask.
    std::optional<LocalCaskInstallation> homebrewInstallation;
    // None while nothing goes on for the cask.
    std::optional<CaskOperationState> operationState;
    // A Homebrew update is queued or running, which holds every cask action back.
    bool isHomebrewMutationBlocked = false;

    bool operator==(const CaskActionPresentation&) const = default;
};

// Whether the cask's actions offer Update: Homebrew installed it, it is no
// left-over, and the catalogue has a version it should update to. The
// information popover's "Outdated" row reads the same, so the two agree.
bool offersUpdate(const CaskActionPresentation& presentation);

// The alert that belongs to a cask's operation state.
struct CaskActionAlert {
    // An adoption waits for the user's confirmation.
    struct Adoption {
        CaskAdoptionRequest request;
        bool operator==(const Adoption&) const = default;
    };
    // Homebrew could not be found; only the message is shown.
    struct HomebrewMissing {
        QString message;
        bool operator==(const HomebrewMissing&) const = default;
    };
    struct Failure {
        CaskOperationFailure failure;
        bool operator==(const Failure&) const = default;
    };
    // An adoption waits for the App Management permission.
    struct Permission {
        bool operator==(const Permission&) const = default;
    };
    using Case = std::variant<Adoption, HomebrewMissing, Failure, Permission>;

    Case value;

    bool operator==(const CaskActionAlert&) const = default;

    static CaskActionAlert adoption(const CaskAdoptionRequest& request) { return {Adoption{request}}; }
    static CaskActionAlert homebrewMissing(const QString& message) { return {HomebrewMissing{message}}; }
    static CaskActionAlert failure(const CaskOperationFailure& failure) { return {Failure{failure}}; }
    static CaskActionAlert permission() { return {Permission{}}; }

    // None while idle, queued or running.
    static std::optional<CaskActionAlert> from(const std::optional<CaskOperationState>& state);
};

} // namespace tarnova

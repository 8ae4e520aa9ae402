/*
 * Derives from a cask's present state what its views show: whether Update is offered, and which
 * alert, if any, its operation calls for. Nothing is stored here, so equal input gives an equal
 * answer.
 */
#include "CaskActionPresentation.h"

namespace tarnova {

bool offersUpdate(const CaskActionPresentation& presentation)
{
    const CaskLocalState& state = presentation.localState;
    return state.installationSource == CaskInstallationSource::homebrew && !state.isZombie && state.hasAvailableUpdate;
}

std::optional<CaskActionAlert> CaskActionAlert::from(const std::optional<CaskOperationState>& state)
{
    if (!state)
        return std::nullopt;
    return std::visit(
        [](const auto& value) -> std::optional<CaskActionAlert> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, CaskOperationState::AwaitingPermission>) {
                return permission();
            } else if constexpr (std::is_same_v<T, CaskOperationState::AwaitingAdoption>) {
                return adoption(value.request);
            } else if constexpr (std::is_same_v<T, CaskOperationState::Failed>) {
                // A missing Homebrew gets an alert of its own that carries only the message;
                // failures of another kind keep the whole record.
                if (value.failure.kind == CaskOperationFailure::Kind::homebrewMissing)
                    return homebrewMissing(value.failure.message);
                return failure(value.failure);
            } else {
                // Any other state needs no answer from the user, so it raises no alert.
                return std::nullopt;
            }
        },
        state->value);
}

} // namespace tarnova

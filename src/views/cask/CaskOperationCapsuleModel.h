#pragma once

#include "homebrew/CaskOperationTexts.h"
#include "views/design/DesignTokens.h"

#include <optional>

namespace tarnova {

// What the operation capsule shows for a queued or running operation.
struct CaskOperationCapsuleModel {
    CaskAction action = CaskAction::queued;
    // Absent while queued.
    std::optional<CaskOperationProgress> progress;
    bool isCanceling = false;
    bool canCancel = false;

    // The capsule of a queued or running state; nothing for every other state.
    static std::optional<CaskOperationCapsuleModel> from(const std::optional<CaskOperationState>& state);

    // Byte counts while downloading (or using a cached download) with a
    // positive total, and not canceling.
    std::optional<CaskByteProgress> byteProgress() const;
    // Completed over total bytes, kept within 0 and 1, under the same conditions.
    std::optional<double> progressFraction() const;
    // A download phase without a usable fraction: the sweeping bar.
    bool showsIndeterminateProgress() const;
    // The arrow instead of the activity indicator.
    bool showsDownloadIcon() const;
    // "Canceling…", else the progress's status text, else the action's progress label.
    QString statusLabel() const;
    // The phase's label, shown beside the byte counts.
    QString phaseLabel() const;
    QString accessibilityLabel() const;
    ColorToken tint() const;

    bool operator==(const CaskOperationCapsuleModel&) const = default;
};

} // namespace tarnova

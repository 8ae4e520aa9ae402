/*
 * Turns an operation state into the plain value a capsule displays, and derives its labels,
 * progress and color from it. from() fixes the action, progress and cancel flags; the other
 * methods work from those fields. Canceling takes precedence: it hides the byte counts, both forms
 * of progress and the download icon, and replaces the status text.
 */
#include "CaskOperationCapsuleModel.h"

#include "support/Localizable.h"

#include <algorithm>

namespace tarnova {

namespace {

bool isDownloadPhase(CaskOperationPhase phase)
{
    return phase == CaskOperationPhase::checkingDownload || phase == CaskOperationPhase::downloading
        || phase == CaskOperationPhase::usingCachedDownload;
}

} // namespace

std::optional<CaskOperationCapsuleModel> CaskOperationCapsuleModel::from(const std::optional<CaskOperationState>& state)
{
    if (!state)
        return std::nullopt;
    if (const auto* queued = std::get_if<CaskOperationState::Queued>(&state->value))
        return CaskOperationCapsuleModel{queued->action, std::nullopt, false, false};
    // A requested cancellation turns canCancel off at once, even while the state still allows
    // canceling, so the capsule does not offer it twice.
    if (const auto* running = state->asRunning())
        return CaskOperationCapsuleModel{running->progress.action, running->progress, running->cancellationRequested,
                                         running->canCancel && !running->cancellationRequested};
    return std::nullopt;
}

std::optional<CaskByteProgress> CaskOperationCapsuleModel::byteProgress() const
{
    if (isCanceling || !progress)
        return std::nullopt;
    return shownByteProgress(*progress);
}

std::optional<double> CaskOperationCapsuleModel::progressFraction() const
{
    const auto bytes = byteProgress();
    if (!bytes)
        return std::nullopt;
    // 30 of 120 bytes gives 0.25, and a count beyond the total is held at 1. The division needs
    // the positive total that byteProgress() promises.
    return std::clamp(static_cast<double>(bytes->completedBytes) / static_cast<double>(bytes->totalBytes), 0.0, 1.0);
}

bool CaskOperationCapsuleModel::showsIndeterminateProgress() const
{
    if (isCanceling || !progress)
        return false;
    // Within a download phase the sweeping bar and the fraction exclude each other: as soon as a
    // fraction exists, this turns false.
    return isDownloadPhase(progress->phase) && !progressFraction();
}

bool CaskOperationCapsuleModel::showsDownloadIcon() const
{
    return !isCanceling && progress && isDownloadPhase(progress->phase);
}

QString CaskOperationCapsuleModel::statusLabel() const
{
    if (isCanceling)
        return localized(QStringLiteral("Canceling…"));
    if (progress)
        return statusText(*progress);
    return progressLabel(action);
}

QString CaskOperationCapsuleModel::phaseLabel() const
{
    return progress ? label(progress->phase, action) : QString();
}

QString CaskOperationCapsuleModel::accessibilityLabel() const
{
    // The visual separator becomes a comma for speech: "A · B" is read as "A, B".
    return statusLabel().replace(QStringLiteral(" · "), QStringLiteral(", "));
}

ColorToken CaskOperationCapsuleModel::tint() const
{
    switch (action) {
    case CaskAction::installing:
    case CaskAction::adopting:
    case CaskAction::repairing: return ColorToken::accentText;
    case CaskAction::updating:
    case CaskAction::updatingHomebrew: return ColorToken::amberText;
    case CaskAction::opening:
    case CaskAction::uninstalling:
    case CaskAction::queued: return ColorToken::accent;
    }
    // Covers a value that matches no case. The switch has no default, so compiler warnings can
    // point out an action added without a color.
    return ColorToken::accent;
}

} // namespace tarnova

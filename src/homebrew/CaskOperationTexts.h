#pragma once

#include "CaskOperationState.h"

#include <QString>

namespace tarnova {

// Downloaded and total bytes of an operation, as the progress views show them.
struct CaskByteProgress {
    qint64 completedBytes = 0;
    qint64 totalBytes = 0;

    struct Unit {
        qint64 threshold;
        qint64 divisor;
        const char* name;
    };
    // Decimal units, largest first; the total alone picks the unit.
    static constexpr Unit units[] = {
        {1'000'000'000, 1'000'000'000, "GB"},
        {1'000'000, 1'000'000, "MB"},
        {1'000, 1'000, "KB"},
        {0, 1, "B"},
    };

    // "1.5 / 3 MB": the completed amount (kept within 0 and the total), the
    // total, and the unit, with one decimal unless it is zero.
    QString displayText() const;

    bool operator==(const CaskByteProgress&) const = default;
};

// The label of a phase for an operation doing `action`: "Downloading", or in
// the performing phase the action's own word ("Installing").
QString label(CaskOperationPhase phase, CaskAction action);

// The one-line status of a running operation: the phase label with the
// byte amount while bytes are known, else with a trailing ellipsis.
QString statusText(const CaskOperationProgress& progress);

// The byte progress that a running operation shows: only while downloading
// or using a cached download, with both counts known and a positive total.
std::optional<CaskByteProgress> shownByteProgress(const CaskOperationProgress& progress);

} // namespace tarnova

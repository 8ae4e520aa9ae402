/*
 * Turns a view mode into its text and back; reading compares with rawValue's own output, so both
 * directions stay in step.
 */
#include "ViewMode.h"

namespace tarnova {

QString rawValue(ViewMode mode)
{
    return mode == ViewMode::list ? QStringLiteral("list") : QStringLiteral("grid");
}

std::optional<ViewMode> viewModeFromRaw(QStringView raw)
{
    for (const ViewMode mode : allViewModes) {
        if (raw == rawValue(mode))
            return mode;
    }
    return std::nullopt;
}

} // namespace tarnova

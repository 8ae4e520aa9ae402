#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tarnova {

// How the catalogue pages show casks: a grid of cards or a list of rows.
// Stored by raw value under the user default "viewMode".
enum class ViewMode { grid, list };

inline constexpr ViewMode allViewModes[] = {ViewMode::grid, ViewMode::list};

// "grid", "list".
QString rawValue(ViewMode mode);
// Exact match; any other text is no view mode.
std::optional<ViewMode> viewModeFromRaw(QStringView raw);

// Which columns of the main window's split view show; the View menu's
// sidebar switch reads and writes it.
enum class SidebarVisibility { automatic, all, doubleColumn, detailOnly };

} // namespace tarnova

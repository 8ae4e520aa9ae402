#pragma once

#include "maintenance/MaintenanceViewModel.h"
#include "views/design/DesignTokens.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarnova {

// What a widget of the maintenance page shows in place of its button.
enum class MaintenanceWidgetAction {
    // The widget's button (update, sync).
    button,
    // The working pill while its task runs.
    working,
    // The status pill once its task has ended in this process.
    done,
    // The status pill when there is nothing newer.
    upToDate,
};

// A widget's one-line status and its colour.
struct MaintenanceStatusLine {
    QString text;
    ColorToken color = ColorToken::inkFainter;

    bool operator==(const MaintenanceStatusLine&) const = default;
};

// "Version <version> · <prefix>" ("?" for an unknown prefix); without a
// version, that Homebrew is being looked for while `checking`, else that it
// is missing.
QString homebrewWidgetDetail(const std::optional<QString>& brewVersion, const std::optional<QString>& prefix,
                             bool checking);
// A failed update, else the freshness: unknown, current or newer.
MaintenanceStatusLine homebrewStatusLine(bool updateFailed, const Freshness& freshness);
// By the update's state; while idle, the up-to-date pill when current, else the button.
MaintenanceWidgetAction homebrewWidgetAction(MaintenanceViewModel::TaskState state, const Freshness& freshness);
// Only with a `brew` to update and no cask operation queued or running.
bool homebrewUpdateEnabled(const std::optional<QString>& brewVersion, bool operationsActive);

// When the catalogue was last synced, relative to `now`, or that it never was.
QString collectionWidgetDetail(const std::optional<QDateTime>& lastSyncedAt, const QDateTime& now);
MaintenanceStatusLine collectionStatusLine(const Freshness& freshness, MaintenanceViewModel::TaskState syncState,
                                           qint64 installedCaskCount, const std::optional<QString>& releaseTag);
MaintenanceWidgetAction collectionWidgetAction(MaintenanceViewModel::TaskState state, const Freshness& freshness);

// A check's detail gets a Show More toggle from five non-empty lines on.
bool checkDetailNeedsToggle(const QString& detail);

} // namespace tarnova

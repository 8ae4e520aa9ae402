/*
 * Decides what the Homebrew and collection widgets of the maintenance page say, in which colour,
 * and whether they show a button or a pill. The functions keep no state: apart from looking up
 * localised wording, each works from its arguments alone. Both widgets share one rule for their
 * action, while each status line tests its own cases in turn and the first match wins, so the
 * order of the tests is the precedence.
 */
#include "MaintenancePageRules.h"

#include "maintenance/MaintenanceTexts.h"
#include "support/Localizable.h"

namespace tarnova {

namespace {

using TaskState = MaintenanceViewModel::TaskState;

// The pointer refers to the tag inside `freshness`, so it must not outlive that object. Null means
// the freshness holds some other alternative.
const QString* newerTag(const Freshness& freshness)
{
    const auto* update = std::get_if<Freshness::UpdateAvailable>(&freshness.value);
    return update ? &update->latestTag : nullptr;
}

bool isCurrent(const Freshness& freshness)
{
    return std::holds_alternative<Freshness::Current>(freshness.value);
}

// The task outranks the freshness: a running or finished task shows its own pill even when the
// freshness already reads as current. Only an idle task falls through to the freshness, where
// anything but current, an available update included, gives the button.
MaintenanceWidgetAction widgetAction(TaskState state, const Freshness& freshness)
{
    switch (state) {
    case TaskState::running:
        return MaintenanceWidgetAction::working;
    case TaskState::done:
        return MaintenanceWidgetAction::done;
    case TaskState::idle:
        break;
    }
    return isCurrent(freshness) ? MaintenanceWidgetAction::upToDate : MaintenanceWidgetAction::button;
}

} // namespace

QString homebrewWidgetDetail(const std::optional<QString>& brewVersion, const std::optional<QString>& prefix,
                             bool checking)
{
    // `checking` matters only while no version is known; a known version is shown even during a
    // further check.
    if (!brewVersion)
        return localized(checking ? QStringLiteral("maintenance.widget.homebrew.checking")
                                  : QStringLiteral("maintenance.widget.homebrew.missing"));
    return LocalizedStringResource::maintenanceWidgetHomebrewDetail(*brewVersion, prefix.value_or(QStringLiteral("?")))
        .toString();
}

MaintenanceStatusLine homebrewStatusLine(bool updateFailed, const Freshness& freshness)
{
    // Tested before the freshness, so a failed update is not hidden by a known newer tag or a
    // current result.
    if (updateFailed)
        return {localized(QStringLiteral("maintenance.widget.homebrew.failed")), ColorToken::amberText};
    if (const QString* tag = newerTag(freshness))
        return {LocalizedStringResource::maintenanceWidgetHomebrewUpdateAvailable(*tag).toString(),
                ColorToken::amberText};
    if (isCurrent(freshness))
        return {localized(QStringLiteral("maintenance.widget.homebrew.latest")), ColorToken::sageText};
    return {localized(QStringLiteral("maintenance.widget.homebrew.hint")), ColorToken::inkFainter};
}

MaintenanceWidgetAction homebrewWidgetAction(TaskState state, const Freshness& freshness)
{
    return widgetAction(state, freshness);
}

bool homebrewUpdateEnabled(const std::optional<QString>& brewVersion, bool operationsActive)
{
    return brewVersion.has_value() && !operationsActive;
}

QString collectionWidgetDetail(const std::optional<QDateTime>& lastSyncedAt, const QDateTime& now)
{
    if (!lastSyncedAt)
        return localized(QStringLiteral("maintenance.widget.sync.never"));
    return LocalizedStringResource::maintenanceWidgetSyncDetail(relativeDateText(*lastSyncedAt, now)).toString();
}

// The freshness comes first, and `syncState` only colours the fallback line. With 12 installed
// casks and neither a newer tag nor a current result, the text is built from the 12, in sage after
// a finished sync and in faint ink otherwise.
MaintenanceStatusLine collectionStatusLine(const Freshness& freshness, TaskState syncState, qint64 installedCaskCount,
                                           const std::optional<QString>& releaseTag)
{
    if (const QString* tag = newerTag(freshness))
        return {LocalizedStringResource::maintenanceWidgetSyncUpdateAvailable(*tag).toString(), ColorToken::amberText};
    if (isCurrent(freshness))
        return {LocalizedStringResource::maintenanceWidgetSyncLatest(releaseTag.value_or(QString())).toString(),
                ColorToken::sageText};
    return {LocalizedStringResource::maintenanceWidgetSyncMeta(installedCaskCount).toString(),
            syncState == TaskState::done ? ColorToken::sageText : ColorToken::inkFainter};
}

MaintenanceWidgetAction collectionWidgetAction(TaskState state, const Freshness& freshness)
{
    return widgetAction(state, freshness);
}

bool checkDetailNeedsToggle(const QString& detail)
{
    // Blank lines don't count: "a\n\nb\nc\nd" has four parts and needs no toggle, while one more
    // line makes five. A line of spaces does count, as only empty parts are skipped.
    return detail.split(u'\n', Qt::SkipEmptyParts).size() >= 5;
}

} // namespace tarnova

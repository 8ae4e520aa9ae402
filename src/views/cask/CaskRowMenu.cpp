/*
 * Turns a cask's presentation into plain data for a row: the entries of its menu and the text of
 * an adoption offer. The menu takes two steps, first reducing the presentation to a small
 * comparable configuration, then expanding that into items, so the items depend on nothing but the
 * configuration. The adoption lines are worked out separately, from the cask and its local state.
 * Nothing here keeps state or starts an operation.
 */
#include "CaskRowMenu.h"

#include "CaskActionControls.h"
#include "support/Localizable.h"

namespace tarnova {

CaskRowMenuConfiguration CaskRowMenuConfiguration::from(const CaskActionPresentation& presentation)
{
    CaskRowMenuConfiguration configuration;
    configuration.showsUpdate = presentation.localState.hasAvailableUpdate;
    const std::optional<CaskOperationState>& operation = presentation.operationState;
    // An operation state that is neither queued nor running does not make the row busy, so a
    // leftover outcome leaves Update and Uninstall usable.
    const bool active = operation
        && (std::holds_alternative<CaskOperationState::Queued>(operation->value) || operation->asRunning());
    configuration.isBusy = active || presentation.isHomebrewMutationBlocked;
    configuration.uninstallAvailability = presentation.localState.uninstallAvailability;
    return configuration;
}

QList<CaskRowMenuItem> caskRowMenuItems(const CaskRowMenuConfiguration& configuration)
{
    using Kind = CaskRowMenuItem::Kind;
    const QString waiting = waitForCurrentActionHelp();
    QList<CaskRowMenuItem> items;
    items.append({Kind::info, localized(QStringLiteral("Info")), QStringLiteral("info.circle"), true, {}});
    if (configuration.showsUpdate)
        items.append({Kind::update, localized(QStringLiteral("Update")), QStringLiteral("arrow.clockwise"),
                      !configuration.isBusy, configuration.isBusy ? waiting : QString()});
    const CaskUninstallAvailability& availability = configuration.uninstallAvailability;
    // Returning before the separator is added keeps it from ending the menu with nothing below it.
    if (std::holds_alternative<CaskUninstallAvailability::NotApplicable>(availability.value))
        return items;
    items.append({Kind::separator, {}, {}, false, {}});
    CaskRowMenuItem uninstall{Kind::uninstall, localized(QStringLiteral("Uninstall")), QStringLiteral("trash"), false, {}};
    // A reason for being unavailable wins over being busy: the item stays disabled as initialised
    // and its tooltip gives that reason, even while an operation runs.
    if (const std::optional<QString> reason = availability.unavailableReason()) {
        uninstall.tooltip = *reason;
    } else {
        uninstall.enabled = !configuration.isBusy;
        if (configuration.isBusy)
            uninstall.tooltip = waiting;
    }
    items.append(uninstall);
    return items;
}

std::optional<CaskAdoptionLines> caskAdoptionLines(const Cask& cask, const CaskLocalState& state, bool isAdoptPage)
{
    if (!isAdoptPage || !state.adoptionPlan)
        return std::nullopt;
    const CaskAdoptionPlan& plan = *state.adoptionPlan;
    CaskAdoptionLines lines;
    lines.cask = localized(QStringLiteral("Cask: %@"), {cask.token});
    // The fallback word is localised on its own before it is placed into the line.
    lines.installed = localized(QStringLiteral("Installed: %@"),
                                {plan.installedVersion.value_or(localized(QStringLiteral("Unknown")))});
    lines.homebrew = localized(QStringLiteral("Homebrew: %@"), {plan.homebrewVersion});
    if (plan.versionRelationship == CaskAdoptionVersionRelationship::homebrewOlder)
        lines.homebrew += localized(QStringLiteral(" (older)"));
    return lines;
}

} // namespace tarnova

/*
 * Builds the alerts a cask's operations show as plain values, so nothing here opens a window or
 * runs an operation. Each builder fills in a kind, title, message and buttons, and each button
 * carries an effect for the code that shows the alert to carry out. Builders share one helper for
 * buttons and set declineIndex by hand, so it must follow any change in button order. A failure
 * alert also turns the failure's recoveries into buttons, asking the caller whether each
 * recovery's action may start.
 */
#include "CaskAlertContent.h"

#include "CaskActionControls.h"
#include "support/Localizable.h"
#include "support/SystemWording.h"


namespace tarnova {

namespace {

using Role = CaskAlertButton::Role;
using Effect = CaskAlertEffect;

// The fields not passed here keep their defaults: no symbol, no tooltip, no recovery, and enabled.
// A caller that needs one of them sets it on the returned copy, as failureAlert does.
CaskAlertButton button(QString title, Role role, Effect effect, bool isDefault = false)
{
    CaskAlertButton made;
    made.title = std::move(title);
    made.role = role;
    made.effect = effect;
    made.isDefault = isDefault;
    return made;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new recovery without a title. A value outside the enumeration gets an empty title.
QString recoveryTitle(CaskRecoveryAction recovery)
{
    switch (recovery) {
    case CaskRecoveryAction::adoptExisting: return localized(QStringLiteral("Adopt Existing App"));
    case CaskRecoveryAction::replaceWithHomebrew: return localized(QStringLiteral("Replace with Homebrew Version"));
    case CaskRecoveryAction::repairAndReinstall: return localized(QStringLiteral("Repair & Reinstall"));
    case CaskRecoveryAction::updateHomebrew: return localized(QStringLiteral("Update Homebrew"));
    case CaskRecoveryAction::forceUninstall: return localized(QStringLiteral("Force Uninstall"));
    case CaskRecoveryAction::openAppManagementSettings: return localized(MACOS_TEXT("Open System Settings"));
    }
    return {};
}

} // namespace

QString homebrewWebsite()
{
    return QStringLiteral("https://brew.sh");
}

// Traits keep the order of the buttons, so a position in one list means the same button in the
// other. The uninstall confirmation, with declineIndex 1, yields a first entry that neither
// declines nor is default, and a second that declines.
QList<SheetButtonTraits> sheetButtonTraits(const CaskAlertContent& content)
{
    QList<SheetButtonTraits> traits;
    for (int index = 0; index < content.buttons.size(); ++index) {
        const CaskAlertButton& button = content.buttons.at(index);
        traits.append({index == content.declineIndex, button.isDefault, button.enabled});
    }
    return traits;
}

// Adopting and replacing share one action, so a single start check decides both buttons. An empty
// result means there is no check to make, which failureAlert reads as enabled.
std::optional<CaskAction> recoveryStartAction(CaskRecoveryAction recovery)
{
    switch (recovery) {
    case CaskRecoveryAction::adoptExisting:
    case CaskRecoveryAction::replaceWithHomebrew: return CaskAction::adopting;
    case CaskRecoveryAction::repairAndReinstall: return CaskAction::repairing;
    case CaskRecoveryAction::updateHomebrew: return CaskAction::updatingHomebrew;
    case CaskRecoveryAction::forceUninstall: return CaskAction::uninstalling;
    case CaskRecoveryAction::openAppManagementSettings: return std::nullopt;
    }
    return std::nullopt;
}

// Three parts of the plan are read independently: the operation picks the title and the confirm
// button's wording, the execution picks the message, and the version relationship together with
// the execution decides how cautious the confirm button is.
CaskAlertContent adoptionAlert(const CaskAdoptionRequest& request)
{
    const QString name = request.cask.displayName();
    const CaskAdoptionPlan& plan = request.plan;
    CaskAlertContent content;
    content.kind = CaskAlertKind::adoption;
    CaskAlertButton confirm;
    switch (plan.operation) {
    case CaskAdoptionOperation::adopt:
        content.title = LocalizedStringResource::alertAdoptTitle(name).toString();
        confirm.title = localized(QStringLiteral("alert.adopt.button"));
        break;
    case CaskAdoptionOperation::updateAndAdopt:
        content.title = LocalizedStringResource::alertAdoptUpdateTitle(name).toString();
        confirm.title = localized(QStringLiteral("alert.adopt.updateButton"));
        confirm.symbolName = QStringLiteral("arrow.up.circle");
        break;
    case CaskAdoptionOperation::downgradeAndAdopt:
        content.title = LocalizedStringResource::alertAdoptDowngradeTitle(name).toString();
        confirm.title = localized(QStringLiteral("alert.adopt.downgradeButton"));
        confirm.symbolName = QStringLiteral("arrow.down.circle");
        break;
    }
    // The message tells what happens to the copy on disk. Only the replaceApplication text names
    // the Homebrew version.
    switch (plan.execution) {
    case CaskAdoptionExecution::adoptApplication:
        content.message = LocalizedStringResource::alertAdoptExistingApplication(name).toString();
        break;
    case CaskAdoptionExecution::replaceApplication:
        content.message = LocalizedStringResource::alertAdoptReplaceApplication(name, plan.homebrewVersion).toString();
        break;
    case CaskAdoptionExecution::installPackage:
        content.message = localized(QStringLiteral("alert.adopt.packageInstaller"));
        break;
    case CaskAdoptionExecution::replacePackage:
        content.message = localized(QStringLiteral("alert.adopt.replacePackage"));
        break;
    }
    // Taken from the version relationship, not from the operation, so the destructive role follows
    // the versions even if the two disagree.
    const bool downgrade = plan.versionRelationship == CaskAdoptionVersionRelationship::homebrewOlder;
    // Return keeps the user's copy: it never confirms replacing it.
    const bool replaces = plan.execution == CaskAdoptionExecution::replaceApplication
                          || plan.execution == CaskAdoptionExecution::replacePackage;
    // An older Homebrew version makes the button destructive and takes Return away from it. With a
    // version that is not older, replacePackage gives a plain button that still does not answer to
    // Return, while adoptApplication gives a plain default one.
    confirm.role = downgrade ? Role::destructive : Role::plain;
    confirm.isDefault = !downgrade && !replaces;
    confirm.effect = Effect::confirmAdoption;
    // Cancel is never the default here, so when confirm is not either, the alert has no default
    // button at all.
    content.buttons = {button(localized(QStringLiteral("Cancel")), Role::cancel, Effect::clear), confirm};
    content.declineIndex = 0;
    return content;
}

CaskAlertContent permissionAlert(const QString& displayName, bool systemHasSettingsPage)
{
    CaskAlertContent content;
    content.kind = CaskAlertKind::permission;
    content.title = localized(QStringLiteral("Permission Needed"));
    // The single button is both the default and the declining one, so Return and closing the alert
    // both end in the clear effect.
    if (!systemHasSettingsPage) {
        // Nothing here grants the permission: the user's own rights decide, so the alert says so and closes.
        content.message = localized(LOCALIZABLE_TEXT("alert.appManagementNeeded.linux"), {displayName});
        content.buttons = {button(localized(QStringLiteral("OK")), Role::cancel, Effect::clear, true)};
        content.declineIndex = 0;
        return content;
    }
    content.message = localized(MACOS_TEXT("alert.appManagementNeeded"), {displayName});
    content.buttons = {button(localized(MACOS_TEXT("Open System Settings")), Role::plain,
                              Effect::openAppManagementSettings, true),
                       button(localized(QStringLiteral("Cancel")), Role::cancel, Effect::clear)};
    content.declineIndex = 1;
    return content;
}

// The zap wording replaces the "This will run:" line, but the command is filled in either way.
CaskAlertContent uninstallConfirmation(const QString& displayName, bool zapOnUninstall, const QStringList& arguments)
{
    CaskAlertContent content;
    content.kind = CaskAlertKind::uninstallConfirmation;
    content.title = localized(QStringLiteral("Uninstall %@?"), {displayName});
    content.message = zapOnUninstall ? localized(QStringLiteral("alert.uninstall.zap"))
                                     : localized(QStringLiteral("This will run:"));
    // Arguments of "uninstall", "--cask" and "example" give "brew uninstall --cask example". With
    // no arguments the text is just "brew".
    content.command = (QStringList{QStringLiteral("brew")} + arguments).join(QLatin1Char(' '));
    // Return must not confirm a removal.
    content.buttons = {button(localized(QStringLiteral("Uninstall")), Role::destructive, Effect::uninstall),
                       button(localized(QStringLiteral("Cancel")), Role::cancel, Effect::nothing)};
    content.declineIndex = 1;
    return content;
}

// The default button opens the website, while closing the alert counts as OK and only clears.
CaskAlertContent homebrewMissingAlert()
{
    CaskAlertContent content;
    content.kind = CaskAlertKind::homebrewMissing;
    content.title = localized(QStringLiteral("Homebrew Not Found"));
    content.message = localized(
        forThisSystem(MACOS_TEXT("alert.homebrewMissing"), LOCALIZABLE_TEXT("alert.homebrewMissing.linux")));
    content.buttons = {button(localized(QStringLiteral("Go to brew.sh")), Role::plain, Effect::openHomebrewWebsite, true),
                       button(localized(QStringLiteral("OK")), Role::cancel, Effect::clear)};
    content.declineIndex = 1;
    return content;
}

// Buttons come out as the recoveries in the failure's own order, followed by OK. The message is
// passed on unchanged, and displayName is used only where the failure brings no title of its own
// or is a preflight conflict.
CaskAlertContent failureAlert(const CaskOperationFailure& failure, const QString& displayName,
                              const std::function<bool(CaskAction)>& canStart, bool systemHasSettingsPage)
{
    CaskAlertContent content;
    content.kind = CaskAlertKind::failure;
    // A preflight conflict is tested first, so its fixed title wins even when the failure also
    // carries one.
    if (failure.kind == CaskOperationFailure::Kind::installationPreflight)
        content.title = localized(forThisSystem(MACOS_TEXT("alert.installConflict.title"),
                                                LOCALIZABLE_TEXT("alert.installConflict.title.linux")),
                                  {displayName});
    else if (failure.title)
        content.title = *failure.title;
    else
        content.title = localized(QStringLiteral("%@ Failed"), {displayName});
    content.message = failure.message;
    // The comparison is strict: 500 UTF-16 units stay under the title, 501 scroll.
    content.messageScrolls = failure.message.size() > longFailureMessageLength;

    for (const CaskRecoveryAction recovery : failure.orderedRecoveries()) {
        // Skipped before a button is made, so a failure whose only recovery is this one ends up
        // with OK alone, and OK then answers to Return.
        if (recovery == CaskRecoveryAction::openAppManagementSettings && !systemHasSettingsPage)
            continue;
        CaskAlertButton offered = button(recoveryTitle(recovery), Role::plain, Effect::recovery);
        offered.recovery = recovery;
        const std::optional<CaskAction> action = recoveryStartAction(recovery);
        // The order of the tests matters: an empty action must not be dereferenced, and calling an
        // empty std::function throws. Without a canStart each recovery is therefore enabled.
        offered.enabled = !action || !canStart || canStart(*action);
        if (!offered.enabled)
            offered.tooltip = waitForCurrentActionHelp();
        content.buttons.append(offered);
    }
    // With recoveries on offer no button answers to Return.
    content.buttons.append(button(localized(QStringLiteral("OK")), Role::plain, Effect::clear, content.buttons.isEmpty()));
    // OK was appended last, so two recoveries give three buttons and a declineIndex of 2.
    content.declineIndex = int(content.buttons.size()) - 1;
    return content;
}

} // namespace tarnova

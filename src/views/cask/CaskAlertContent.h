#pragma once

#include "homebrew/CaskOperationState.h"
#include "installed/CaskAdoptionPlan.h"
#include "views/design/ExternalOpening.h"
#include "views/design/SheetButtonOrder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarnova {

// The questions and notices a cask's operations put to the user.
enum class CaskAlertKind { adoption, permission, uninstallConfirmation, homebrewMissing, failure };

// What answering with one button does.
enum class CaskAlertEffect {
    // Clears the cask's operation state.
    clear,
    // Clears, then retries the adoption with the request the alert carries.
    confirmAdoption,
    // Opens the App Management settings and leaves the state as it is.
    openAppManagementSettings,
    // Starts the uninstall.
    uninstall,
    // Ends the confirmation without doing anything.
    nothing,
    // Opens the Homebrew website, then clears.
    openHomebrewWebsite,
    // Clears, then runs the button's recovery.
    recovery,
};

struct CaskAlertButton {
    enum class Role { plain, cancel, destructive };

    QString title;
    // A symbol before the title; empty for none.
    QString symbolName;
    Role role = Role::plain;
    bool enabled = true;
    QString tooltip;
    // Answers to Return.
    bool isDefault = false;
    CaskAlertEffect effect = CaskAlertEffect::clear;
    std::optional<CaskRecoveryAction> recovery;

    bool operator==(const CaskAlertButton&) const = default;
};

// One alert, ready to show.
struct CaskAlertContent {
    CaskAlertKind kind = CaskAlertKind::failure;
    QString title;
    QString message;
    // A long message goes into a scrolling monospaced box instead of the text under the title.
    bool messageScrolls = false;
    // The command the uninstall confirmation shows and lets the user copy.
    std::optional<QString> command;
    QList<CaskAlertButton> buttons;
    // The button that closing the alert without an answer stands for.
    int declineIndex = 0;

    bool operator==(const CaskAlertContent&) const = default;
};

// Each button as every sheet's rules see it: the one closing stands for
// declines, a default one answers to Return, a disabled one to nothing.
QList<SheetButtonTraits> sheetButtonTraits(const CaskAlertContent& content);

// Longer messages scroll.
inline constexpr int longFailureMessageLength = 500;

// The Homebrew website's home page, which the "Homebrew Not Found" alert offers.
QString homebrewWebsite();

// The action whose start check decides whether a recovery button is enabled;
// none for the App Management settings, which are always offered.
std::optional<CaskAction> recoveryStartAction(CaskRecoveryAction recovery);

CaskAlertContent adoptionAlert(const CaskAdoptionRequest& request);
// systemHasSettingsPage: whether the system has App Management settings to
// open (macOS only); elsewhere no button offers them, since it would open nothing.
CaskAlertContent permissionAlert(const QString& displayName,
                                 bool systemHasSettingsPage = systemHasAppManagementSettings());
// `arguments` are the uninstall's command line after "brew".
CaskAlertContent uninstallConfirmation(const QString& displayName, bool zapOnUninstall, const QStringList& arguments);
CaskAlertContent homebrewMissingAlert();
// A recovery button is enabled when `canStart` holds for its action.
CaskAlertContent failureAlert(const CaskOperationFailure& failure, const QString& displayName,
                              const std::function<bool(CaskAction)>& canStart,
                              bool systemHasSettingsPage = systemHasAppManagementSettings());

} // namespace tarnova

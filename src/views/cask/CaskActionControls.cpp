/*
 * Turns a cask's presentation and the embedding view's options into a list of control values,
 * without creating widgets or running anything. caskActionsLayout() picks one branch by how the
 * cask is present; each branch builds its controls with control() and passes those that a Homebrew
 * update holds back through blockable(). A press is only described, by the control's command.
 * Nothing is kept between calls, so a changed presentation needs a new layout.
 */
#include "CaskActionControls.h"

#include "support/Localizable.h"

namespace tarnova {

namespace {

using Form = CaskActionControl::Form;
using Command = CaskActionCommand;

// Every control starts enabled; blockable() and appendDisabledUninstall() switch it off
// afterwards.
CaskActionControl control(Form form, CaskActionStyle style, bool fullWidth, Command command, QString help = {})
{
    // Filled by position, so this order must follow the fields of CaskActionControl. The two
    // Booleans side by side, fullWidth and enabled, would swap without a compile error.
    return {form, style, fullWidth, true, std::move(help), command};
}

// Disabled, with the waiting help outermost, while a Homebrew update is active.
CaskActionControl blockable(CaskActionControl control, bool blocked)
{
    if (blocked) {
        control.enabled = false;
        // Replaces the control's own help, such as the zombie cleanup text, so that the tooltip
        // tells why the button is off.
        control.help = waitForCurrentActionHelp();
    }
    return control;
}

// Appends the faded glyph only when the view asks for it and the state gives a reason, which
// becomes its help; otherwise the list stays as it was.
void appendDisabledUninstall(QList<CaskActionControl>& controls, const CaskLocalState& state,
                             const CaskActionsOptions& options)
{
    const std::optional<QString> reason = state.uninstallAvailability.unavailableReason();
    if (options.showsUninstallControl && reason) {
        CaskActionControl glyph = control(Form::disabledUninstall, CaskActionStyle::cleanup, false, Command::none, *reason);
        glyph.enabled = false;
        controls.append(glyph);
    }
}

// With canOpen, an update on offer, fullWidth and an uninstall callback, but no icon-only buttons,
// the row is Open at its own width, a stretched Update, then the trash glyph. While blocked,
// Update and the glyph are disabled but Open still works.
QList<CaskActionControl> homebrewRow(const CaskActionPresentation& presentation, const CaskActionsOptions& options)
{
    QList<CaskActionControl> controls;
    const CaskLocalState& state = presentation.localState;
    const bool blocked = presentation.isHomebrewMutationBlocked;
    const bool update = offersUpdate(presentation);
    if (state.canOpen) {
        // Open shrinks to an icon only beside Update; alone it stays a titled button, and only
        // then may it stretch.
        if (options.usesIconOnlyOpenAndUpdate && update)
            controls.append(control(Form::iconButton, CaskActionStyle::open, false, Command::openHomebrewApplication));
        else
            controls.append(control(Form::button, CaskActionStyle::open, options.fullWidth && !update,
                                    Command::openHomebrewApplication));
    }
    if (update) {
        const Form form = options.usesIconOnlyOpenAndUpdate ? Form::iconButton : Form::button;
        const bool fullWidth = !options.usesIconOnlyOpenAndUpdate && options.fullWidth;
        controls.append(blockable(control(form, CaskActionStyle::update, fullWidth, Command::upgrade), blocked));
    }
    // With nothing to open or update, the label keeps the row from being empty.
    if (!update && !state.canOpen)
        controls.append(control(Form::label, CaskActionStyle::installed, options.fullWidth, Command::none));
    if (options.hasUninstallCallback) {
        // Without fullWidth nothing else in the row stretches, so the spacer is what moves the
        // glyph to the trailing edge.
        if (!options.fullWidth)
            controls.append(control(Form::spacer, CaskActionStyle::installed, false, Command::none));
        controls.append(blockable(
            control(Form::uninstallGlyph, CaskActionStyle::cleanup, false, Command::requestUninstall), blocked));
    }
    return controls;
}

} // namespace

QString accessibleName(const CaskActionControl& control, const QString& caskName)
{
    QString key;
    // The form decides before the style: both uninstall glyphs carry the cleanup style and would
    // otherwise be read out as a cleanup.
    switch (control.form) {
    case Form::spacer: return {};
    case Form::uninstallGlyph:
    case Form::disabledUninstall: key = LOCALIZABLE_TEXT("cask.accessibility.uninstall"); break;
    case Form::button:
    case Form::iconButton:
    case Form::label:
        switch (control.style) {
        case CaskActionStyle::install: key = LOCALIZABLE_TEXT("cask.accessibility.install"); break;
        case CaskActionStyle::adopt: key = LOCALIZABLE_TEXT("cask.accessibility.adopt"); break;
        case CaskActionStyle::update: key = LOCALIZABLE_TEXT("cask.accessibility.update"); break;
        case CaskActionStyle::open: key = LOCALIZABLE_TEXT("cask.accessibility.open"); break;
        case CaskActionStyle::installed: key = LOCALIZABLE_TEXT("cask.accessibility.installed"); break;
        case CaskActionStyle::cleanup: key = LOCALIZABLE_TEXT("cask.accessibility.cleanup"); break;
        }
        break;
    }
    return localized(key, {caskName});
}

QString waitForCurrentActionHelp()
{
    return localized(QStringLiteral("Wait for the current action to finish."));
}

CaskActionsLayout caskActionsLayout(const Cask& cask, const CaskActionPresentation& presentation,
                                    const CaskActionsOptions& options)
{
    CaskActionsLayout layout;
    const std::optional<CaskOperationState>& operation = presentation.operationState;
    // An operation in any other state falls through to the ordinary controls.
    if (operation
        && (std::holds_alternative<CaskOperationState::Queued>(operation->value) || operation->asRunning())) {
        layout.showsCapsule = true;
        return layout;
    }

    const CaskLocalState& state = presentation.localState;
    const bool blocked = presentation.isHomebrewMutationBlocked;
    const bool fullWidth = options.fullWidth;
    QList<CaskActionControl>& controls = layout.controls;
    // Tested before the plain Homebrew branch, which would also match a zombie and build the usual
    // row instead of the forced uninstall.
    if (state.installationSource == CaskInstallationSource::homebrew && state.isZombie) {
        const QString help = LocalizedStringResource::actionCleanupZombieHelp(cask.displayName()).toString();
        controls.append(
            blockable(control(Form::button, CaskActionStyle::cleanup, fullWidth, Command::forceUninstall, help), blocked));
    } else if (state.installationSource == CaskInstallationSource::homebrew) {
        controls = homebrewRow(presentation, options);
    } else if (state.hasExternalInstallation()) {
        // Adopting waits for a Homebrew update; opening the application does not, so that button
        // is never blocked.
        if (options.isAdoptPage)
            controls.append(
                blockable(control(Form::button, CaskActionStyle::adopt, fullWidth, Command::adopt), blocked));
        else
            controls.append(control(Form::button, CaskActionStyle::open, fullWidth, Command::openApplication));
        appendDisabledUninstall(controls, state, options);
    } else if (state.installationSource == CaskInstallationSource::macAppStore) {
        // isAdoptPage is not consulted here: an App Store application gets Open on the adoption
        // page too.
        controls.append(control(Form::button, CaskActionStyle::open, fullWidth, Command::openApplication));
        appendDisabledUninstall(controls, state, options);
    } else if (state.externalCLIPath) {
        const std::optional<QString> reason = state.uninstallAvailability.unavailableReason();
        // The reason uninstalling is unavailable wins; only without one does the help give the
        // tool's path, put in place of %@.
        const QString help = reason ? *reason
                                    : localized(QStringLiteral("Installed outside Homebrew at %@."),
                                                {*state.externalCLIPath});
        controls.append(control(Form::label, CaskActionStyle::installed, fullWidth, Command::none, help));
    } else {
        // Reached only when no branch above found the cask on this machine.
        controls.append(blockable(control(Form::button, CaskActionStyle::install, fullWidth, Command::install), blocked));
    }
    return layout;
}

} // namespace tarnova

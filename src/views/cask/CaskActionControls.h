#pragma once

#include "CaskActionStyle.h"

#include "catalog/Cask.h"
#include "operations/CaskActionPresentation.h"

#include <QList>
#include <QString>

namespace tarnova {

// How a view that embeds the actions of a cask wants them.
struct CaskActionsOptions {
    // The capsule and the capsule buttons stretch to the width offered.
    bool fullWidth = false;
    // The embedding view asks for the uninstall confirmation itself.
    bool hasUninstallCallback = false;
    // The uninstall glyph that explains why a cask cannot be uninstalled here.
    bool showsUninstallControl = false;
    // On the Homebrew row, Update (and Open beside it) become icon-only buttons.
    bool usesIconOnlyOpenAndUpdate = false;
    // The library's adoption page is showing.
    bool isAdoptPage = false;
};

// What pressing a control asks for.
enum class CaskActionCommand {
    none,
    install,
    upgrade,
    adopt,
    // An application installed from the App Store or by other means.
    openApplication,
    openHomebrewApplication,
    forceUninstall,
    // The embedding view's uninstall confirmation.
    requestUninstall,
};

// One control of a cask's actions.
struct CaskActionControl {
    enum class Form {
        button,
        iconButton,
        label,
        // The circular trash button of the Homebrew row.
        uninstallGlyph,
        // The faded trash glyph whose bubble tells why uninstalling is not possible.
        disabledUninstall,
        // A flexible space that pushes the next control to the trailing edge.
        spacer,
    };

    Form form = Form::button;
    CaskActionStyle style = CaskActionStyle::install;
    bool fullWidth = false;
    bool enabled = true;
    // The tooltip, or for the disabled uninstall glyph its bubble: while
    // blocked the waiting text wins over the control's own.
    QString help;
    CaskActionCommand command = CaskActionCommand::none;

    bool operator==(const CaskActionControl&) const = default;
};

// Everything the actions view of one cask shows now.
struct CaskActionsLayout {
    // Queued or running: the operation capsule alone.
    bool showsCapsule = false;
    // Left to right; empty while the capsule shows.
    QList<CaskActionControl> controls;

    bool operator==(const CaskActionsLayout&) const = default;
};

// What a screen reader calls the control: what it does and to which cask,
// "Install Firefox", so that a grid of Install buttons can be told apart.
// Empty for a spacer, which is nothing to read.
QString accessibleName(const CaskActionControl& control, const QString& caskName);

// The help of every control that a Homebrew update holds back.
QString waitForCurrentActionHelp();

// The controls for the cask's presentation, chosen by how the cask is present
// on this machine; the blocked rule disables what a Homebrew update holds back.
CaskActionsLayout caskActionsLayout(const Cask& cask, const CaskActionPresentation& presentation,
                                    const CaskActionsOptions& options);

} // namespace tarnova

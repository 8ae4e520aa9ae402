#pragma once

#include "catalog/Cask.h"
#include "operations/CaskActionPresentation.h"

#include <QList>
#include <QString>
#include <optional>

namespace tarnova {

// The state the "More actions" menu of a row is built from, taken at the click.
struct CaskRowMenuConfiguration {
    bool showsUpdate = false;
    // An operation of the cask is queued or running, or a Homebrew update is active.
    bool isBusy = false;
    CaskUninstallAvailability uninstallAvailability;

    bool operator==(const CaskRowMenuConfiguration&) const = default;

    static CaskRowMenuConfiguration from(const CaskActionPresentation& presentation);
};

struct CaskRowMenuItem {
    enum class Kind { info, update, separator, uninstall };

    Kind kind = Kind::info;
    QString title;
    QString symbolName;
    bool enabled = true;
    // Also the item's accessible description; empty for none.
    QString tooltip;

    bool operator==(const CaskRowMenuItem&) const = default;
};

// Info, then Update when one is due, then a separator and Uninstall unless
// uninstalling does not apply to the cask.
QList<CaskRowMenuItem> caskRowMenuItems(const CaskRowMenuConfiguration& configuration);

// What a row on the adoption page tells of the adoption it offers.
struct CaskAdoptionLines {
    // "Cask: " and the token.
    QString cask;
    // "Installed: " and the installed version, or "Unknown".
    QString installed;
    // "Homebrew: " and the version Homebrew would bring, " (older)" when it is older.
    QString homebrew;

    bool operator==(const CaskAdoptionLines&) const = default;
};

// Only on the adoption page, and only for a local state with an adoption plan.
std::optional<CaskAdoptionLines> caskAdoptionLines(const Cask& cask, const CaskLocalState& state, bool isAdoptPage);

} // namespace tarnova

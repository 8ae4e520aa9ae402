/*
 * Turns cask operations and their origins into text: a translated label to show, and fixed English
 * words for events and raw values. Each switch names every enumerator and has no default, so a
 * compiler that warns about unhandled enumerators can point at a new one left out. The return
 * after a switch is reached only by a value outside the enumerators.
 */
#include "CaskAction.h"

#include "Localizable.h"

namespace tarnova {

namespace {

QString englishProgressLabel(CaskAction action)
{
    switch (action) {
    case CaskAction::opening: return LOCALIZABLE_TEXT("Opening…");
    case CaskAction::installing: return LOCALIZABLE_TEXT("Installing…");
    case CaskAction::adopting: return LOCALIZABLE_TEXT("Adopting…");
    case CaskAction::updating: return LOCALIZABLE_TEXT("Updating…");
    case CaskAction::updatingHomebrew: return LOCALIZABLE_TEXT("Updating Homebrew…");
    case CaskAction::uninstalling: return LOCALIZABLE_TEXT("Uninstalling…");
    case CaskAction::repairing: return LOCALIZABLE_TEXT("Repairing…");
    case CaskAction::queued: return LOCALIZABLE_TEXT("Queued…");
    }
    return {};
}

} // namespace

QString progressLabel(CaskAction action)
{
    // The lookup goes by the exact English wording, so a label reworded above no longer finds its
    // table entry until that is reworded too.
    return localized(englishProgressLabel(action));
}

std::optional<QString> pastTenseWord(CaskAction action)
{
    switch (action) {
    case CaskAction::installing: return QStringLiteral("installed");
    case CaskAction::adopting: return QStringLiteral("adopted");
    case CaskAction::updating: return QStringLiteral("updated");
    case CaskAction::uninstalling: return QStringLiteral("uninstalled");
    case CaskAction::repairing: return QStringLiteral("repaired");
    case CaskAction::opening:
    case CaskAction::updatingHomebrew:
    case CaskAction::queued: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> actionWord(CaskAction action)
{
    switch (action) {
    case CaskAction::opening: return QStringLiteral("open");
    case CaskAction::installing: return QStringLiteral("install");
    case CaskAction::adopting: return QStringLiteral("adopt");
    case CaskAction::updating: return QStringLiteral("update");
    case CaskAction::updatingHomebrew: return QStringLiteral("updateHomebrew");
    case CaskAction::uninstalling: return QStringLiteral("uninstall");
    case CaskAction::repairing: return QStringLiteral("repair");
    case CaskAction::queued: return std::nullopt;
    }
    return std::nullopt;
}

QString rawValue(CaskActionOrigin origin)
{
    switch (origin) {
    case CaskActionOrigin::individual: return QStringLiteral("individual");
    case CaskActionOrigin::updateAll: return QStringLiteral("updateAll");
    case CaskActionOrigin::repair: return QStringLiteral("repair");
    }
    return {};
}

std::optional<CaskActionOrigin> caskActionOriginFromRaw(QStringView raw)
{
    // Reading back compares against rawValue itself, so the two directions cannot disagree:
    // "updateAll" gives updateAll, while "UpdateAll" or an empty text gives nothing. An origin
    // added to the enum must be added to this list too, or its text is never recognised.
    for (auto origin : {CaskActionOrigin::individual, CaskActionOrigin::updateAll, CaskActionOrigin::repair})
        if (raw == rawValue(origin))
            return origin;
    return std::nullopt;
}

} // namespace tarnova

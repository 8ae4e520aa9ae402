/*
 * Passes two switches through to the stores that own them and keeps no copy here: getters read the
 * store on each call, and setters write to it. The change signals are relayed from the stores, so
 * a change made elsewhere reaches the views too.
 */
#include "GeneralPreferences.h"

#include "operations/LocalHomebrewService.h"
#include "support/UserDefaults.h"

namespace tarnova {

GeneralPreferences::GeneralPreferences(UserDefaults& defaults, LocalHomebrewService& localHomebrew, QObject* parent)
    : QObject(parent), defaults_(defaults), localHomebrew_(localHomebrew)
{
    connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == showAdoptAppsKey)
            emit showAdoptAppsChanged();
    });
    connect(&localHomebrew_, &LocalHomebrewService::zapOnUninstallChanged, this,
            &GeneralPreferences::zapOnUninstallChanged);
}

bool GeneralPreferences::showAdoptApps() const
{
    return defaults_.boolValue(showAdoptAppsKey).value_or(true);
}

void GeneralPreferences::setShowAdoptApps(bool show)
{
    // Nothing is emitted here: showAdoptAppsChanged follows from the store's own valueChanged.
    defaults_.setValue(showAdoptAppsKey, show);
}

bool GeneralPreferences::zapOnUninstall() const
{
    return localHomebrew_.zapOnUninstall();
}

void GeneralPreferences::setZapOnUninstall(bool zap)
{
    localHomebrew_.setZapOnUninstall(zap);
}

} // namespace tarnova

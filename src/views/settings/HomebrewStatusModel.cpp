/*
 * Turns the state of the local Homebrew service into the texts and values the Homebrew pane binds
 * to. Nothing is cached: the version, cask count and scan time are read from the service when a
 * getter is called, and the service's change signals are passed on as this model's own, which
 * makes the bindings read again.
 */
#include "HomebrewStatusModel.h"

#include "catalog_model/CatalogTextFormats.h"
#include "views/design/HelpLinks.h"

#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"

namespace tarnova {

QString brewStatusText(const std::optional<QString>& brewVersion)
{
    if (!brewVersion)
        return localized(QStringLiteral("Not Found"));
    return LocalizedStringResource::withArguments(QStringLiteral("Installed (%@)"), {*brewVersion}).toString();
}

QString lastScanText(const std::optional<QDateTime>& scannedAt, const QLocale& locale, const QTimeZone& timeZone)
{
    return scannedAt ? abbreviatedDateTimeText(*scannedAt, locale, timeZone) : localized(QStringLiteral("Never"));
}

// The host is moved into host_ before location_ is built from it, which relies on the order the
// members are declared in. A null webPages selects the system's opener. The location model is a
// child of this object, so the raw pointer needs no delete.
HomebrewStatusModel::HomebrewStatusModel(LocalHomebrewService& localHomebrew, HomebrewHost host,
                                         std::shared_ptr<WebPageOpening> webPages,
                                         std::shared_ptr<const FileManager> fileManager, QObject* parent)
    : QObject(parent), localHomebrew_(localHomebrew), host_(std::move(host)),
      webPages_(webPages ? std::move(webPages) : std::make_shared<SystemWebPageOpener>()),
      location_(new HomebrewLocationSettingsModel(localHomebrew, host_, std::move(fileManager), this))
{
    connect(&localHomebrew_, &LocalHomebrewService::brewVersionChanged, this,
            &HomebrewStatusModel::brewVersionChanged);
    connect(&localHomebrew_, &LocalHomebrewService::installationSnapshotChanged, this,
            &HomebrewStatusModel::installationSnapshotChanged);
    // The signal comes from the service, so a prefix stored from elsewhere reaches the pane too.
    connect(&localHomebrew_, &LocalHomebrewService::customBrewPrefixChanged, location_,
            &HomebrewLocationSettingsModel::reload);
}

bool HomebrewStatusModel::brewFound() const
{
    return localHomebrew_.brewVersion().has_value();
}

QString HomebrewStatusModel::brewStatusText() const
{
    // The tarnova:: prefix is needed because the member of the same name hides the free function
    // here.
    return tarnova::brewStatusText(localHomebrew_.brewVersion());
}

QString HomebrewStatusModel::architectureText() const
{
    return tarnova::architectureText(host_);
}

int HomebrewStatusModel::installedCaskCount() const
{
    return int(localHomebrew_.installationSnapshot().installedCasks.size());
}

QString HomebrewStatusModel::lastScanText() const
{
    return tarnova::lastScanText(localHomebrew_.installationSnapshot().scannedAt);
}

QString HomebrewStatusModel::websiteButtonTitle() const
{
    // Just the host of the address fills the placeholder, without scheme or path.
    return LocalizedStringResource::withArguments(QStringLiteral("Visit %@"),
                                                  {HelpLinks::shared().homebrewWebsiteURL.host()})
        .toString();
}

void HomebrewStatusModel::shown()
{
    location_->reload();
}

void HomebrewStatusModel::openHomebrewWebsite()
{
    openWebAddress(*webPages_, HelpLinks::shared().homebrewWebsiteURL);
}

} // namespace tarnova

/*
 * Passes the cask views' requests on to the local Homebrew service and the external opener, and
 * merges three of the service's change signals into one. Operations return nothing to the caller,
 * so a view follows them through the operation state. Opening an application first clears that
 * state for the cask, then resolves the location through the service's local state resolver. Web
 * links go to the opener instead, after a check of the address.
 */
#include "CaskViewServices.h"

#include "CaskAlertCenter.h"
#include "CaskAlertContent.h"

#include "catalog/DownloadMetadataProvider.h"
#include "catalog/ImageCacheService.h"
#include "operations/LocalHomebrewService.h"

namespace tarnova {

// The service is held by reference and must outlive this object. The image cache and the size
// provider are held by guarded pointers, which turn null if those objects are destroyed first. A
// null opener is replaced by the system one, so the methods below use it without a check.
CaskViewServices::CaskViewServices(LocalHomebrewService& service, ImageCacheService* imageCache,
                                   DownloadMetadataProvider* downloadSizes, std::shared_ptr<ExternalOpening> opener,
                                   QObject* parent)
    : QObject(parent),
      service_(service),
      imageCache_(imageCache),
      downloadSizes_(downloadSizes),
      opener_(opener ? std::move(opener) : std::make_shared<SystemExternalOpener>())
{
    // The merged signal does not say which of the three causes fired, so a receiver has to read
    // everything it derives from the service again.
    connect(&service_, &LocalHomebrewService::installationSnapshotChanged, this, &CaskViewServices::presentationChanged);
    connect(&service_, &LocalHomebrewService::catalogStateRevisionChanged, this, &CaskViewServices::presentationChanged);
    connect(&service_, &LocalHomebrewService::zapOnUninstallChanged, this, &CaskViewServices::presentationChanged);
    // Created last because it is handed this object, whose members are set by now.
    alerts_ = new CaskAlertCenter(*this, this);
}

CaskViewServices::~CaskViewServices() = default;

CaskOperationBackend* CaskViewServices::backend() const
{
    return service_.operationBackend();
}

ImageCacheService* CaskViewServices::imageCache() const
{
    return imageCache_;
}

DownloadMetadataProvider* CaskViewServices::downloadSizes() const
{
    return downloadSizes_;
}

void CaskViewServices::setInfoRowsBuilder(CaskInfoRowsBuilder builder)
{
    // Stored before the signal, so a listener that reads the builder in its slot gets the new one.
    infoRowsBuilder_ = std::move(builder);
    Q_EMIT infoRowsBuilderChanged();
}

// The perform entries drop the operation's error; the returned task runs on
// by itself once it is let go of.
void CaskViewServices::install(const Cask& cask)
{
    service_.performInstall(cask);
}

void CaskViewServices::adopt(const Cask& cask)
{
    service_.performAdoption(cask);
}

void CaskViewServices::replace(const Cask& cask)
{
    service_.performReplacement(cask);
}

void CaskViewServices::retryAdoption(const CaskAdoptionRequest& request)
{
    service_.performAdoptionRetry(request);
}

void CaskViewServices::upgrade(const QString& token)
{
    service_.performUpgrade(token);
}

void CaskViewServices::uninstall(const QString& token)
{
    service_.performUninstall(token);
}

void CaskViewServices::forceUninstall(const QString& token)
{
    service_.performForceUninstall(token);
}

void CaskViewServices::repair(const QString& token)
{
    service_.performRepair(token);
}

void CaskViewServices::updateHomebrew(const QString& token)
{
    service_.performHomebrewUpdate(token);
}

void CaskViewServices::cancelOperation(const QString& token)
{
    service_.operationBackend()->cancel(token);
}

void CaskViewServices::openHomebrewApplication(const Cask& cask)
{
    // Clearing has to come before opening: the opening may record a new state under the same
    // token, which a later clear would wipe out.
    service_.operationStore()->apply(CaskOperationEvent::clear(), cask.token);
    const CaskLocalStateResolver resolver = service_.localStateResolver();
    service_.openApplication(resolver.findApplicationURL(resolver.applicationBundleNames(cask)), cask.token);
}

void CaskViewServices::openApplication(const Cask& cask)
{
    service_.operationStore()->apply(CaskOperationEvent::clear(), cask.token);
    // Unlike the Homebrew variant, which searches by the cask's bundle names, this asks the
    // resolver for the application's location from the cask itself.
    service_.openApplication(service_.localStateResolver().applicationURL(cask), cask.token);
}

void CaskViewServices::openLink(const QString& address)
{
    // Strict parsing leaves a malformed address invalid, where Qt's default tolerant mode would
    // try to correct it, for example by encoding a stray percent sign.
    const QUrl url(address, QUrl::StrictMode);
    if (isOpenableWebAddress(url))
        opener_->openWebPage(url);
}

void CaskViewServices::openHomebrewWebsite()
{
    opener_->openWebPage(QUrl(homebrewWebsite()));
}

void CaskViewServices::openAppManagementSettings()
{
    opener_->openAppManagementSettings();
}

} // namespace tarnova

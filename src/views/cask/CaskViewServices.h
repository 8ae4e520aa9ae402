#pragma once

#include "CaskAlertCenter.h"
#include "CaskInfoRows.h"
#include "views/design/ExternalOpening.h"

#include "catalog/Cask.h"
#include "operations/CaskOperationBackend.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tarnova {

class DownloadMetadataProvider;
class ImageCacheService;
class LocalHomebrewService;

// The local Homebrew service as the cask views reach it: what they read of
// it, and one entry per operation a control starts. Each entry starts the
// service's operation and leaves it running; its outcome reaches the user
// only through the cask's operation state. GUI thread only.
class CaskViewServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the application")
    Q_PROPERTY(tarnova::CaskOperationBackend* backend READ backend CONSTANT)
    Q_PROPERTY(tarnova::CaskAlertCenter* alerts READ alerts CONSTANT)
public:
    // The icon loader and the size probe may be absent: icons then show
    // their placeholder and sizes stay unknown.
    CaskViewServices(LocalHomebrewService& service, ImageCacheService* imageCache,
                     DownloadMetadataProvider* downloadSizes, std::shared_ptr<ExternalOpening> opener = {},
                     QObject* parent = nullptr);
    ~CaskViewServices() override;

    LocalHomebrewService& service() const { return service_; }
    CaskOperationBackend* backend() const;
    CaskAlertCenter* alerts() const { return alerts_; }
    ImageCacheService* imageCache() const;
    DownloadMetadataProvider* downloadSizes() const;

    // The rows of the information popover; until one is given the popover
    // shows the rows set on it.
    void setInfoRowsBuilder(CaskInfoRowsBuilder builder);
    const CaskInfoRowsBuilder& infoRowsBuilder() const { return infoRowsBuilder_; }

    // --- Operations: each started and left to run ----------------------------

    void install(const Cask& cask);
    void adopt(const Cask& cask);
    void replace(const Cask& cask);
    void retryAdoption(const CaskAdoptionRequest& request);
    Q_INVOKABLE void upgrade(const QString& token);
    Q_INVOKABLE void uninstall(const QString& token);
    Q_INVOKABLE void forceUninstall(const QString& token);
    Q_INVOKABLE void repair(const QString& token);
    Q_INVOKABLE void updateHomebrew(const QString& token);
    // Only while the operation runs, may be cancelled and was not yet asked to.
    Q_INVOKABLE void cancelOperation(const QString& token);

    // Clears the cask's state (and so its alert), then opens the application
    // Homebrew installed under the cask's bundle names, or records that there is none.
    void openHomebrewApplication(const Cask& cask);
    // The same for an application from the App Store or placed by other means.
    void openApplication(const Cask& cask);

    // --- Outside the application -------------------------------------------

    // Opens http and https addresses; ignores every other.
    Q_INVOKABLE void openLink(const QString& address);
    void openHomebrewWebsite();
    void openAppManagementSettings();

Q_SIGNALS:
    // What the service derives a cask's presentation from has changed: a
    // published scan, a setting that shapes local states.
    void presentationChanged();
    void infoRowsBuilderChanged();

private:
    LocalHomebrewService& service_;
    QPointer<ImageCacheService> imageCache_;
    QPointer<DownloadMetadataProvider> downloadSizes_;
    std::shared_ptr<ExternalOpening> opener_;
    CaskInfoRowsBuilder infoRowsBuilder_;
    CaskAlertCenter* alerts_ = nullptr;
};

} // namespace tarnova

#pragma once

#include "CaskViewServices.h"
#include "CaskRowMenu.h"
#include "QmlValue.h"

#include "catalog/Cask.h"
#include "installed/CaskLocalState.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {

class CaskAlertCenter;

// One cask as a card or a row shows it: its texts, whether it offers an
// uninstall, the adoption lines of the adoption page and the row's menu.
// While it lives, the cask's alerts may be shown.
class CaskItemModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::CaskViewServices* services READ services WRITE setServices NOTIFY servicesChanged)
    // A tarnova::Cask.
    Q_PROPERTY(QVariant cask READ cask WRITE setCask NOTIFY caskChanged)
    // A tarnova::CaskLocalState the list already resolved; empty to resolve it.
    Q_PROPERTY(QVariant localState READ localState WRITE setLocalState NOTIFY localStateChanged)
    // The formatted install count; empty when unknown.
    Q_PROPERTY(QString downloads READ downloads WRITE setDownloads NOTIFY downloadsChanged)
    Q_PROPERTY(bool isAdoptPage READ isAdoptPage WRITE setIsAdoptPage NOTIFY isAdoptPageChanged)

    Q_PROPERTY(QString token READ token NOTIFY caskChanged)
    // The first catalogue name, else the token.
    Q_PROPERTY(QString displayName READ displayName NOTIFY caskChanged)
    // Empty when the cask has none.
    Q_PROPERTY(QString description READ description NOTIFY caskChanged)
    // Install count and version: "↓ 12,345 · v1.2".
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    // Homebrew installed the cask, so a card offers to uninstall it.
    Q_PROPERTY(bool isHomebrewInstalled READ isHomebrewInstalled NOTIFY stateChanged)
    Q_PROPERTY(bool showsAdoptionLines READ showsAdoptionLines NOTIFY stateChanged)
    Q_PROPERTY(QString adoptionCaskLine READ adoptionCaskLine NOTIFY stateChanged)
    Q_PROPERTY(QString adoptionInstalledLine READ adoptionInstalledLine NOTIFY stateChanged)
    Q_PROPERTY(QString adoptionHomebrewLine READ adoptionHomebrewLine NOTIFY stateChanged)
public:
    explicit CaskItemModel(QObject* parent = nullptr);
    ~CaskItemModel() override;

    CaskViewServices* services() const { return services_; }
    void setServices(CaskViewServices* services);
    QVariant cask() const { return cask_.variant(); }
    void setCask(const QVariant& cask);
    QVariant localState() const { return localState_.variant(); }
    void setLocalState(const QVariant& state);
    QString downloads() const { return downloads_; }
    void setDownloads(const QString& downloads);
    bool isAdoptPage() const { return isAdoptPage_; }
    void setIsAdoptPage(bool value);

    QString token() const { return cask_ ? cask_->token : QString(); }
    QString displayName() const { return cask_ ? cask_->displayName() : QString(); }
    QString description() const { return cask_ ? cask_->desc.value_or(QString()) : QString(); }
    QString subtitle() const;
    bool isHomebrewInstalled() const;
    bool showsAdoptionLines() const { return adoptionLines_.has_value(); }
    QString adoptionCaskLine() const { return adoptionLines_ ? adoptionLines_->cask : QString(); }
    QString adoptionInstalledLine() const { return adoptionLines_ ? adoptionLines_->installed : QString(); }
    QString adoptionHomebrewLine() const { return adoptionLines_ ? adoptionLines_->homebrew : QString(); }

    // The "More actions" menu as it stands now: maps of kind ("info",
    // "update", "separator", "uninstall"), title, symbolName, enabled,
    // tooltip; always MenuSlotCount of them, the unused ones of kind "none",
    // so that a menu shown again keeps its items.
    Q_INVOKABLE QVariantList menuItems() const;
    // QML reads enumeration values only when they start with a capital.
    enum Limits { MenuSlotCount = 4 };
    Q_ENUM(Limits)
    Q_INVOKABLE void upgrade();
    // Asks the alerts to confirm the uninstall.
    Q_INVOKABLE void requestUninstall();

Q_SIGNALS:
    void servicesChanged();
    void caskChanged();
    void localStateChanged();
    void downloadsChanged();
    void isAdoptPageChanged();
    void subtitleChanged();
    void stateChanged();

private:
    void attach();
    void detach();
    void refreshState();

    QPointer<CaskViewServices> services_;
    QmlValue<Cask> cask_;
    QmlValue<CaskLocalState> localState_;
    QString downloads_;
    bool isAdoptPage_ = false;
    bool isHomebrewInstalled_ = false;
    std::optional<CaskAdoptionLines> adoptionLines_;
    // The token and the center it was attached to.
    std::optional<QString> attachedToken_;
    QPointer<CaskAlertCenter> attachedCenter_;
    QMetaObject::Connection presentationConnection_;
};

} // namespace tarnova

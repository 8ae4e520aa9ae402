#pragma once

#include "CaskEntry.h"
#include "CaskViewServices.h"
#include "CaskRowMenu.h"

#include "catalog/Cask.h"
#include "installed/CaskLocalState.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tarnova {

class CaskAlertCenter;

// The presenter of one cask as a card or a row shows it: its texts, whether
// it offers an uninstall, the adoption lines of the adoption page and the
// row's menu. It shows the entry at `index` of `list`; each property
// notifies only when its value changes, so that a card given another cask
// redraws only what differs. While it lives, the cask's alerts may be shown.
class CaskItemModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::CaskViewServices* services READ services WRITE setServices NOTIFY servicesChanged)
    // The list whose entry at `index` is shown; none: nothing is.
    Q_PROPERTY(tarnova::CaskEntryList* list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    // The tarnova::Cask shown.
    Q_PROPERTY(QVariant cask READ cask NOTIFY caskChanged)
    // The tarnova::CaskLocalState the list resolved; empty when the service resolves it.
    Q_PROPERTY(QVariant localState READ localState NOTIFY localStateChanged)
    // The formatted install count; empty when unknown.
    Q_PROPERTY(QString downloads READ downloads NOTIFY downloadsChanged)
    // The category as the catalogue resolved it; an empty id for none.
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY categoryIdChanged)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY categoryNameChanged)
    Q_PROPERTY(QStringList subcategoryNames READ subcategoryNames NOTIFY subcategoryNamesChanged)
    Q_PROPERTY(bool isAdoptPage READ isAdoptPage WRITE setIsAdoptPage NOTIFY isAdoptPageChanged)

    Q_PROPERTY(QString token READ token NOTIFY tokenChanged)
    // The first catalogue name, else the token.
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    // What a screen reader calls the information button and the row's menu button: each names the cask.
    Q_PROPERTY(QString infoAccessibleName READ infoAccessibleName NOTIFY displayNameChanged)
    Q_PROPERTY(QString moreActionsAccessibleName READ moreActionsAccessibleName NOTIFY displayNameChanged)
    // Empty when the cask has none.
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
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
    CaskEntryList* list() const { return list_; }
    void setList(CaskEntryList* list);
    int index() const { return index_; }
    void setIndex(int index);
    QVariant cask() const { return shownCask_ ? QVariant::fromValue(*shownCask_) : QVariant(); }
    QVariant localState() const { return shownState_ ? QVariant::fromValue(*shownState_) : QVariant(); }
    QString downloads() const { return shown_.downloads; }
    QString categoryId() const { return shown_.categoryId; }
    QString categoryName() const { return shown_.categoryName; }
    QStringList subcategoryNames() const { return shown_.subcategoryNames; }
    bool isAdoptPage() const { return isAdoptPage_; }
    void setIsAdoptPage(bool value);

    // The cask and local state shown, for the views' objects that follow this one.
    const std::optional<Cask>& caskValue() const { return shownCask_; }
    const std::optional<CaskLocalState>& localStateValue() const { return shownState_; }

    QString token() const { return shownCask_ ? shownCask_->token : QString(); }
    QString displayName() const { return texts_.displayName; }
    QString infoAccessibleName() const;
    QString moreActionsAccessibleName() const;
    QString description() const { return texts_.description; }
    QString subtitle() const { return texts_.subtitle; }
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
    void listChanged();
    void indexChanged();
    void caskChanged();
    void localStateChanged();
    void downloadsChanged();
    void categoryIdChanged();
    void categoryNameChanged();
    void subcategoryNamesChanged();
    void isAdoptPageChanged();
    void tokenChanged();
    void displayNameChanged();
    void descriptionChanged();
    void subtitleChanged();
    void stateChanged();

private:
    // The catalogue's texts about the cask.
    struct Labels {
        QString downloads;
        QString categoryId;
        QString categoryName;
        QStringList subcategoryNames;
    };
    // The texts made from the cask.
    struct Texts {
        QString displayName;
        QString description;
        QString subtitle;
    };

    // Shows the list's entry.
    void update();
    void attach();
    void detach();
    void refreshState();

    QPointer<CaskViewServices> services_;
    QPointer<CaskEntryList> list_;
    QMetaObject::Connection listConnection_;
    int index_ = -1;
    // What is shown.
    std::optional<Cask> shownCask_;
    std::optional<CaskLocalState> shownState_;
    Labels shown_;
    Texts texts_;
    bool isAdoptPage_ = false;
    bool isHomebrewInstalled_ = false;
    std::optional<CaskAdoptionLines> adoptionLines_;
    // The token and the center it was attached to.
    std::optional<QString> attachedToken_;
    QPointer<CaskAlertCenter> attachedCenter_;
    QMetaObject::Connection presentationConnection_;
};

// Keeps an object that shows the same cask as a presenter (its icon, its
// actions) in step with it, so that the cask never passes through QML.
class CaskItemFollower {
public:
    // Follows `item` (none: nothing), calling `changed` now and whenever its
    // cask or local state changes; false when it already followed `item`.
    bool follow(QObject* context, CaskItemModel* item, const std::function<void()>& changed);
    CaskItemModel* item() const { return item_; }

private:
    QPointer<CaskItemModel> item_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace tarnova

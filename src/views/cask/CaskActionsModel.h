#pragma once

#include "CaskViewServices.h"
#include "CaskActionControls.h"
#include "CaskItemModel.h"
#include "CaskOperationWatcher.h"
#include "views/design/QmlValue.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {


// The actions of one cask for a delegate: the controls as rows (form, style,
// width, enabled, help), or the operation capsule while an operation is
// queued or running. It follows the service, the cask's operation and the
// store's Homebrew update, and starts what a control asks for. The rows are
// a fixed number of slots, the unused ones not present: a layout never sees
// its items replaced (Qt 6.4's layouts can trip over items a model reset
// deletes while the layout is being resized).
class CaskActionsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::CaskViewServices* services READ services WRITE setServices NOTIFY servicesChanged)
    // A tarnova::Cask.
    Q_PROPERTY(QVariant cask READ cask WRITE setCask NOTIFY caskChanged)
    // A tarnova::CaskLocalState the embedding view already holds; empty to resolve it.
    Q_PROPERTY(QVariant localState READ localState WRITE setLocalState NOTIFY localStateChanged)
    // The presenter whose cask and local state these are; when set, `cask` and `localState` are not read.
    Q_PROPERTY(tarnova::CaskItemModel* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool fullWidth READ fullWidth WRITE setFullWidth NOTIFY optionsChanged)
    Q_PROPERTY(bool hasUninstallCallback READ hasUninstallCallback WRITE setHasUninstallCallback NOTIFY optionsChanged)
    Q_PROPERTY(bool showsUninstallControl READ showsUninstallControl WRITE setShowsUninstallControl NOTIFY optionsChanged)
    Q_PROPERTY(bool usesIconOnlyOpenAndUpdate READ usesIconOnlyOpenAndUpdate WRITE setUsesIconOnlyOpenAndUpdate
                   NOTIFY optionsChanged)
    Q_PROPERTY(bool isAdoptPage READ isAdoptPage WRITE setIsAdoptPage NOTIFY optionsChanged)
    Q_PROPERTY(bool showsCapsule READ showsCapsule NOTIFY layoutChanged)
    Q_PROPERTY(tarnova::CaskOperationWatcher* operation READ operation CONSTANT)
    // What a screen reader calls the capsule's Cancel button: it names the cask.
    Q_PROPERTY(QString cancelAccessibleName READ cancelAccessibleName NOTIFY caskChanged)
public:
    enum Role {
        FormRole = Qt::UserRole + 1,
        StyleRole,
        FullWidthRole,
        EnabledRole,
        HelpRole,
        NameRole,
        PresentRole,
        AccessibleNameRole,
    };
    // The most controls a cask shows: Open, Update, a spacer and the uninstall glyph.
    static constexpr int slotCount = 4;
    // QML reads enumeration values only when they start with a capital.
    enum Form { Button, IconButton, Label, UninstallGlyph, DisabledUninstall, Spacer };
    Q_ENUM(Form)

    explicit CaskActionsModel(QObject* parent = nullptr);

    CaskViewServices* services() const { return services_; }
    void setServices(CaskViewServices* services);
    QVariant cask() const { return cask_.variant(); }
    void setCask(const QVariant& cask);
    QVariant localState() const { return localState_.variant(); }
    void setLocalState(const QVariant& state);
    CaskItemModel* item() const { return item_.item(); }
    void setItem(CaskItemModel* item);
    bool fullWidth() const { return options_.fullWidth; }
    void setFullWidth(bool value);
    bool hasUninstallCallback() const { return options_.hasUninstallCallback; }
    void setHasUninstallCallback(bool value);
    bool showsUninstallControl() const { return options_.showsUninstallControl; }
    void setShowsUninstallControl(bool value);
    bool usesIconOnlyOpenAndUpdate() const { return options_.usesIconOnlyOpenAndUpdate; }
    void setUsesIconOnlyOpenAndUpdate(bool value);
    bool isAdoptPage() const { return options_.isAdoptPage; }
    void setIsAdoptPage(bool value);

    bool showsCapsule() const { return layout_.showsCapsule; }
    CaskOperationWatcher* operation() const { return watcher_; }
    QString cancelAccessibleName() const;
    const CaskActionsLayout& layout() const { return layout_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Starts what the control in `row` asks for; a disabled control does nothing.
    Q_INVOKABLE void trigger(int row);

    // "action.install", "action.uninstallGlyph"...: the objectName of a control.
    static QString controlName(const CaskActionControl& control);

Q_SIGNALS:
    void servicesChanged();
    void caskChanged();
    void localStateChanged();
    void itemChanged();
    void optionsChanged();
    void layoutChanged();
    // The uninstall glyph was pressed: the embedding view asks for confirmation.
    void uninstallRequested();

private:
    void setOption(bool CaskActionsOptions::*option, bool value);
    void followServices();
    // Takes the cask and local state; true when either changed.
    bool take(const std::optional<Cask>& cask, const std::optional<CaskLocalState>& state);
    void refresh();

    QPointer<CaskViewServices> services_;
    QmlValue<Cask> cask_;
    QmlValue<CaskLocalState> localState_;
    CaskItemFollower item_;
    CaskActionsOptions options_;
    CaskActionsLayout layout_;
    // The cask name that the rows' accessible names carry.
    QString caskName_;
    CaskOperationWatcher* watcher_ = nullptr;
    QList<QMetaObject::Connection> serviceConnections_;
};

} // namespace tarnova

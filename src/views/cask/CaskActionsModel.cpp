/*
 * Turns a cask, its local state and the view's options into action controls shown as list rows,
 * and makes the service call behind a control when its row is triggered. Values arrive through
 * setters or a followed item, pass through `take`, and end in `refresh`, which reports a new
 * layout only when something shown has changed. Signals from the services, the operation store and
 * the watcher lead to the same `refresh`. Rows and triggers read the cached layout.
 */
#include "CaskActionsModel.h"

#include "CaskViewServices.h"

#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"

namespace tarnova {

CaskActionsModel::CaskActionsModel(QObject* parent)
    : QAbstractListModel(parent), watcher_(new CaskOperationWatcher(this))
{
    connect(watcher_, &CaskOperationWatcher::changed, this, &CaskActionsModel::refresh);
}

void CaskActionsModel::setServices(CaskViewServices* services)
{
    if (services == services_)
        return;
    services_ = services;
    followServices();
    Q_EMIT servicesChanged();
    refresh();
}

// Moves the connections from the previous services object to the current one. `services_` already
// points to the new object here, so the stored handles are what still reaches the old sender,
// which would otherwise go on calling `refresh`.
void CaskActionsModel::followServices()
{
    for (const QMetaObject::Connection& connection : std::as_const(serviceConnections_))
        disconnect(connection);
    serviceConnections_.clear();
    watcher_->setBackend(services_ ? services_->backend() : nullptr);
    if (!services_)
        return;
    serviceConnections_.append(
        connect(services_, &CaskViewServices::presentationChanged, this, &CaskActionsModel::refresh));
    serviceConnections_.append(connect(services_->service().operationStore(),
                                       &CaskOperationStore::isHomebrewUpdateActiveChanged, this,
                                       &CaskActionsModel::refresh));
}

void CaskActionsModel::setCask(const QVariant& value)
{
    QmlValue<Cask> cask;
    cask.assign(value);
    // While an item is set, the value is dropped, not kept for later, because the item supplies
    // both values.
    if (!item() && take(cask.value(), localState_.value()))
        refresh();
}

void CaskActionsModel::setLocalState(const QVariant& value)
{
    QmlValue<CaskLocalState> state;
    state.assign(value);
    if (!item() && take(cask_.value(), state.value()))
        refresh();
}

void CaskActionsModel::setItem(CaskItemModel* item)
{
    // The callback takes both values from the item in one step. A false result from `follow` skips
    // `itemChanged`.
    if (!item_.follow(this, item, [this] {
            if (take(item_.item()->caskValue(), item_.item()->localStateValue()))
                refresh();
        }))
        return;
    Q_EMIT itemChanged();
}

bool CaskActionsModel::take(const std::optional<Cask>& cask, const std::optional<CaskLocalState>& state)
{
    // Both values are stored before any signal goes out, so a handler never sees a new cask beside
    // the old local state. The watcher also gets its token before `caskChanged`.
    const bool caskMoved = cask_.assign(cask);
    const bool stateMoved = localState_.assign(state);
    if (caskMoved) {
        watcher_->setToken(cask_ ? cask_->token : QString());
        Q_EMIT caskChanged();
    }
    if (stateMoved)
        Q_EMIT localStateChanged();
    return caskMoved || stateMoved;
}

// The member pointer selects the flag, so the option setters share one comparison, one signal and
// one `refresh`.
void CaskActionsModel::setOption(bool CaskActionsOptions::*option, bool value)
{
    if (options_.*option == value)
        return;
    options_.*option = value;
    Q_EMIT optionsChanged();
    refresh();
}

void CaskActionsModel::setFullWidth(bool value)
{
    setOption(&CaskActionsOptions::fullWidth, value);
}

void CaskActionsModel::setHasUninstallCallback(bool value)
{
    setOption(&CaskActionsOptions::hasUninstallCallback, value);
}

void CaskActionsModel::setShowsUninstallControl(bool value)
{
    setOption(&CaskActionsOptions::showsUninstallControl, value);
}

void CaskActionsModel::setUsesIconOnlyOpenAndUpdate(bool value)
{
    setOption(&CaskActionsOptions::usesIconOnlyOpenAndUpdate, value);
}

void CaskActionsModel::setIsAdoptPage(bool value)
{
    setOption(&CaskActionsOptions::isAdoptPage, value);
}

void CaskActionsModel::refresh()
{
    CaskActionsLayout layout;
    if (services_ && cask_)
        layout = caskActionsLayout(*cask_, services_->service().actionPresentation(*cask_, localState_.value()), options_);
    const QString caskName = cask_ ? cask_->displayName() : QString();
    // The name is compared too: two casks can have equal controls, yet the rows' accessible names
    // carry the cask's name and must be read again.
    if (layout == layout_ && caskName == caskName_)
        return;
    Q_ASSERT(layout.controls.size() <= slotCount);
    layout_ = std::move(layout);
    caskName_ = caskName;
    // The row count is fixed, so a new layout is reported as changed data in rows 0 to 3.
    // `layoutChanged` is this class's own signal and notifies `showsCapsule`.
    Q_EMIT dataChanged(index(0), index(slotCount - 1));
    Q_EMIT layoutChanged();
}

int CaskActionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : slotCount;
}

QVariant CaskActionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= slotCount)
        return {};
    if (role == PresentRole)
        return index.row() < layout_.controls.size();
    // An unused slot reads as a spacer that is not there.
    const CaskActionControl control
        = index.row() < layout_.controls.size() ? layout_.controls.at(index.row())
                                                : CaskActionControl{CaskActionControl::Form::spacer};
    switch (role) {
    // QML reads this number against the model's `Form` enumeration, so both enumerations must keep
    // the same order.
    case FormRole: return int(control.form);
    case StyleRole: return int(ActionStyle::kind(control.style));
    case FullWidthRole: return control.fullWidth;
    case EnabledRole: return control.enabled;
    case HelpRole: return control.help;
    case NameRole: return controlName(control);
    case AccessibleNameRole: return accessibleName(control, caskName_);
    default: return {};
    }
}

QHash<int, QByteArray> CaskActionsModel::roleNames() const
{
    return {{FormRole, "form"},       {StyleRole, "actionStyle"}, {FullWidthRole, "fullWidth"},
            {EnabledRole, "isEnabled"}, {HelpRole, "help"},         {NameRole, "name"},
            {PresentRole, "present"}, {AccessibleNameRole, "accessibleName"}};
}

QString CaskActionsModel::cancelAccessibleName() const
{
    // Reads `cask_`, not `caskName_`: `take` emits `caskChanged` before its caller runs `refresh`,
    // so the cached name can still be the previous one.
    return localized(QStringLiteral("cask.accessibility.cancel"), {cask_ ? cask_->displayName() : QString()});
}

QString CaskActionsModel::controlName(const CaskActionControl& control)
{
    using Form = CaskActionControl::Form;
    switch (control.form) {
    case Form::uninstallGlyph: return QStringLiteral("action.uninstallGlyph");
    case Form::disabledUninstall: return QStringLiteral("action.disabledUninstall");
    case Form::spacer: return QStringLiteral("action.spacer");
    case Form::button:
    case Form::iconButton:
    case Form::label: break;
    }
    // Indexed by the style's integer value, so the order must match the style enumeration. Value 2
    // gives "action.update".
    static const char* const styles[] = {"install", "adopt", "update", "open", "installed", "cleanup"};
    return QStringLiteral("action.") + QLatin1String(styles[int(control.style)]);
}

void CaskActionsModel::trigger(int row)
{
    if (!services_ || !cask_ || row < 0 || row >= layout_.controls.size())
        return;
    // Control and cask are copied because a `refresh` set off during the service call would
    // replace `layout_`.
    const CaskActionControl control = layout_.controls.at(row);
    if (!control.enabled)
        return;
    CaskViewServices& services = *services_;
    const Cask cask = *cask_;
    switch (control.command) {
    case CaskActionCommand::none: break;
    case CaskActionCommand::install: services.install(cask); break;
    case CaskActionCommand::upgrade: services.upgrade(cask.token); break;
    case CaskActionCommand::adopt: services.adopt(cask); break;
    case CaskActionCommand::openApplication: services.openApplication(cask); break;
    case CaskActionCommand::openHomebrewApplication: services.openHomebrewApplication(cask); break;
    case CaskActionCommand::forceUninstall: services.forceUninstall(cask.token); break;
    case CaskActionCommand::requestUninstall: Q_EMIT uninstallRequested(); break;
    }
}

} // namespace tarnova

/*
 * Turns the operation states of casks into a queue of alerts, shows one at a time in an active
 * window, and carries the chosen answer back to the services. A state change reaches
 * `stateChanged`, which asks `dueKind` what the state calls for, queues it if a view of the cask
 * is attached, and removes what no longer applies. `presentNext` builds the content of the next
 * alert once a host's window is active. `choose` closes the alert, acts on the button, and lets
 * the next one through. The alert getters all depend on `presented_`, since the content of a
 * closed alert stays in memory.
 */
#include "CaskAlertCenter.h"

#include "CaskViewServices.h"

#include "operations/LocalHomebrewService.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace tarnova {

namespace {

QString kindName(CaskAlertKind kind)
{
    // There is no default label, so compilers can warn when an enumerator is added without a name.
    // The empty string after the switch covers values outside the enumeration.
    switch (kind) {
    case CaskAlertKind::adoption: return QStringLiteral("adoption");
    case CaskAlertKind::permission: return QStringLiteral("permission");
    case CaskAlertKind::uninstallConfirmation: return QStringLiteral("uninstallConfirmation");
    case CaskAlertKind::homebrewMissing: return QStringLiteral("homebrewMissing");
    case CaskAlertKind::failure: return QStringLiteral("failure");
    }
    return {};
}

QString recoveryName(CaskRecoveryAction recovery)
{
    switch (recovery) {
    case CaskRecoveryAction::adoptExisting: return QStringLiteral("adoptExisting");
    case CaskRecoveryAction::replaceWithHomebrew: return QStringLiteral("replaceWithHomebrew");
    case CaskRecoveryAction::repairAndReinstall: return QStringLiteral("repairAndReinstall");
    case CaskRecoveryAction::updateHomebrew: return QStringLiteral("updateHomebrew");
    case CaskRecoveryAction::forceUninstall: return QStringLiteral("forceUninstall");
    case CaskRecoveryAction::openAppManagementSettings: return QStringLiteral("openAppManagementSettings");
    }
    return {};
}

QString roleName(CaskAlertButton::Role role)
{
    switch (role) {
    case CaskAlertButton::Role::plain: return QStringLiteral("plain");
    case CaskAlertButton::Role::cancel: return QStringLiteral("cancel");
    case CaskAlertButton::Role::destructive: return QStringLiteral("destructive");
    }
    return {};
}

// Questions that stand as long as their state does; the others are asked
// only when their state comes anew.
bool showsWhileStateHolds(CaskAlertKind kind)
{
    // `attach` uses this to raise an alert without a state change, and `stateChanged` to raise one
    // even when the kind is the same as before.
    return kind == CaskAlertKind::adoption || kind == CaskAlertKind::homebrewMissing;
}

} // namespace

CaskAlertCenter::CaskAlertCenter(CaskViewServices& services, QObject* parent) : QObject(parent), services_(services)
{
    CaskOperationStore* store = services_.service().operationStore();
    // Boxes that exist before this connection send no `boxAdded`; they are followed when a view
    // attaches.
    connect(store, &CaskOperationStore::boxAdded, this, &CaskAlertCenter::follow);
    // The cast fails for an application object without a GUI, and the center then works without
    // focus changes.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::focusWindowChanged, this, &CaskAlertCenter::presentNext);
}

// Connects to a token's box once; the connection outlives `detach`. Without a box the token is not
// marked as followed, so a later `boxAdded` or `attach` can try again.
void CaskAlertCenter::follow(const QString& token)
{
    if (followed_.contains(token))
        return;
    CaskOperationBox* box = services_.service().operationStore()->box(token);
    if (!box)
        return;
    followed_.insert(token);
    // Recording the present kind first means that a failure already standing is not taken for a
    // new one at the next signal.
    lastKinds_.insert(token, dueKind(token));
    connect(box, &CaskOperationBox::stateChanged, this, [this, token] { stateChanged(token); });
}

// Derives the alert kind from the store's current state, or nothing when the state calls for none.
// An uninstall confirmation never comes from here, because it is asked for by a view and not by a
// state.
std::optional<CaskAlertKind> CaskAlertCenter::dueKind(const QString& token) const
{
    const std::optional<CaskActionAlert> alert
        = CaskActionAlert::from(services_.service().operationStore()->state(token));
    if (!alert)
        return std::nullopt;
    return std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // The last branch takes every alternative not named above, so a new alert type would
            // count as a permission alert until it gets its own branch.
            if constexpr (std::is_same_v<T, CaskActionAlert::Adoption>)
                return CaskAlertKind::adoption;
            else if constexpr (std::is_same_v<T, CaskActionAlert::HomebrewMissing>)
                return CaskAlertKind::homebrewMissing;
            else if constexpr (std::is_same_v<T, CaskActionAlert::Failure>)
                return CaskAlertKind::failure;
            else
                return CaskAlertKind::permission;
        },
        alert->value);
}

void CaskAlertCenter::attach(const Cask& cask)
{
    // The latest cask replaces an earlier one with the same token, and later alerts carry that
    // copy.
    attached_.insert(cask.token, cask);
    ++attachCounts_[cask.token];
    follow(cask.token);
    // `follow` records no kind when the token has no box yet, so it is recorded here.
    if (!lastKinds_.contains(cask.token))
        lastKinds_.insert(cask.token, dueKind(cask.token));
    if (const std::optional<CaskAlertKind> due = dueKind(cask.token); due && showsWhileStateHolds(*due))
        enqueue(*due, cask);
    presentNext();
}

void CaskAlertCenter::detach(const QString& token)
{
    // Alerts already due stay due: the views of a list come and go, for
    // instance when the catalogue reloads as the application becomes active.
    if (--attachCounts_[token] > 0)
        return;
    // Reached when the last view is gone: with two views the count goes from 2 to 1 and returns
    // above, then from 1 to 0. From here on, new states of this token queue no alert.
    attachCounts_.remove(token);
    attached_.remove(token);
}

void CaskAlertCenter::requestUninstallConfirmation(const Cask& cask)
{
    // A confirmation does not expire in `stillDue`, so a queued one could appear long after the
    // request. It is dropped instead.
    if (!activeHost())
        return;
    enqueue(CaskAlertKind::uninstallConfirmation, cask);
    presentNext();
}

void CaskAlertCenter::addHost(QQuickItem* host)
{
    // Hosts are held by `QPointer`, so a destroyed one leaves a null entry, which `activeHost`
    // skips.
    if (!host || hosts_.contains(host))
        return;
    hosts_.append(host);
    // The host's window may come later, and may change.
    connect(host, &QQuickItem::windowChanged, this, [this](QQuickWindow* window) {
        // Several hosts can share a window and a host can return to one; the unique connection
        // keeps `presentNext` from being connected twice to the same window.
        if (window)
            connect(window, &QWindow::activeChanged, this, &CaskAlertCenter::presentNext, Qt::UniqueConnection);
        presentNext();
    });
    // A host that already has a window gets no `windowChanged` for it, so that window is connected
    // directly.
    if (QQuickWindow* window = host->window())
        connect(window, &QWindow::activeChanged, this, &CaskAlertCenter::presentNext, Qt::UniqueConnection);
    presentNext();
}

void CaskAlertCenter::stateChanged(const QString& token)
{
    const std::optional<CaskAlertKind> now = dueKind(token);
    // A token without a record reads as no kind, the same as a state that calls for no alert.
    const std::optional<CaskAlertKind> before = lastKinds_.value(token);
    lastKinds_.insert(token, now);
    // A failure that follows a running state is queued, since the kind went from none to failure.
    // A change from failure to failure adds nothing, while an adoption question is offered to the
    // queue each time and `enqueue` filters duplicates.
    if (now && attached_.contains(token) && (showsWhileStateHolds(*now) || before != now))
        enqueue(*now, attached_.value(token));

    // An alert whose state has moved on is dropped from the queue, or closed if it is on screen,
    // without any button's effect being carried out.
    queue_.removeIf([this](const Entry& entry) { return !stillDue(entry); });
    if (presented_ && !stillDue(*presented_))
        dismissPresented();
    presentNext();
}

void CaskAlertCenter::enqueue(CaskAlertKind kind, const Cask& cask)
{
    const Entry entry{kind, cask};
    // Entries are equal only when both the kind and the whole cask match, so the same token with
    // changed cask data counts as a different entry.
    if (presented_ == entry || queue_.contains(entry))
        return;
    queue_.append(entry);
}

bool CaskAlertCenter::stillDue(const Entry& entry) const
{
    // The confirmation is tested first because no state stands behind it. The other kinds must
    // match what the state calls for now.
    return entry.kind == CaskAlertKind::uninstallConfirmation || dueKind(entry.cask.token) == entry.kind;
}

QQuickItem* CaskAlertCenter::activeHost() const
{
    // With several hosts in active windows, the one added first wins.
    for (const QPointer<QQuickItem>& host : hosts_)
        if (host && host->window() && host->window()->isActive())
            return host;
    return nullptr;
}

// Can be called at any time: it does nothing while an alert is shown, and leaves the queue
// untouched while no host's window is active.
void CaskAlertCenter::presentNext()
{
    if (presented_)
        return;
    QQuickItem* host = activeHost();
    if (!host)
        return;
    LocalHomebrewService& service = services_.service();
    CaskOperationStore* store = service.operationStore();
    while (!queue_.isEmpty()) {
        const Entry entry = queue_.takeFirst();
        // The state may have changed while the entry waited, so an outdated one is skipped and the
        // next is tried.
        if (!stillDue(entry))
            continue;
        const QString& token = entry.cask.token;
        const QString name = entry.cask.displayName();
        // The adoption and failure cases read this state without a check. They rely on `stillDue`
        // having just confirmed the kind; `std::get` throws if the state holds another
        // alternative.
        const std::optional<CaskOperationState> state = store->state(token);
        presentedRequest_.reset();
        switch (entry.kind) {
        case CaskAlertKind::adoption:
            // The request is copied so that the answer can retry exactly what was asked, even
            // after the state has been cleared.
            presentedRequest_ = std::get<CaskOperationState::AwaitingAdoption>(state->value).request;
            presentedContent_ = adoptionAlert(*presentedRequest_);
            break;
        case CaskAlertKind::permission:
            presentedContent_ = permissionAlert(name);
            break;
        case CaskAlertKind::uninstallConfirmation:
            presentedContent_ = uninstallConfirmation(name, service.zapOnUninstall(), service.uninstallArguments(token));
            break;
        case CaskAlertKind::homebrewMissing:
            presentedContent_ = homebrewMissingAlert();
            break;
        case CaskAlertKind::failure:
            // The callback lets the alert ask the store whether an action can start for this cask.
            // It holds its own copy of the token, because `entry` ends with this pass of the loop.
            presentedContent_ = failureAlert(std::get<CaskOperationState::Failed>(state->value).failure, name,
                                             [store, token](CaskAction action) { return store->canStart(action, token); });
            break;
        }
        // The content is complete before `presented_` is set and the signal is sent, so the
        // getters that QML reads again agree with each other.
        presented_ = entry;
        presentingHost_ = host;
        Q_EMIT presentationChanged();
        return;
    }
}

// Closes the alert without answering it. Showing the next one is left to the callers.
void CaskAlertCenter::dismissPresented()
{
    presented_.reset();
    presentedRequest_.reset();
    presentingHost_ = nullptr;
    Q_EMIT presentationChanged();
}

void CaskAlertCenter::choose(int index)
{
    if (!presented_ || index < 0 || index >= presentedContent_.buttons.size())
        return;
    // These copies are needed because closing resets the members, and clearing the state below can
    // lead through `stateChanged` to the next alert, which would overwrite the content.
    const Entry entry = *presented_;
    const CaskAlertContent content = presentedContent_;
    const std::optional<CaskAdoptionRequest> request = presentedRequest_;
    dismissPresented();
    const CaskAlertButton& button = content.buttons.at(index);
    const QString& token = entry.cask.token;
    // Clearing comes before any operation starts, so that the operation's own
    // state replaces the cleared one and is not wiped by it.
    switch (button.effect) {
    case CaskAlertEffect::clear:
        clear(token);
        break;
    case CaskAlertEffect::confirmAdoption:
        clear(token);
        if (request)
            services_.retryAdoption(*request);
        break;
    // The operation state is not cleared here, unlike for a recovery button that opens the same
    // settings.
    case CaskAlertEffect::openAppManagementSettings:
        services_.openAppManagementSettings();
        break;
    case CaskAlertEffect::uninstall:
        services_.uninstall(token);
        break;
    case CaskAlertEffect::nothing:
        break;
    case CaskAlertEffect::openHomebrewWebsite:
        services_.openHomebrewWebsite();
        clear(token);
        break;
    case CaskAlertEffect::recovery:
        perform(entry, content, button);
        break;
    }
    presentNext();
}

void CaskAlertCenter::perform(const Entry& entry, const CaskAlertContent&, const CaskAlertButton& button)
{
    const QString& token = entry.cask.token;
    // A button without a recovery falls back to the settings, and `buttonName` uses the same
    // fallback, so name and action agree.
    const CaskRecoveryAction recovery = button.recovery.value_or(CaskRecoveryAction::openAppManagementSettings);
    if (recovery == CaskRecoveryAction::openAppManagementSettings) {
        services_.openAppManagementSettings();
        clear(token);
        return;
    }
    clear(token);
    switch (recovery) {
    case CaskRecoveryAction::adoptExisting: services_.adopt(entry.cask); break;
    case CaskRecoveryAction::replaceWithHomebrew: services_.replace(entry.cask); break;
    case CaskRecoveryAction::repairAndReinstall: services_.repair(token); break;
    case CaskRecoveryAction::updateHomebrew: services_.updateHomebrew(token); break;
    case CaskRecoveryAction::forceUninstall: services_.forceUninstall(token); break;
    // Handled before the switch; the case is listed to cover the enumeration.
    case CaskRecoveryAction::openAppManagementSettings: break;
    }
}

void CaskAlertCenter::decline()
{
    // Closing has the same effect as pressing the button at `declineIndex`. If that index is
    // outside the buttons, `choose` ignores it and the alert stays.
    if (presented_)
        choose(presentedContent_.declineIndex);
}

void CaskAlertCenter::clear(const QString& token)
{
    services_.service().operationStore()->apply(CaskOperationEvent::clear(), token);
}

std::optional<QString> CaskAlertCenter::presentedToken() const
{
    if (!presented_)
        return std::nullopt;
    return presented_->cask.token;
}

std::optional<CaskAlertContent> CaskAlertCenter::presentedContent() const
{
    if (!presented_)
        return std::nullopt;
    return presentedContent_;
}

QString CaskAlertCenter::kind() const
{
    return presented_ ? kindName(presented_->kind) : QString();
}

QString CaskAlertCenter::title() const
{
    return presented_ ? presentedContent_.title : QString();
}

QString CaskAlertCenter::message() const
{
    return presented_ ? presentedContent_.message : QString();
}

bool CaskAlertCenter::messageScrolls() const
{
    return presented_ && presentedContent_.messageScrolls;
}

QString CaskAlertCenter::command() const
{
    return presented_ ? presentedContent_.command.value_or(QString()) : QString();
}

QString CaskAlertCenter::spokenMessage() const
{
    QStringList parts{message(), command()};
    // Empty parts are removed before joining, so an alert without a command ends without a stray
    // line break.
    parts.removeAll(QString());
    return parts.join(u'\n');
}

QString CaskAlertCenter::buttonName(const CaskAlertButton& button)
{
    switch (button.effect) {
    case CaskAlertEffect::recovery:
        return QStringLiteral("recovery.") + recoveryName(button.recovery.value_or(CaskRecoveryAction::openAppManagementSettings));
    case CaskAlertEffect::confirmAdoption: return QStringLiteral("confirmAdoption");
    case CaskAlertEffect::openAppManagementSettings: return QStringLiteral("openSettings");
    case CaskAlertEffect::uninstall: return QStringLiteral("uninstall");
    case CaskAlertEffect::openHomebrewWebsite: return QStringLiteral("openWebsite");
    case CaskAlertEffect::clear:
    case CaskAlertEffect::nothing: break;
    }
    // Clearing and doing nothing have no name of their own, so the role decides between "cancel"
    // and "ok".
    return button.role == CaskAlertButton::Role::cancel ? QStringLiteral("cancel") : QStringLiteral("ok");
}

QVariantList CaskAlertCenter::buttons() const
{
    QVariantList list;
    if (!presented_)
        return list;
    // The list keeps the order of the content, because a position in it is the index that `choose`
    // expects.
    for (int index = 0; index < presentedContent_.buttons.size(); ++index) {
        const CaskAlertButton& button = presentedContent_.buttons.at(index);
        list.append(QVariantMap{
            {QStringLiteral("title"), button.title},
            {QStringLiteral("symbolName"), button.symbolName},
            {QStringLiteral("role"), roleName(button.role)},
            {QStringLiteral("enabled"), button.enabled},
            {QStringLiteral("tooltip"), button.tooltip},
            {QStringLiteral("isDefault"), button.isDefault},
            {QStringLiteral("declines"), index == presentedContent_.declineIndex},
            {QStringLiteral("name"), QStringLiteral("alertButton.") + buttonName(button)},
        });
    }
    return list;
}

QList<int> CaskAlertCenter::buttonOrder() const
{
    if (!presented_)
        return {};
    // This order is for display only. With an order of 1, 0 the leftmost button is still answered
    // with `choose(1)`.
    return sheetButtonOrder(sheetButtonTraits(presentedContent_));
}

} // namespace tarnova

/*
 * Presents one entry of a cask list as separately notifying properties. Changes of list, index or
 * entry funnel into update(), which copies the entry into the model, rebuilds the texts made from
 * it and signals the values that differ; refreshState() then derives the installed flag and the
 * adoption lines from that copy and the services. attach() and detach() keep the registration at
 * the alert center matched to the cask shown, so detach() has to run before each new attach(),
 * which overwrites the remembered token. The follower at the end lets other objects track the same
 * presenter.
 */
#include "CaskItemModel.h"

#include "CaskActionsModel.h"
#include "CaskAlertCenter.h"
#include "CaskViewServices.h"

#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"

namespace tarnova {

namespace {

// Stores `next` in `held`; true when that changed it.
template <typename T>
bool store(T& held, const T& next)
{
    if (held == next)
        return false;
    held = next;
    return true;
}

} // namespace

CaskItemModel::CaskItemModel(QObject* parent) : QObject(parent) {}

CaskItemModel::~CaskItemModel()
{
    detach();
}

void CaskItemModel::setServices(CaskViewServices* services)
{
    if (services == services_)
        return;
    // detach() uses the center remembered by attach(), so the old registration ends where it was
    // made, before attach() registers the cask with the new services.
    detach();
    disconnect(presentationConnection_);
    services_ = services;
    if (services_)
        presentationConnection_
            = connect(services_, &CaskViewServices::presentationChanged, this, &CaskItemModel::refreshState);
    attach();
    Q_EMIT servicesChanged();
    refreshState();
}

void CaskItemModel::setList(CaskEntryList* list)
{
    if (list == list_)
        return;
    disconnect(listConnection_);
    list_ = list;
    if (list_)
        listConnection_ = connect(list_, &CaskEntryList::entriesChanged, this, [this](int first, int last) {
            // The range is inclusive: a change of entries 2 to 5 updates a model at index 5 but
            // not one at index 6.
            if (index_ >= first && index_ <= last)
                update();
        });
    Q_EMIT listChanged();
    update();
}

void CaskItemModel::setIndex(int index)
{
    if (index == index_)
        return;
    index_ = index;
    Q_EMIT indexChanged();
    update();
}

void CaskItemModel::setIsAdoptPage(bool value)
{
    if (value == isAdoptPage_)
        return;
    isAdoptPage_ = value;
    Q_EMIT isAdoptPageChanged();
    refreshState();
}

void CaskItemModel::update()
{
    // Without a list the entry is null too, but the method then goes on and empties every value;
    // only a list lacking this index returns early.
    const CaskEntry* entry = list_ ? list_->caskEntry(index_) : nullptr;
    // A card whose cask left the list keeps what it shows until it goes.
    if (list_ && !entry)
        return;
    const Cask* cask = entry ? &entry->cask : nullptr;
    static const std::optional<CaskLocalState> noState;
    const std::optional<CaskLocalState>& state = entry ? entry->localState : noState;
    const Labels labels = entry ? Labels{entry->downloads, entry->categoryId, entry->categoryName, entry->subcategoryNames}
                                : Labels{};

    // The whole cask is compared, not just its token, so a changed cask under the same token is
    // registered again and signals caskChanged while tokenChanged stays silent.
    const bool caskMoved = cask ? !shownCask_ || !(*cask == *shownCask_) : shownCask_.has_value();
    // token() reads shownCask_, so the old value has to be taken before the cask is replaced
    // below.
    const QString oldToken = token();
    if (caskMoved) {
        detach();
        shownCask_ = cask ? std::optional<Cask>(*cask) : std::nullopt;
        attach();
    }
    const bool stateMoved = store(shownState_, state);
    const Labels old = std::exchange(shown_, labels);

    Texts texts;
    if (shownCask_) {
        texts.displayName = shownCask_->displayName();
        texts.description = shownCask_->desc.value_or(QString());
        // Uses shown_ after the exchange above, so the subtitle carries the new install count; an
        // empty count is passed as absent.
        texts.subtitle = shownCask_->cardSubtitle(shown_.downloads.isEmpty() ? std::nullopt
                                                                             : std::optional<QString>(shown_.downloads));
    }
    const Texts oldTexts = std::exchange(texts_, texts);

    // The cask, its state, labels and texts are all stored before the first signal, so a slot
    // reading several of them sees one entry, not a mix of two. The values behind stateChanged
    // follow last, in refreshState().
    if (caskMoved)
        Q_EMIT caskChanged();
    if (stateMoved)
        Q_EMIT localStateChanged();
    if (token() != oldToken)
        Q_EMIT tokenChanged();
    if (texts_.displayName != oldTexts.displayName)
        Q_EMIT displayNameChanged();
    if (texts_.description != oldTexts.description)
        Q_EMIT descriptionChanged();
    if (texts_.subtitle != oldTexts.subtitle)
        Q_EMIT subtitleChanged();
    if (shown_.downloads != old.downloads)
        Q_EMIT downloadsChanged();
    if (shown_.categoryId != old.categoryId)
        Q_EMIT categoryIdChanged();
    if (shown_.categoryName != old.categoryName)
        Q_EMIT categoryNameChanged();
    if (shown_.subcategoryNames != old.subcategoryNames)
        Q_EMIT subcategoryNamesChanged();
    if (caskMoved || stateMoved)
        refreshState();
}

QString CaskItemModel::infoAccessibleName() const
{
    return localized(QStringLiteral("cask.accessibility.info"), {texts_.displayName});
}

QString CaskItemModel::moreActionsAccessibleName() const
{
    return localized(QStringLiteral("cask.accessibility.moreActions"), {texts_.displayName});
}

bool CaskItemModel::isHomebrewInstalled() const
{
    return isHomebrewInstalled_;
}

void CaskItemModel::refreshState()
{
    bool installed = false;
    std::optional<CaskAdoptionLines> lines;
    if (services_ && shownCask_) {
        LocalHomebrewService& service = services_->service();
        // A state the list resolved takes precedence; the resolver is asked by token only when
        // there is none.
        installed = shownState_ ? shownState_->installationSource == CaskInstallationSource::homebrew
                                : service.localStateResolver().isHomebrewInstalled(shownCask_->token);
        if (isAdoptPage_)
            lines = caskAdoptionLines(*shownCask_, service.actionPresentation(*shownCask_, shownState_).localState, true);
    }
    // Both values share stateChanged, so one signal covers a change of either, and a
    // presentationChanged that alters neither stays silent.
    if (installed == isHomebrewInstalled_ && lines == adoptionLines_)
        return;
    isHomebrewInstalled_ = installed;
    adoptionLines_ = std::move(lines);
    Q_EMIT stateChanged();
}

void CaskItemModel::attach()
{
    if (!services_ || !shownCask_)
        return;
    services_->alerts()->attach(*shownCask_);
    // Kept apart from shownCask_ and services_, so that detach() can undo exactly this
    // registration after either has changed.
    attachedToken_ = shownCask_->token;
    attachedCenter_ = services_->alerts();
}

void CaskItemModel::detach()
{
    // A center destroyed in the meantime has nulled the QPointer and is skipped. Clearing both
    // fields below makes a repeated call harmless.
    if (attachedToken_ && attachedCenter_)
        attachedCenter_->detach(*attachedToken_);
    attachedToken_.reset();
    attachedCenter_ = nullptr;
}

QVariantList CaskItemModel::menuItems() const
{
    QList<CaskRowMenuItem> items;
    if (services_ && shownCask_)
        items = caskRowMenuItems(
            CaskRowMenuConfiguration::from(services_->service().actionPresentation(*shownCask_, shownState_)));
    // Indexed by the numeric value of the item's kind, so the order here must match that
    // enumeration, and a kind added there needs a name here.
    static const char* const kinds[] = {"info", "update", "separator", "uninstall"};
    QVariantList list;
    for (const CaskRowMenuItem& item : std::as_const(items)) {
        list.append(QVariantMap{
            {QStringLiteral("kind"), QLatin1String(kinds[int(item.kind)])},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("symbolName"), item.symbolName},
            {QStringLiteral("enabled"), item.enabled},
            {QStringLiteral("tooltip"), item.tooltip},
        });
    }
    // Two real items, for example, gain two disabled placeholders. These carry the same keys as a
    // real item, so a delegate finds every field in each slot.
    while (list.size() < MenuSlotCount)
        list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("none")},
                                {QStringLiteral("title"), QString()},
                                {QStringLiteral("symbolName"), QString()},
                                {QStringLiteral("enabled"), false},
                                {QStringLiteral("tooltip"), QString()}});
    return list;
}

void CaskItemModel::upgrade()
{
    if (services_ && shownCask_)
        services_->upgrade(shownCask_->token);
}

void CaskItemModel::requestUninstall()
{
    if (services_ && shownCask_)
        services_->alerts()->requestUninstallConfirmation(*shownCask_);
}

bool CaskItemFollower::follow(QObject* context, CaskItemModel* item, const std::function<void()>& changed)
{
    if (item == item_)
        return false;
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        QObject::disconnect(connection);
    connections_.clear();
    item_ = item;
    // Without an item `changed` is not called; the caller learns of the switch only from the
    // returned true.
    if (item_) {
        connections_.append(QObject::connect(item_, &CaskItemModel::caskChanged, context, changed));
        // An update that moves both cask and local state calls `changed` twice, so the callback
        // has to tolerate repeated calls.
        connections_.append(QObject::connect(item_, &CaskItemModel::localStateChanged, context, changed));
        changed();
    }
    return true;
}

} // namespace tarnova

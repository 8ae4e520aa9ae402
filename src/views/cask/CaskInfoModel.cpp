/*
 * Keeps a list of property and value rows about one cask, with optional links, for a view to show.
 * Setters store their input and call refresh, which takes the rows from the services' builder or,
 * without one, the rows given directly, and resets the list only when they differ. While the model
 * is inactive refresh does nothing, so inputs may arrive in any order before it is activated. The
 * download size is fetched separately on request and enters the rows through another refresh when
 * its answer arrives.
 */
#include "CaskInfoModel.h"

#include "CaskActionsModel.h"
#include "CaskViewServices.h"

#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"

namespace tarnova {

CaskInfoModel::CaskInfoModel(QObject* parent) : QAbstractListModel(parent) {}

void CaskInfoModel::setServices(CaskViewServices* services)
{
    if (services == services_)
        return;
    // Connections to the previous services are cut first; otherwise their signals would go on
    // refreshing a model that no longer reads from them.
    for (const QMetaObject::Connection& connection : std::as_const(serviceConnections_))
        disconnect(connection);
    serviceConnections_.clear();
    services_ = services;
    if (services_) {
        serviceConnections_.append(
            connect(services_, &CaskViewServices::presentationChanged, this, &CaskInfoModel::refresh));
        serviceConnections_.append(
            connect(services_, &CaskViewServices::infoRowsBuilderChanged, this, &CaskInfoModel::refresh));
        serviceConnections_.append(connect(services_->service().operationStore(),
                                           &CaskOperationStore::isHomebrewUpdateActiveChanged, this,
                                           &CaskInfoModel::refresh));
    }
    Q_EMIT servicesChanged();
    refresh();
}

void CaskInfoModel::setCask(const QVariant& value)
{
    if (!cask_.assign(value))
        return;
    // The size belonged to the previous cask and must go before the rows are built again. This
    // also makes the answer of a probe still running for that cask count for nothing.
    forgetDownloadSize();
    Q_EMIT caskChanged();
    refresh();
}

// The id decides whether the builder gets a category at all: with an empty id, input leaves out
// the names too.
void CaskInfoModel::setCategoryId(const QString& id)
{
    if (id == category_.mainID)
        return;
    category_.mainID = id;
    Q_EMIT categoryChanged();
    refresh();
}

void CaskInfoModel::setCategoryName(const QString& name)
{
    if (name == category_.mainName)
        return;
    category_.mainName = name;
    Q_EMIT categoryChanged();
    refresh();
}

void CaskInfoModel::setSubcategoryNames(const QStringList& names)
{
    if (names == category_.subcategoryNames)
        return;
    category_.subcategoryNames = names;
    Q_EMIT categoryChanged();
    refresh();
}

QVariantList CaskInfoModel::rows() const
{
    QVariantList list;
    for (const CaskInfoRowValue& row : given_) {
        QVariantMap map{{QStringLiteral("property"), row.property}, {QStringLiteral("value"), row.value}};
        if (row.link)
            map.insert(QStringLiteral("link"), *row.link);
        list.append(map);
    }
    return list;
}

// Missing keys read as empty strings, and an empty link becomes no link, so HasLinkRole is false
// for such a row.
void CaskInfoModel::setRows(const QVariantList& rows)
{
    QList<CaskInfoRowValue> values;
    for (const QVariant& row : rows) {
        const QVariantMap map = row.toMap();
        CaskInfoRowValue value{map.value(QStringLiteral("property")).toString(),
                               map.value(QStringLiteral("value")).toString(), std::nullopt};
        if (const QString link = map.value(QStringLiteral("link")).toString(); !link.isEmpty())
            value.link = link;
        values.append(value);
    }
    setRowValues(std::move(values));
}

// These rows are stored even while a builder is in charge, and are shown only when there is none.
void CaskInfoModel::setRowValues(QList<CaskInfoRowValue> rows)
{
    if (rows == given_)
        return;
    given_ = std::move(rows);
    Q_EMIT rowsChanged();
    refresh();
}

// Empty without services or a cask, which refresh turns into an empty list.
std::optional<CaskInfoInput> CaskInfoModel::input() const
{
    if (!services_ || !cask_)
        return std::nullopt;
    const LocalHomebrewService& service = services_->service();
    CaskInfoInput input;
    input.cask = *cask_;
    if (!category_.mainID.isEmpty())
        input.category = category_;
    input.downloadSize = downloadSize_;
    // Resolved afresh, not from a list's cache: the popover tells what is on disk now.
    input.actionPresentation = service.actionPresentation(*cask_);
    input.externalVersion = service.externalApplicationVersion(*cask_);
    input.installationDates = service.installationDates(cask_->token);
    return input;
}

// Activating builds the rows from whatever was set meanwhile. Deactivating leaves the last rows in
// place, since refresh returns early.
void CaskInfoModel::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    Q_EMIT activeChanged();
    refresh();
}

void CaskInfoModel::refresh()
{
    if (!active_)
        return;
    QList<CaskInfoRowValue> rows = given_;
    // A builder takes precedence over the given rows even when the input is incomplete: the list
    // is then empty and does not fall back to them.
    if (services_ && services_->infoRowsBuilder()) {
        const std::optional<CaskInfoInput> gathered = input();
        rows = gathered ? services_->infoRowsBuilder()(*gathered) : QList<CaskInfoRowValue>();
    }
    // A reset makes views rebuild their delegates, so equal rows end here. This also keeps
    // repeated refreshes from one change cheap for the view.
    if (rows == shown_)
        return;
    beginResetModel();
    shown_ = std::move(rows);
    endResetModel();
}

int CaskInfoModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant CaskInfoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    const CaskInfoRowValue& row = shown_.at(index.row());
    switch (role) {
    case PropertyRole: return row.property;
    case ValueRole: return row.value;
    case LinkRole: return row.link.value_or(QString());
    case HasLinkRole: return row.link.has_value();
    case SpokenRole: return localized(QStringLiteral("cask.accessibility.infoRow"), {row.property, row.value});
    default: return {};
    }
}

QHash<int, QByteArray> CaskInfoModel::roleNames() const
{
    return {{PropertyRole, "propertyName"}, {ValueRole, "value"}, {LinkRole, "link"}, {HasLinkRole, "hasLink"},
            {SpokenRole, "spokenText"}};
}

// Asks once per cask: further calls return at once, even after an answer of unknown, until
// forgetDownloadSize resets the flag.
void CaskInfoModel::loadDownloadSize()
{
    if (sizeRequested_ || !cask_)
        return;
    sizeRequested_ = true;
    probeSize(this, services_ ? services_->downloadSizes() : nullptr, cask_->url, ++sizeRequest_);
}

// The model may be destroyed while the probe is awaited, so it is held by QPointer and checked
// afterwards. Without a provider the size is stored as unknown.
QCoro::Task<> CaskInfoModel::probeSize(QPointer<CaskInfoModel> model, QPointer<DownloadMetadataProvider> provider,
                                       std::optional<QString> address, quint64 request)
{
    DownloadSizeResult size = DownloadSizeResult::unknown();
    if (provider) {
        auto probing = provider->downloadSize(std::move(address));
        size = co_await probing;
    }
    // If probe 1 is running when the cask changes, the counter goes to 2, and a new probe takes 3.
    // The late answer to 1 no longer matches and is dropped.
    if (!model || model->sizeRequest_ != request)
        co_return;
    model->downloadSize_ = size;
    Q_EMIT model->downloadSizeChanged();
    model->refresh();
}

void CaskInfoModel::forgetDownloadSize()
{
    // Raised even when no size is held, because a probe may still be under way.
    ++sizeRequest_;
    sizeRequested_ = false;
    if (!downloadSize_)
        return;
    downloadSize_.reset();
    Q_EMIT downloadSizeChanged();
    refresh();
}

// The row counts in the rows now shown, not the given ones. One out of range or without a link is
// ignored.
void CaskInfoModel::openLink(int row)
{
    if (services_ && row >= 0 && row < shown_.size() && shown_.at(row).link)
        services_->openLink(*shown_.at(row).link);
}

} // namespace tarnova

#include "CaskItemModel.h"

#include "CaskActionsModel.h"
#include "CaskAlertCenter.h"
#include "CaskViewServices.h"

#include "operations/LocalHomebrewService.h"

namespace tarnova {

CaskItemModel::CaskItemModel(QObject* parent) : QObject(parent) {}

CaskItemModel::~CaskItemModel()
{
    detach();
}

void CaskItemModel::setServices(CaskViewServices* services)
{
    if (services == services_)
        return;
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

void CaskItemModel::setCask(const QVariant& value)
{
    if (!cask_.assign(value))
        return;
    detach();
    attach();
    Q_EMIT caskChanged();
    Q_EMIT subtitleChanged();
    refreshState();
}

void CaskItemModel::setLocalState(const QVariant& value)
{
    if (!localState_.assign(value))
        return;
    Q_EMIT localStateChanged();
    refreshState();
}

void CaskItemModel::setDownloads(const QString& downloads)
{
    if (downloads == downloads_)
        return;
    downloads_ = downloads;
    Q_EMIT downloadsChanged();
    Q_EMIT subtitleChanged();
}

void CaskItemModel::setIsAdoptPage(bool value)
{
    if (value == isAdoptPage_)
        return;
    isAdoptPage_ = value;
    Q_EMIT isAdoptPageChanged();
    refreshState();
}

QString CaskItemModel::subtitle() const
{
    if (!cask_)
        return {};
    return cask_->cardSubtitle(downloads_.isEmpty() ? std::nullopt : std::optional<QString>(downloads_));
}

bool CaskItemModel::isHomebrewInstalled() const
{
    return isHomebrewInstalled_;
}

void CaskItemModel::refreshState()
{
    bool installed = false;
    std::optional<CaskAdoptionLines> lines;
    if (services_ && cask_) {
        LocalHomebrewService& service = services_->service();
        installed = localState_ ? localState_->installationSource == CaskInstallationSource::homebrew
                                : service.localStateResolver().isHomebrewInstalled(cask_->token);
        if (isAdoptPage_)
            lines = caskAdoptionLines(*cask_, service.actionPresentation(*cask_, localState_.value()).localState, true);
    }
    if (installed == isHomebrewInstalled_ && lines == adoptionLines_)
        return;
    isHomebrewInstalled_ = installed;
    adoptionLines_ = std::move(lines);
    Q_EMIT stateChanged();
}

void CaskItemModel::attach()
{
    if (!services_ || !cask_)
        return;
    services_->alerts()->attach(*cask_);
    attachedToken_ = cask_->token;
    attachedCenter_ = services_->alerts();
}

void CaskItemModel::detach()
{
    if (attachedToken_ && attachedCenter_)
        attachedCenter_->detach(*attachedToken_);
    attachedToken_.reset();
    attachedCenter_ = nullptr;
}

QVariantList CaskItemModel::menuItems() const
{
    QList<CaskRowMenuItem> items;
    if (services_ && cask_)
        items = caskRowMenuItems(
            CaskRowMenuConfiguration::from(services_->service().actionPresentation(*cask_, localState_.value())));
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
    if (services_ && cask_)
        services_->upgrade(cask_->token);
}

void CaskItemModel::requestUninstall()
{
    if (services_ && cask_)
        services_->alerts()->requestUninstallConfirmation(*cask_);
}

} // namespace tarnova

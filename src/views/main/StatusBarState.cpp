#include "StatusBarState.h"

#include "homebrew/CaskOperationStore.h"
#include "support/Localizable.h"

#include <QStringList>

namespace tarnova {

namespace {

const QString separator = QStringLiteral(" · ");

} // namespace

QString statusBarInfoLine(const std::optional<QString>& brewVersion, qint64 caskCount,
                          const std::optional<QString>& release)
{
    QStringList parts;
    if (brewVersion)
        parts.append(QStringLiteral("brew ") + *brewVersion);
    parts.append(QStringLiteral("tap homebrew/cask"));
    if (caskCount > 0)
        parts.append(localized(QStringLiteral("%lld casks"), {caskCount}));
    if (release)
        parts.append(*release);
    return parts.join(separator);
}

QString statusBarOperationText(const CaskOperationStatus& status)
{
    if (!status.byteProgress)
        return status.label;
    return status.label + separator + status.byteProgress->displayText();
}

StatusBarState::StatusBarState(CaskOperationStore* store, QObject* parent) : QObject(parent), store_(store)
{
    if (store_)
        connect(store_, &CaskOperationStore::currentStatusChanged, this, &StatusBarState::readOperation);
    readOperation();
}

void StatusBarState::setInfo(const std::optional<QString>& brewVersion, qint64 caskCount,
                             const std::optional<QString>& release)
{
    const QString line = statusBarInfoLine(brewVersion, caskCount, release);
    if (line == infoLine_)
        return;
    infoLine_ = line;
    Q_EMIT infoLineChanged();
}

void StatusBarState::readOperation()
{
    std::optional<CaskOperationStatus> status = store_ ? store_->currentStatus() : std::nullopt;
    if (status == operation_)
        return;
    operation_ = std::move(status);
    Q_EMIT operationChanged();
}

} // namespace tarnova

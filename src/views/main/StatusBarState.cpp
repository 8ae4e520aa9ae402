/*
 * Puts together the status bar's texts and holds the state behind them. The information line is
 * composed from values handed to setInfo, while the operation state is read afresh from the store
 * and the global turn whenever either signals a change. Both are announced only when they differ
 * from what is held. Store, turn and save notice sit in QPointers, so one that is destroyed
 * earlier reads as absent.
 */
#include "StatusBarState.h"

#include "homebrew/CaskOperationStore.h"
#include "support/Localizable.h"
#include "views/design/SettingsSaveNotice.h"

#include <QStringList>

namespace tarnova {

namespace {

const QString separator = QStringLiteral(" · ");

} // namespace

// With no version, a count of 0 and release "v2026.12.01", the line is "tap homebrew/cask ·
// v2026.12.01": joining only the known parts leaves no stray separator.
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

QString statusBarEarlierRunsText()
{
    return localized(QStringLiteral("Waiting for brew commands left running when Tarnova last quit…"));
}

StatusBarState::StatusBarState(CaskOperationStore* store, HomebrewGlobalTurn& turn, QObject* parent)
    : QObject(parent), store_(store), turn_(&turn)
{
    if (store_)
        connect(store_, &CaskOperationStore::currentStatusChanged, this, &StatusBarState::readOperation);
    connect(&turn, &HomebrewGlobalTurn::waitingForEarlierRunsChanged, this, &StatusBarState::readOperation);
    // The signals tell only of later changes, so an operation or wait already under way is picked
    // up here.
    readOperation();
}

QString StatusBarState::notice() const
{
    return saveNotice_ ? saveNotice_->text() : QString();
}

void StatusBarState::setSaveNotice(SettingsSaveNotice* notice)
{
    if (saveNotice_ == notice)
        return;
    // Without this, the replaced notice would go on triggering noticeChanged.
    if (saveNotice_)
        disconnect(saveNotice_, nullptr, this, nullptr);
    saveNotice_ = notice;
    if (notice)
        connect(notice, &SettingsSaveNotice::textChanged, this, &StatusBarState::noticeChanged);
    Q_EMIT noticeChanged();
}

QString StatusBarState::operationText() const
{
    // Whatever this copy has asked for waits behind those runs.
    if (waitingForEarlierRuns_)
        return statusBarEarlierRunsText();
    return operation_ ? statusBarOperationText(*operation_) : QString();
}

void StatusBarState::setInfo(const std::optional<QString>& brewVersion, qint64 caskCount,
                             const std::optional<QString>& release)
{
    // Comparing finished lines means a count going from 0 to -1 emits nothing, as neither shows.
    const QString line = statusBarInfoLine(brewVersion, caskCount, release);
    if (line == infoLine_)
        return;
    infoLine_ = line;
    Q_EMIT infoLineChanged();
}

void StatusBarState::readOperation()
{
    std::optional<CaskOperationStatus> status = store_ ? store_->currentStatus() : std::nullopt;
    const bool waiting = turn_ && turn_->isWaitingForEarlierRuns();
    // hasOperation and operationText depend on both values, so a change in either one emits.
    if (status == operation_ && waiting == waitingForEarlierRuns_)
        return;
    operation_ = std::move(status);
    waitingForEarlierRuns_ = waiting;
    Q_EMIT operationChanged();
}

} // namespace tarnova

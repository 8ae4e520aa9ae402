/*
 * Composes the status line for running cask operations. An update-all run takes precedence;
 * otherwise no operation gives no status, a single one is named, and several are summed up as a
 * total followed by counts per group. The group key made from each operation's phase and action
 * links the counting to the fixed order in which groups are listed.
 */
#include "ActivitySummary.h"

#include "CaskOperationStore.h"
#include "support/Localizable.h"

#include <QCollator>
#include <QHash>
#include <algorithm>

namespace tarnova {

namespace {

// The table's wording, or the key's own English form, with the numbers filled in.
QString countedText(const QString& key, const QList<LocalizedArgument>& arguments)
{
    // The lookup and the formatting can each come up empty, and either way the English key is
    // formatted instead; if that fails too, the raw key is returned.
    if (const auto wording = LocalizationTable::shared().entry(key, arguments))
        if (auto text = formatLocalized(*wording, arguments))
            return *text;
    return formatLocalized(key, arguments).value_or(key);
}

} // namespace

QString CaskOperationStore::statusGroupKey(const CaskOperationProgress& progress)
{
    switch (progress.phase) {
    case CaskOperationPhase::queued: return QStringLiteral("queued");
    case CaskOperationPhase::preparing: return QStringLiteral("preparing");
    case CaskOperationPhase::checkingDownload: return QStringLiteral("checking-download");
    case CaskOperationPhase::downloading: return QStringLiteral("downloading");
    case CaskOperationPhase::usingCachedDownload: return QStringLiteral("using-cache");
    case CaskOperationPhase::verifying: return QStringLiteral("verifying");
    case CaskOperationPhase::canceling: return QStringLiteral("canceling");
    // Work being performed is grouped by its action, so different actions are counted apart; in
    // the other phases the action makes no difference to the key.
    case CaskOperationPhase::performing: break;
    }
    return actionKey(progress.action);
}

const QStringList& CaskOperationStore::statusGroupOrder()
{
    // These strings have to match what statusGroupKey returns: a group whose key is absent from
    // this list is counted in the total but not named.
    static const QStringList order = {
        QStringLiteral("downloading"),  QStringLiteral("checking-download"), QStringLiteral("using-cache"),
        QStringLiteral("verifying"),    QStringLiteral("installing"),        QStringLiteral("updating"),
        QStringLiteral("updating-homebrew"), QStringLiteral("adopting"),     QStringLiteral("uninstalling"),
        QStringLiteral("repairing"),    QStringLiteral("preparing"),         QStringLiteral("canceling"),
        QStringLiteral("queued"),
    };
    return order;
}

void CaskOperationStore::statusOrder(QList<CaskOperationProgress>& progresses)
{
    // Names as a person reads them: case aside, digit runs by value. The "C"
    // locale's collator compares code units and ignores numeric mode, so it
    // stands in with English.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(progresses.begin(), progresses.end(), [&collator](const auto& x, const auto& y) {
        // Equal names fall through to the token, so two casks with the same name still get a fixed
        // order. With numeric mode "App 2" sorts before "App 10".
        if (x.displayName != y.displayName) {
            if (const int order = collator.compare(x.displayName, y.displayName); order != 0)
                return order < 0;
            // Different names that read the same keep a fixed order.
            return x.displayName < y.displayName;
        }
        return x.token < y.token;
    });
}

std::optional<CaskOperationStatus> CaskOperationStore::activityStatus(QList<CaskOperationProgress> running,
                                                                      const std::optional<CaskUpdateAllProgress>& updateAll)
{
    if (updateAll) {
        CaskOperationStatus status;
        status.label = countedText(LOCALIZABLE_TEXT("Updating %lld of %lld"),
                                   {qint64(updateAll->currentIndex), qint64(updateAll->totalCount)})
            + QStringLiteral(" · ") + updateAll->currentDisplayName;
        const auto current = std::find_if(running.cbegin(), running.cend(), [&](const CaskOperationProgress& progress) {
            return progress.token == updateAll->currentToken;
        });
        // The current cask may be absent from the running list; the label stands on its own then
        // and byte progress stays unset.
        if (current != running.cend())
            status.byteProgress = shownByteProgress(*current);
        return status;
    }

    statusOrder(running);
    if (running.isEmpty())
        return std::nullopt;

    if (running.size() == 1) {
        const CaskOperationProgress& progress = running.first();
        CaskOperationStatus status;
        status.byteProgress = shownByteProgress(progress);
        status.label = label(progress.phase, progress.action) + QLatin1Char(' ') + progress.displayName;
        if (!status.byteProgress)
            status.label += QChar(0x2026);
        return status;
    }

    struct Group {
        QString label;
        qint64 count = 0;
    };
    QHash<QString, Group> groups;
    for (const CaskOperationProgress& progress : running) {
        const QString key = statusGroupKey(progress);
        auto group = groups.find(key);
        // The first member in sorted order supplies the group's label, lowered because it follows
        // a number mid-line. The count starts at 0 since the increment below also covers this
        // member.
        if (group == groups.end())
            group = groups.insert(key, Group{label(progress.phase, progress.action).toLower(), 0});
        ++group->count;
    }

    CaskOperationStatus status;
    status.label = countedText(LOCALIZABLE_TEXT("%lld operations in progress"), {qint64(running.size())});
    // A QHash has no dependable iteration order, so the fixed list drives the output. With two
    // operations downloading and one queued, the total of 3 is followed by the downloading group
    // with 2 and the queued group with 1.
    for (const QString& key : statusGroupOrder()) {
        const auto group = groups.constFind(key);
        if (group != groups.cend() && group->count > 0)
            status.label += QStringLiteral(" · ") + QString::number(group->count) + QLatin1Char(' ') + group->label;
    }
    return status;
}

} // namespace tarnova

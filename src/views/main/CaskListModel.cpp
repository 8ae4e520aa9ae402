#include "CaskListModel.h"

#include "HeroCardText.h"

#include <algorithm>

namespace tarnova {

QVariantMap caskEntryMap(const CaskEntry& entry)
{
    const Cask& cask = entry.cask;
    const std::optional<QString> downloads
        = entry.downloads.isEmpty() ? std::nullopt : std::optional<QString>(entry.downloads);
    const std::optional<QString> categoryName
        = entry.categoryId.isEmpty() ? std::nullopt : std::optional<QString>(entry.categoryName);
    QVariantMap map{
        {QStringLiteral("cask"), QVariant::fromValue(cask)},
        {QStringLiteral("token"), cask.token},
        {QStringLiteral("title"), cask.displayName()},
        {QStringLiteral("desc"), cask.desc.value_or(QString())},
        {QStringLiteral("hasDescription"), cask.desc.has_value()},
        {QStringLiteral("downloads"), entry.downloads},
        {QStringLiteral("categoryId"), entry.categoryId},
        {QStringLiteral("categoryName"), entry.categoryName},
        {QStringLiteral("subcategoryNames"), entry.subcategoryNames},
        {QStringLiteral("metaLine"), heroCardMetaLine(downloads, cask.normalizedVersion(), categoryName)},
    };
    if (entry.localState)
        map.insert(QStringLiteral("localState"), QVariant::fromValue(*entry.localState));
    return map;
}

CaskListModel::CaskListModel(EntryProvider provider, QObject* parent)
    : CaskEntryList(parent), provider_(std::move(provider))
{
}

int CaskListModel::rowsFor(qsizetype casks) const
{
    return static_cast<int>((casks + columns_ - 1) / columns_);
}

int CaskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowsFor(casks_.size());
}

QVariant CaskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const qsizetype first = qsizetype(index.row()) * columns_;
    switch (role) {
    case FirstIndexRole: return static_cast<int>(first);
    case CardCountRole: return static_cast<int>(std::min<qsizetype>(columns_, casks_.size() - first));
    }
    return {};
}

const CaskEntry& CaskListModel::cachedEntry(qsizetype index) const
{
    std::optional<CaskEntry>& entry = entries_[index];
    if (!entry)
        entry = provider_ ? provider_(casks_.at(index)) : CaskEntry{casks_.at(index)};
    return *entry;
}

QHash<int, QByteArray> CaskListModel::roleNames() const
{
    return {{FirstIndexRole, "firstIndex"}, {CardCountRole, "cardCount"}};
}

void CaskListModel::rowsChanged(int first, int last)
{
    if (last < first)
        return;
    Q_EMIT dataChanged(index(first), index(last));
    Q_EMIT entriesChanged(first * columns_, std::min<int>((last + 1) * columns_, int(casks_.size())) - 1);
}

void CaskListModel::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == columns_)
        return;
    beginResetModel();
    columns_ = columns;
    entries_ = QList<std::optional<CaskEntry>>(casks_.size());
    endResetModel();
    Q_EMIT entriesChanged(0, int(casks_.size()) - 1);
    Q_EMIT columnsChanged();
}

void CaskListModel::setCasks(const QList<Cask>& casks)
{
    if (casks == casks_)
        return;
    const qsizetype held = casks_.size();
    const int oldRows = rowsFor(held);
    const int newRows = rowsFor(casks.size());
    // More casks revealed at the end: the entries of the casks held stay.
    // Any other change makes every entry anew, and the rows held show the
    // new casks in place, so that a list view keeps its row views (and
    // their cards) instead of building them anew.
    const bool grows = casks.size() > held
        && std::equal(casks_.cbegin(), casks_.cend(), casks.cbegin(),
                      [](const Cask& a, const Cask& b) { return a.token == b.token; });
    QList<std::optional<CaskEntry>> entries(casks.size());
    QList<int> changedRows;
    if (grows) {
        for (qsizetype i = 0; i < held; ++i) {
            if (casks_.at(i) == casks.at(i)) {
                entries[i] = std::move(entries_[i]);
                continue;
            }
            const int row = static_cast<int>(i / columns_);
            if (changedRows.isEmpty() || changedRows.last() != row)
                changedRows.append(row);
        }
    }

    if (newRows < oldRows)
        beginRemoveRows({}, newRows, oldRows - 1);
    else if (newRows > oldRows)
        beginInsertRows({}, oldRows, newRows - 1);
    casks_ = casks;
    entries_ = std::move(entries);
    if (newRows < oldRows)
        endRemoveRows();
    else if (newRows > oldRows)
        endInsertRows();

    // Every index whose cask may differ is told, also those of rows just
    // inserted: a row view taken back from the reuse pool for the same
    // place sees no new property, and its cards would keep the casks they
    // showed before the list shrank.
    if (grows) {
        for (const int row : std::as_const(changedRows))
            rowsChanged(row, row);
        // A last row that was not full holds more cards now.
        if (held % columns_ != 0 && (changedRows.isEmpty() || changedRows.last() != oldRows - 1))
            Q_EMIT dataChanged(index(oldRows - 1), index(oldRows - 1));
        Q_EMIT entriesChanged(int(held), int(casks_.size()) - 1);
    } else {
        const int keptRows = std::min(oldRows, newRows);
        if (keptRows > 0)
            Q_EMIT dataChanged(index(0), index(keptRows - 1));
        if (!casks_.isEmpty())
            Q_EMIT entriesChanged(0, int(casks_.size()) - 1);
    }
    if (casks_.size() != held)
        Q_EMIT caskCountChanged();
}

void CaskListModel::refresh()
{
    // Only the rows whose entries moved are read again, so the other cards stay as they are.
    QList<int> changedRows;
    for (qsizetype i = 0; i < casks_.size(); ++i) {
        std::optional<CaskEntry>& held = entries_[i];
        // An entry no row has read yet is made when one does.
        if (!held)
            continue;
        CaskEntry fresh = provider_ ? provider_(casks_.at(i)) : CaskEntry{casks_.at(i)};
        if (fresh == *held)
            continue;
        held = std::move(fresh);
        const int row = static_cast<int>(i / columns_);
        if (changedRows.isEmpty() || changedRows.last() != row)
            changedRows.append(row);
    }
    for (const int row : std::as_const(changedRows))
        rowsChanged(row, row);
}

const CaskEntry* CaskListModel::caskEntry(int index) const
{
    if (index < 0 || index >= casks_.size())
        return nullptr;
    return &cachedEntry(index);
}

QVariantMap CaskListModel::entry(int index) const
{
    const CaskEntry* held = caskEntry(index);
    return held ? caskEntryMap(*held) : QVariantMap();
}

} // namespace tarnova

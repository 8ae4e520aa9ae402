#include "CaskListModel.h"

#include <algorithm>

namespace tarnova {

CaskListModel::CaskListModel(EntryProvider provider, QObject* parent)
    : QAbstractListModel(parent), provider_(std::move(provider))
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
    case CasksRole: {
        QVariantList row;
        const qsizetype end = std::min(casks_.size(), first + columns_);
        for (qsizetype i = first; i < end; ++i)
            row.append(cachedEntry(i));
        return row;
    }
    case FirstIndexRole: return static_cast<int>(first);
    }
    return {};
}

const QVariantMap& CaskListModel::cachedEntry(qsizetype index) const
{
    std::optional<QVariantMap>& entry = entries_[index];
    if (!entry)
        entry = provider_ ? provider_(casks_.at(index)) : QVariantMap();
    return *entry;
}

QHash<int, QByteArray> CaskListModel::roleNames() const
{
    return {{CasksRole, "casks"}, {FirstIndexRole, "firstIndex"}};
}

void CaskListModel::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == columns_)
        return;
    beginResetModel();
    columns_ = columns;
    entries_ = QList<std::optional<QVariantMap>>(casks_.size());
    endResetModel();
    Q_EMIT columnsChanged();
}

void CaskListModel::setCasks(const QList<Cask>& casks)
{
    if (casks == casks_)
        return;
    const qsizetype held = casks_.size();
    const bool sameStart = casks.size() >= held
        && std::equal(casks_.cbegin(), casks_.cend(), casks.cbegin(),
                      [](const Cask& a, const Cask& b) { return a.token == b.token; });
    if (!sameStart) {
        // Other casks: the rows held show them in place, and only the
        // difference in length comes or goes, so that a list view keeps
        // its row views (and their cards) instead of building them anew.
        const int oldRows = rowsFor(held);
        const int newRows = rowsFor(casks.size());
        if (newRows < oldRows)
            beginRemoveRows({}, newRows, oldRows - 1);
        else if (newRows > oldRows)
            beginInsertRows({}, oldRows, newRows - 1);
        casks_ = casks;
        entries_ = QList<std::optional<QVariantMap>>(casks_.size());
        if (newRows < oldRows)
            endRemoveRows();
        else if (newRows > oldRows)
            endInsertRows();
        if (const int kept = std::min(oldRows, newRows); kept > 0)
            Q_EMIT dataChanged(index(0), index(kept - 1));
    } else if (casks.size() > held) {
        const int oldRows = rowsFor(held);
        const int newRows = rowsFor(casks.size());
        const bool lastRowGrows = held % columns_ != 0;
        if (newRows > oldRows)
            beginInsertRows({}, oldRows, newRows - 1);
        casks_ = casks;
        entries_.resize(casks_.size());
        if (newRows > oldRows)
            endInsertRows();
        if (lastRowGrows)
            Q_EMIT dataChanged(index(oldRows - 1), index(oldRows - 1));
    } else {
        // The same casks with records that changed.
        casks_ = casks;
        entries_ = QList<std::optional<QVariantMap>>(casks_.size());
        if (const int rows = rowCount(); rows > 0)
            Q_EMIT dataChanged(index(0), index(rows - 1));
        return;
    }
    if (casks_.size() != held)
        Q_EMIT caskCountChanged();
}

void CaskListModel::refresh()
{
    // Only the rows whose entries moved are read again, so the other cards stay as they are.
    QList<int> changedRows;
    for (qsizetype i = 0; i < casks_.size(); ++i) {
        std::optional<QVariantMap>& held = entries_[i];
        // An entry no row has read yet is made when one does.
        if (!held)
            continue;
        QVariantMap fresh = provider_ ? provider_(casks_.at(i)) : QVariantMap();
        if (fresh == *held)
            continue;
        held = std::move(fresh);
        const int row = static_cast<int>(i / columns_);
        if (changedRows.isEmpty() || changedRows.last() != row)
            changedRows.append(row);
    }
    for (const int row : std::as_const(changedRows))
        Q_EMIT dataChanged(index(row), index(row));
}

QVariantMap CaskListModel::entry(int index) const
{
    if (index < 0 || index >= casks_.size())
        return {};
    return cachedEntry(index);
}

} // namespace tarnova

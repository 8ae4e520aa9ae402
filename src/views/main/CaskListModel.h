#pragma once

#include "catalog/Cask.h"
#include "views/cask/CaskEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tarnova {

// The entry as QML reads it: token, title, desc, hasDescription, downloads,
// categoryId, categoryName, subcategoryNames, metaLine, and the cask and
// local state as values.
QVariantMap caskEntryMap(const CaskEntry& entry);

// A list of casks for a lazy list view, laid out in rows of `columns`
// casks: the cards of one grid row, or one row of the list when `columns` is
// 1. A row tells where its casks start and how many it holds; its cards'
// presenters read each cask's entry, which the provider makes when first
// read, so the projections it reads are asked only for casks on screen. A
// list that grows at its end (more casks revealed) keeps its rows and gains
// new ones, so the view keeps its place.
class CaskListModel : public CaskEntryList {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the main window")
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(int caskCount READ caskCount NOTIFY caskCountChanged)
public:
    using EntryProvider = std::function<CaskEntry(const Cask&)>;

    // Where a row's casks start, and how many it holds.
    enum Role { FirstIndexRole = Qt::UserRole + 1, CardCountRole };

    explicit CaskListModel(EntryProvider provider, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int columns() const { return columns_; }
    void setColumns(int columns);
    int caskCount() const { return static_cast<int>(casks_.size()); }
    const QList<Cask>& casks() const { return casks_; }
    void setCasks(const QList<Cask>& casks);
    // What the entries show may have moved (counts, local states): the rows
    // whose entries did are read again.
    void refresh();

    const CaskEntry* caskEntry(int index) const override;
    // The entry of the cask at `index` as a map; empty outside the list.
    Q_INVOKABLE QVariantMap entry(int index) const;

Q_SIGNALS:
    void columnsChanged();
    void caskCountChanged();

private:
    int rowsFor(qsizetype casks) const;
    const CaskEntry& cachedEntry(qsizetype index) const;
    // Rows from `first` to `last` show other entries.
    void rowsChanged(int first, int last);

    EntryProvider provider_;
    QList<Cask> casks_;
    // The entries rows were read with, made on first read.
    mutable QList<std::optional<CaskEntry>> entries_;
    int columns_ = 1;
};

} // namespace tarnova

#pragma once

#include "catalog/Cask.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tarnova {

// A list of casks for a lazy list view, laid out in rows of `columns`
// casks: the cards of one grid row, or one row of the list when `columns` is
// 1. Each cask is shown through the entry the provider makes of it when the
// row is read, so the projections it reads are asked only for rows on
// screen. A list that grows at its end (more casks revealed) keeps its rows
// and gains new ones, so the view keeps its place.
class CaskListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the main window")
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(int caskCount READ caskCount NOTIFY caskCountChanged)
public:
    using EntryProvider = std::function<QVariantMap(const Cask&)>;

    enum Role { CasksRole = Qt::UserRole + 1, FirstIndexRole };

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

    // The entry of the cask at `index`; empty outside the list.
    Q_INVOKABLE QVariantMap entry(int index) const;

Q_SIGNALS:
    void columnsChanged();
    void caskCountChanged();

private:
    int rowsFor(qsizetype casks) const;
    const QVariantMap& cachedEntry(qsizetype index) const;

    EntryProvider provider_;
    QList<Cask> casks_;
    // The entries rows were read with, made on first read.
    mutable QList<std::optional<QVariantMap>> entries_;
    int columns_ = 1;
};

} // namespace tarnova

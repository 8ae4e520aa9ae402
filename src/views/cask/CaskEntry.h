#pragma once

#include "catalog/Cask.h"
#include "installed/CaskLocalState.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {

// One cask as a list shows it: the record, its local state when the list
// resolved it, and what the catalogue says about it.
struct CaskEntry {
    Cask cask;
    std::optional<CaskLocalState> localState;
    // The formatted install count; empty when unknown.
    QString downloads;
    // The category as the catalogue resolved it; an empty id for none.
    QString categoryId;
    QString categoryName;
    QStringList subcategoryNames;

    bool operator==(const CaskEntry&) const = default;
};

// A list of casks whose entries a card's presenter reads by index, so that
// no cask crosses into QML as a value.
class CaskEntryList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by a list of casks")
public:
    using QAbstractListModel::QAbstractListModel;

    // The entry of the cask at `index` (counted in casks, not rows); none outside the list.
    virtual const CaskEntry* caskEntry(int index) const = 0;

Q_SIGNALS:
    // The entries from `first` to `last` may read otherwise now.
    void entriesChanged(int first, int last);
};

} // namespace tarnova

#pragma once

#include "CatalogColumn.h"
#include "InstallCounts.h"

#include "catalog/Cask.h"
#include "catalog/RecentlyAddedService.h"

#include <vector>

namespace tarnova::detail {

// The projections order pointers into lists they hold, and copy casks once,
// into their results.
using CaskPointers = std::vector<const Cask*>;

CaskPointers pointersTo(const QList<Cask>& casks);
QList<Cask> materialize(const CaskPointers& pointers);

// Stable: most installed first, a token without a count counting 0. The
// column, when one is given and built, answers in place of the counts.
void sortByDownloads(CaskPointers& casks, const InstallCounts& counts,
                     const CatalogColumn<qint64>* column = nullptr);
// Stable: by added-date text in code-point order, "9999" for a cask without
// one. The column, when given and built, answers in place of the dates.
void sortByAddedDate(CaskPointers& casks, const AddedDates& addedDates, bool newestFirst,
                     const CatalogColumn<QString>* column = nullptr);
// The Recently Added page's casks in catalogue order: the recent tokens,
// and, when `undatedAreRecent`, every cask the dates table does not know.
CaskPointers recentlyAddedCasks(const QList<Cask>& casks, const QSet<QString>& recentTokens,
                                const AddedDates& addedDates, bool undatedAreRecent);

} // namespace tarnova::detail

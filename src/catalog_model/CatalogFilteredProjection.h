#pragma once

#include "CatalogColumn.h"
#include "CatalogLibrarySnapshot.h"
#include "InstallCounts.h"

#include "catalog/Cask.h"
#include "catalog/CaskAnalytics.h"
#include "catalog/RecentlyAddedService.h"
#include "installed/LocalCaskInstallation.h"
#include "support/CatalogVocabulary.h"
#include "support/SidebarSelection.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

struct UCollator;

namespace tarnova {

// Everything that shapes the list of the current page.
struct FilteredCatalogCacheKey {
    CatalogLibraryCacheKey library;
    qint64 recentlyAddedRevision = 0;
    AnalyticsPeriod analyticsPeriod = AnalyticsPeriod::days365;
    RecentlyAddedWindow recentlyAddedWindow = RecentlyAddedWindow::days30;
    SidebarSelection selectedSidebar;
    // The applied (debounced) search text.
    QString searchText;
    SortOption sortOption = SortOption::mostPopular;

    bool operator==(const FilteredCatalogCacheKey&) const = default;
};

// Token to "display name\ntoken\ndescription", lowercased.
using CatalogSearchKeys = CatalogColumn<QString>;
// Token to the position of the first cask of an equal display name in name order.
using CatalogNameRanks = CatalogColumn<qsizetype>;
// The install counts by catalogue position; 0 for a token without one.
using InstallCountColumn = CatalogColumn<qint64>;
// The added-date texts by catalogue position; "9999" for a token without one.
using AddedDateColumn = CatalogColumn<QString>;
// The Homebrew installation times (milliseconds since the epoch) by catalogue position.
using InstalledDateColumn = CatalogColumn<qint64>;
// Token to the time Homebrew installed it.
using InstalledDates = QHash<QString, QDateTime>;

// A page's list as references into the catalogue and library lists it was
// computed from, which it keeps alive: a page of thousands is counted and
// its first casks read without copying every cask. Cheap to copy.
class FilteredCasks {
public:
    FilteredCasks() = default;
    FilteredCasks(QList<Cask> catalogue, CatalogLibrarySnapshot library, std::vector<const Cask*> casks);

    qsizetype size() const { return data_ ? qsizetype(data_->casks.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const Cask& at(qsizetype index) const { return *data_->casks[size_t(index)]; }
    // Copies of the first `count` casks, or of all of them.
    QList<Cask> first(qsizetype count) const;
    QList<Cask> toList() const { return first(size()); }

private:
    struct Data {
        // The owners of the casks referred to; never changed, so never detached.
        QList<Cask> catalogue;
        CatalogLibrarySnapshot library;
        std::vector<const Cask*> casks;
    };
    std::shared_ptr<const Data> data_;
};

// The inputs of one computation of a page's list.
struct CatalogFilteredProjectionInput {
    // The whole catalogue, in stored order.
    QList<Cask> casks;
    CatalogLibrarySnapshot library;
    SidebarSelection selectedSidebar;
    QString searchText;
    SortOption sortOption = SortOption::mostPopular;
    // The counts the page ranks by.
    InstallCounts downloadCounts;
    QSet<QString> recentTokens;
    AddedDates addedDates;
    // Recently Added also lists the casks addedDates does not know (undatedCasksAreRecent).
    bool undatedAreRecent = false;
    InstalledDates installedDates;
    // Empty unless a search is applied.
    CatalogSearchKeys searchKeys;
    // Empty unless a name order or the installed order sorts.
    CatalogNameRanks nameRanks;
    // When built for `casks`, read in place of downloadCounts, addedDates and
    // installedDates by the sorts: the same values, found without hashing each token.
    InstallCountColumn downloadCountColumn;
    AddedDateColumn addedDateColumn;
    InstalledDateColumn installedDateColumn;

    // The page's casks before search and sort.
    QList<Cask> pageCasks() const;
    // The page's casks narrowed by the search, then sorted.
    FilteredCasks filtered() const;
    QList<Cask> filteredCasks() const { return filtered().toList(); }
};

// Compares display names case-insensitively, accents apart, under a locale
// (the user's by default). The C locale is no language, so names are
// compared by the Unicode root collation rather than by code points.
class CatalogNameCollator {
public:
    explicit CatalogNameCollator(const QLocale& locale = QLocale());
    ~CatalogNameCollator();
    CatalogNameCollator(const CatalogNameCollator&) = delete;
    CatalogNameCollator& operator=(const CatalogNameCollator&) = delete;

    int compare(const QString& a, const QString& b) const;
    // Byte strings that compare as their names do.
    QByteArray sortKey(const QString& name) const;

private:
    UCollator* collator_ = nullptr;
};

// Whether a cask the added-dates table does not know counts as recently
// added: only when the table covers the catalogue, dating at least nine in
// ten of its casks, and was generated within the window
// (RecentlyAddedService::generatedWithin). Then a cask it lacks joined the
// catalogue after it, so within the window; a table that dates a sliver of
// the catalogue, or one older than the window, tells nothing of the casks
// it lacks.
bool undatedCasksAreRecent(const QList<Cask>& casks, const AddedDates& addedDates, bool generatedWithinWindow);

// The Homebrew installation dates by token; casks without one are left out.
InstalledDates installedDatesByToken(const QHash<QString, LocalCaskInstallation>& installedCasks);

// One cask's search key.
QString catalogSearchKey(const Cask& cask);
// Search keys of the catalogue; a repeated token keeps its first key.
CatalogSearchKeys makeCatalogSearchKeys(const QList<Cask>& casks);
// Competition ranks by display name ("Alpha", "alpha", "Beta" give 0, 0, 2).
CatalogNameRanks makeCatalogNameRanks(const QList<Cask>& casks);
InstallCountColumn makeInstallCountColumn(const QList<Cask>& casks, const InstallCounts& counts);
AddedDateColumn makeAddedDateColumn(const QList<Cask>& casks, const AddedDates& addedDates);
InstalledDateColumn makeInstalledDateColumn(const QList<Cask>& casks, const InstalledDates& installedDates);

// The casks whose key holds the lowercased query as one run; keys missing
// from searchKeys are built on the spot. An empty query keeps every cask.
QList<Cask> filterCasksBySearch(const QString& query, const QList<Cask>& casks, const CatalogSearchKeys& searchKeys);
// A stable sort of a copy by the option's order (ties keep their order).
QList<Cask> sortCatalogCasks(SortOption option, const QList<Cask>& casks, const CatalogFilteredProjectionInput& input);
// Most installed first; a token without a count counts 0.
void sortCasksByDownloads(QList<Cask>& casks, const InstallCounts& counts);
// Latest added date first; a cask without one ("9999") before every dated cask.
void sortCasksNewestFirst(QList<Cask>& casks, const AddedDates& addedDates);

} // namespace tarnova

#pragma once

#include "catalog/CategoryService.h"
#include "support/CatalogVocabulary.h"
#include "support/SidebarSelection.h"

#include <QList>
#include <QString>
#include <optional>

namespace tarnova {

// The detail column's width until the column reports its own.
inline constexpr double initialDetailWidth = 1126;
// Cards of the catalogue grid: as many columns as fit at 250 or wider, each
// at most 280, 14 apart.
inline constexpr double cardMinimumWidth = 250;
inline constexpr double cardMaximumWidth = 280;
inline constexpr double cardSpacing = 14;

// The page an identifier names ("discover.Browse", "category.ai"), as
// SidebarSelection::id writes it; nothing for any other text.
std::optional<SidebarSelection> sidebarSelectionFromId(QStringView id);

// The maintenance and shelf-setup pages, which have no catalogue.
bool isUtilityPage(const SidebarSelection& page);
// Discover › Browse with no search applied: the house pick and the browse sections.
bool isBrowseLanding(const SidebarSelection& page, const QString& appliedSearchText);
// The top bar's title. The discover and library titles are fixed words;
// a category is named by its localised name, or its identifier when unknown.
QString pageTitle(const SidebarSelection& page, const CategoryDefinitions& definitions);
// The sorts the top bar offers on a page, in menu order.
QList<SortOption> sortOptions(const SidebarSelection& page);
// Never on Featured; elsewhere unless the browse landing page shows.
bool showsSort(const SidebarSelection& page, bool browseLanding);

// What a list page says when it has no cask to show: a headline that there
// is nothing, and why, in the page's own words.
struct EmptyPageText {
    QString headline;
    QString reason;
    bool operator==(const EmptyPageText&) const = default;
};
// Nothing while the page shows casks, and on the browse landing and the
// utility pages, which are no lists. A search with no match speaks of the
// search, whatever the page.
std::optional<EmptyPageText> emptyPageText(const SidebarSelection& page, const QString& appliedSearchText,
                                           qsizetype listedCount, RecentlyAddedWindow window,
                                           const CategoryDefinitions& definitions);

// What the detail column shows under its bars, the first rule that holds.
enum class DetailContent { maintenance, shelfSetup, loading, error, catalog };
DetailContent detailContent(const SidebarSelection& page, bool isLoading, bool hasErrorMessage);

// The width the catalogue column (top bar, results header, grid and rows)
// takes in a detail column of this width.
double catalogContentWidth(double detailWidth);

// How the top bar is framed in the detail column.
struct TopBarFrame {
    double maximumWidth = 0;
    double horizontalPadding = 0;
    bool operator==(const TopBarFrame&) const = default;
};
// A utility page's bar is as wide as a full grid and padded 24; the others
// follow the grid and are padded 20.
TopBarFrame topBarFrame(bool utilityPage, double detailWidth);

// The columns of the card grid in a column this wide.
struct CardGridColumns {
    int count = 1;
    double width = 0;
    bool operator==(const CardGridColumns&) const = default;
};
CardGridColumns cardGridColumns(double contentWidth);

} // namespace tarnova

/*
 * Works out, from a page and a few plain facts such as the applied search, the number of listed
 * items or the column width, what the main window shows for it. The functions keep no state of
 * their own, so the caller passes in everything that counts. Where one or two pages are special
 * they compare the page with a freshly made SidebarSelection; where each kind of page has its own
 * answer they visit the variant inside it. The empty text relies on the utility and landing tests,
 * and the top bar's frame on the catalogue width.
 */
#include "MainWindowRules.h"

#include "catalog_model/CatalogProjectionCache.h"
#include "support/Localizable.h"
#include "views/design/DesignTokens.h"

#include <QtMath>
#include <algorithm>

namespace tarnova {

// Splits at the first dot only, so "category.a.b" yields the identifier "a.b". The three known
// prefixes are tried first; the two utility pages are then matched by their whole id.
std::optional<SidebarSelection> sidebarSelectionFromId(QStringView id)
{
    const qsizetype dot = id.indexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QStringView kind = id.first(dot);
    const QStringView value = id.sliced(dot + 1);
    if (kind == u"discover") {
        // A known prefix with an unknown value falls through to the final empty result; the later
        // branches are not tried.
        if (const std::optional<DiscoverItem> item = discoverItemFromRaw(value))
            return SidebarSelection::discover(*item);
    } else if (kind == u"library") {
        if (const std::optional<LibraryItem> item = libraryItemFromRaw(value))
            return SidebarSelection::library(*item);
    } else if (kind == u"category") {
        // "category." with nothing after the dot names no page. Any other identifier is accepted
        // here without a look at the known categories.
        if (!value.isEmpty())
            return SidebarSelection::category(value.toString());
    } else if (id == SidebarSelection::shelfSetup().id()) {
        return SidebarSelection::shelfSetup();
    } else if (id == SidebarSelection::maintenance().id()) {
        return SidebarSelection::maintenance();
    }
    return std::nullopt;
}

bool isUtilityPage(const SidebarSelection& page)
{
    return page == SidebarSelection::shelfSetup() || page == SidebarSelection::maintenance();
}

// Once a search is applied, Browse stops being the landing and is treated as a list: it can show
// the sort menu and an empty text.
bool isBrowseLanding(const SidebarSelection& page, const QString& appliedSearchText)
{
    return page == SidebarSelection::discover(DiscoverItem::browse) && appliedSearchText.isEmpty();
}

QString pageTitle(const SidebarSelection& page, const CategoryDefinitions& definitions)
{
    // One overload for each alternative of the variant: std::visit does not compile if one is
    // missing, so a new kind of page must be given a title here.
    struct Visitor {
        const CategoryDefinitions& definitions;

        QString operator()(const SidebarSelection::Discover& discover) const
        {
            switch (discover.item) {
            case DiscoverItem::browse: return QStringLiteral("Browse");
            case DiscoverItem::featured: return QStringLiteral("Featured");
            case DiscoverItem::topCharts: return QStringLiteral("Top Charts");
            case DiscoverItem::recentlyAdded: return QStringLiteral("Recently Added");
            }
            return {};
        }
        QString operator()(const SidebarSelection::Library& library) const
        {
            switch (library.item) {
            case LibraryItem::installed: return QStringLiteral("Installed");
            case LibraryItem::updates: return QStringLiteral("Updates");
            case LibraryItem::adopt: return QStringLiteral("Adopt Apps");
            }
            return {};
        }
        QString operator()(const SidebarSelection::Category& category) const
        {
            return categoryDisplayName(category.identifier, definitions);
        }
        QString operator()(const SidebarSelection::ShelfSetup&) const { return localized(QStringLiteral("sidebar.shelfSetup")); }
        QString operator()(const SidebarSelection::Maintenance&) const { return localized(QStringLiteral("sidebar.health")); }
    };
    return std::visit(Visitor{definitions}, page.value());
}

// Utility pages and Featured also get the three common sorts; whether the menu appears is left to
// showsSort.
QList<SortOption> sortOptions(const SidebarSelection& page)
{
    if (page == SidebarSelection::library(LibraryItem::installed))
        return {std::begin(installedPageSortOptions), std::end(installedPageSortOptions)};
    if (page == SidebarSelection::discover(DiscoverItem::recentlyAdded))
        return {SortOption::mostPopular, SortOption::nameAZ, SortOption::nameZA, SortOption::oldest, SortOption::newest};
    return {SortOption::mostPopular, SortOption::nameAZ, SortOption::nameZA};
}

bool showsSort(const SidebarSelection& page, bool browseLanding)
{
    return page != SidebarSelection::discover(DiscoverItem::featured) && !browseLanding;
}

std::optional<EmptyPageText> emptyPageText(const SidebarSelection& page, const QString& appliedSearchText,
                                           qsizetype listedCount, RecentlyAddedWindow window,
                                           const CategoryDefinitions& definitions)
{
    // The landing must leave here, before the search test and the visit, or Browse with nothing
    // listed would claim an empty catalogue.
    if (listedCount > 0 || isUtilityPage(page) || isBrowseLanding(page, appliedSearchText))
        return std::nullopt;
    // Tested before the kind of page, so a search for "xyz" without a match on Installed speaks of
    // "xyz" and not of having nothing installed.
    if (!appliedSearchText.isEmpty())
        return EmptyPageText{localized(QStringLiteral("emptyPage.search.headline")),
                    localized(QStringLiteral("emptyPage.search.reason"), {appliedSearchText})};
    struct Visitor {
        RecentlyAddedWindow window;
        const CategoryDefinitions& definitions;

        EmptyPageText operator()(const SidebarSelection::Discover& discover) const
        {
            switch (discover.item) {
            case DiscoverItem::featured:
                return {localized(QStringLiteral("emptyPage.featured.headline")),
                    localized(QStringLiteral("emptyPage.featured.reason"))};
            case DiscoverItem::recentlyAdded:
                return {localized(QStringLiteral("emptyPage.recentlyAdded.headline")),
                    localized(QStringLiteral("emptyPage.recentlyAdded.reason"), {rawValue(window)})};
            // Only topCharts gets this far: Browse has already left, as the landing without a
            // search or with the search text when there is one.
            case DiscoverItem::browse:
            case DiscoverItem::topCharts:
                break;
            }
            return {localized(QStringLiteral("emptyPage.catalog.headline")),
                    localized(QStringLiteral("emptyPage.catalog.reason"))};
        }
        EmptyPageText operator()(const SidebarSelection::Library& library) const
        {
            switch (library.item) {
            case LibraryItem::installed:
                return {localized(QStringLiteral("emptyPage.installed.headline")),
                    localized(QStringLiteral("emptyPage.installed.reason"))};
            case LibraryItem::updates:
                return {localized(QStringLiteral("emptyPage.updates.headline")),
                    localized(QStringLiteral("emptyPage.updates.reason"))};
            case LibraryItem::adopt:
                break;
            }
            return {localized(QStringLiteral("emptyPage.adopt.headline")),
                    localized(QStringLiteral("emptyPage.adopt.reason"))};
        }
        EmptyPageText operator()(const SidebarSelection::Category& category) const
        {
            return {localized(QStringLiteral("emptyPage.category.headline")),
                    localized(QStringLiteral("emptyPage.category.reason"),
                                  {categoryDisplayName(category.identifier, definitions)})};
        }
        // These two overloads only complete the visitor; utility pages returned before the visit.
        EmptyPageText operator()(const SidebarSelection::ShelfSetup&) const { return {}; }
        EmptyPageText operator()(const SidebarSelection::Maintenance&) const { return {}; }
    };
    return std::visit(Visitor{window, definitions}, page.value());
}

// The utility pages come first, so they stay usable while the catalogue loads or after it failed.
// Loading goes before the error, so a message still held during a new load does not cover it.
DetailContent detailContent(const SidebarSelection& page, bool isLoading, bool hasErrorMessage)
{
    if (page == SidebarSelection::maintenance())
        return DetailContent::maintenance;
    if (page == SidebarSelection::shelfSetup())
        return DetailContent::shelfSetup;
    if (isLoading)
        return DetailContent::loading;
    if (hasErrorMessage)
        return DetailContent::error;
    return DetailContent::catalog;
}

double catalogContentWidth(double detailWidth)
{
    // With the initial detail width this asks for the grid width of 1126 - 40 = 1086.
    return catalogGridWidth(detailWidth - 40);
}

TopBarFrame topBarFrame(bool utilityPage, double detailWidth)
{
    // The detail width plays no part here; 1086 is a fixed maximum, equal to initialDetailWidth
    // less 40.
    if (utilityPage)
        return {1086, 24};
    return {catalogContentWidth(detailWidth), 20};
}

// n columns need n * 250 + (n - 1) * 14, which fits when n is at most (width + 14) / 264. For 1086
// that is 1100 / 264 = 4.17, so 4 columns.
CardGridColumns cardGridColumns(double contentWidth)
{
    // A column narrower than its margins would give a negative width; it counts as 0 and still
    // yields one column, of width 0.
    const double width = std::max(0.0, contentWidth);
    // A hair of slack, so that a width meant to hold n columns exactly is not rounded to n − 1.
    const int count = std::max(1, qFloor((width + cardSpacing + 1e-6) / (cardMinimumWidth + cardSpacing)));
    // The gaps are taken off before sharing: (1086 - 3 * 14) / 4 = 261 each. At 1000 three columns
    // would get 324, so they stop at 280 and leave room over. Below 250 the single column shrinks
    // to the width there is.
    return {count, std::min(cardMaximumWidth, (width - (count - 1) * cardSpacing) / count)};
}

} // namespace tarnova

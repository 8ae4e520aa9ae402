/*
 * Turns sidebar pages into text and back, and gives a selection its id and hash. The raw strings
 * from rawValue are the common base: the lookups from text compare against them, title localises
 * them, and both id and qHash build on them. Changing one therefore changes the ids and the text
 * that the lookups accept.
 */
#include "SidebarSelection.h"

#include "Localizable.h"

namespace tarnova {

QString rawValue(DiscoverItem item)
{
    switch (item) {
    case DiscoverItem::browse: return LOCALIZABLE_TEXT("Browse");
    case DiscoverItem::featured: return LOCALIZABLE_TEXT("Featured");
    case DiscoverItem::topCharts: return LOCALIZABLE_TEXT("Top Charts");
    case DiscoverItem::recentlyAdded: return LOCALIZABLE_TEXT("Recently Added");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is a
    // null string.
    return {};
}

QString rawValue(LibraryItem item)
{
    switch (item) {
    case LibraryItem::installed: return QStringLiteral("Installed");
    case LibraryItem::updates: return QStringLiteral("Updates");
    case LibraryItem::adopt: return QStringLiteral("Adopt Apps");
    }
    return {};
}

std::optional<DiscoverItem> discoverItemFromRaw(QStringView raw)
{
    // The match is exact, case included: "Top Charts" gives topCharts, "top charts" gives nullopt.
    for (DiscoverItem item : allDiscoverItems)
        if (raw == rawValue(item))
            return item;
    return std::nullopt;
}

std::optional<LibraryItem> libraryItemFromRaw(QStringView raw)
{
    for (LibraryItem item : allLibraryItems)
        if (raw == rawValue(item))
            return item;
    return std::nullopt;
}

QString title(DiscoverItem item)
{
    return localized(rawValue(item));
}

QString SidebarSelection::id() const
{
    // std::visit needs an overload for every alternative, so a new page kind does not compile
    // until it has an id here.
    struct Visitor {
        QString operator()(const Discover& d) const { return QStringLiteral("discover.") + rawValue(d.item); }
        QString operator()(const Library& l) const { return QStringLiteral("library.") + rawValue(l.item); }
        QString operator()(const ShelfSetup&) const { return QStringLiteral("manage.shelfSetup"); }
        QString operator()(const Maintenance&) const { return QStringLiteral("maintenance.health"); }
        QString operator()(const Category& c) const { return QStringLiteral("category.") + c.identifier; }
    };
    return std::visit(Visitor{}, value_);
}

size_t qHash(const SidebarSelection& selection, size_t seed)
{
    const auto& value = selection.value();
    // The alternative's index goes in first, so a category named "Browse" and the Browse page
    // start from different hashes.
    size_t hash = ::qHash(static_cast<int>(value.index()), seed);
    if (const auto* d = std::get_if<SidebarSelection::Discover>(&value))
        return qHashMulti(hash, rawValue(d->item));
    if (const auto* l = std::get_if<SidebarSelection::Library>(&value))
        return qHashMulti(hash, rawValue(l->item));
    if (const auto* c = std::get_if<SidebarSelection::Category>(&value))
        return qHashMulti(hash, c->identifier);
    return hash;
}

} // namespace tarnova

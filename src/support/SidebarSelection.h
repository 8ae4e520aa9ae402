/*
 * Models the sidebar's current page as a value that can be compared, hashed and named by a string
 * id. A selection holds exactly one alternative of a variant; the discover and library pages carry
 * an enum item, a category carries its identifier, and the other two carry nothing. Selections are
 * built through the static functions or from a Case, and readers inspect value() or take id().
 */
#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>
#include <variant>

namespace tarnova {

// The fixed pages of the sidebar's discover group.
enum class DiscoverItem { browse, featured, topCharts, recentlyAdded };
// The fixed pages of the sidebar's library group.
enum class LibraryItem { installed, updates, adopt };

// The lookup from raw text walks this array, so an enumerator missing here would never be found by
// its text.
inline constexpr DiscoverItem allDiscoverItems[] = {DiscoverItem::browse, DiscoverItem::featured,
                                                    DiscoverItem::topCharts, DiscoverItem::recentlyAdded};
inline constexpr LibraryItem allLibraryItems[] = {LibraryItem::installed, LibraryItem::updates, LibraryItem::adopt};

QString rawValue(DiscoverItem item);
QString rawValue(LibraryItem item);
std::optional<DiscoverItem> discoverItemFromRaw(QStringView raw);
std::optional<LibraryItem> libraryItemFromRaw(QStringView raw);
// The raw value looked up in the localisation table.
QString title(DiscoverItem item);

// The page the main window shows.
class SidebarSelection {
public:
    struct Discover {
        DiscoverItem item;
        bool operator==(const Discover&) const = default;
    };
    struct Library {
        LibraryItem item;
        bool operator==(const Library&) const = default;
    };
    // Without data, two of these are always equal; the alternative alone tells the page.
    struct ShelfSetup {
        bool operator==(const ShelfSetup&) const = default;
    };
    struct Maintenance {
        bool operator==(const Maintenance&) const = default;
    };
    struct Category {
        QString identifier;
        bool operator==(const Category&) const = default;
    };
    using Case = std::variant<Discover, Library, ShelfSetup, Maintenance, Category>;

    // The Browse page, where the main window starts.
    SidebarSelection() : value_(Discover{DiscoverItem::browse}) {}
    // Not explicit, so a Case converts to a selection wherever one is expected.
    SidebarSelection(Case value) : value_(std::move(value)) {}
    static SidebarSelection discover(DiscoverItem item) { return SidebarSelection(Case{Discover{item}}); }
    static SidebarSelection library(LibraryItem item) { return SidebarSelection(Case{Library{item}}); }
    static SidebarSelection shelfSetup() { return SidebarSelection(Case{ShelfSetup{}}); }
    static SidebarSelection maintenance() { return SidebarSelection(Case{Maintenance{}}); }
    static SidebarSelection category(const QString& identifier) { return SidebarSelection(Case{Category{identifier}}); }

    const Case& value() const { return value_; }
    // "discover.Browse", "library.Adopt Apps", "manage.shelfSetup",
    // "maintenance.health", "category.<identifier>".
    QString id() const;

    // Equal means the same alternative with equal contents: category("a") differs from
    // category("b") and from every library page. qHash must keep giving equal selections equal
    // hashes.
    bool operator==(const SidebarSelection&) const = default;

private:
    Case value_;
};

// Stands in the type's own namespace, where QHash and QSet find it by argument-dependent lookup.
size_t qHash(const SidebarSelection& selection, size_t seed = 0);

} // namespace tarnova

#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <optional>

namespace tarnova {

// The window of the "Recently Added" page; the raw value is its number of days
// and the value kept in the user default "recentlyAddedWindow".
enum class RecentlyAddedWindow { days30 = 30, days60 = 60, days90 = 90 };

inline constexpr RecentlyAddedWindow allRecentlyAddedWindows[] = {
    RecentlyAddedWindow::days30, RecentlyAddedWindow::days60, RecentlyAddedWindow::days90};

inline qint64 rawValue(RecentlyAddedWindow window) { return static_cast<qint64>(window); }
std::optional<RecentlyAddedWindow> recentlyAddedWindowFromRaw(qint64 raw);
// "30 Days", through the localisation key "%lld Days".
QString title(RecentlyAddedWindow window);

// The sort orders of the catalogue pages.
enum class SortOption { mostPopular, nameAZ, nameZA, recentlyInstalled, newest, oldest };

inline constexpr SortOption allSortOptions[] = {SortOption::mostPopular, SortOption::nameAZ,
                                                SortOption::nameZA,      SortOption::recentlyInstalled,
                                                SortOption::newest,      SortOption::oldest};

// The sorts the Installed page offers, in menu order.
inline constexpr SortOption installedPageSortOptions[] = {SortOption::recentlyInstalled, SortOption::mostPopular,
                                                          SortOption::nameAZ, SortOption::nameZA};

// "Most Popular", "Name (A→Z)", "Name (Z→A)", "Recently Installed", "Newest",
// "Oldest"; also the option's identity and the key of its title.
QString rawValue(SortOption option);
// Exact match of a raw value; nothing for any other text.
std::optional<SortOption> sortOptionFromRaw(QStringView raw);
// The raw value looked up in the localisation table.
QString title(SortOption option);
// The hash of the raw value.
size_t qHash(SortOption option, size_t seed = 0);

} // namespace tarnova

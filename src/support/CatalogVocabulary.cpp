/*
 * Converts the catalogue's window and sort choices between enum values, raw values and translated
 * titles. Reading a raw value back searches the header's list of all choices, so one missing from
 * that list can be written but not read.
 */
#include "CatalogVocabulary.h"

#include "Localizable.h"

namespace tarnova {

std::optional<RecentlyAddedWindow> recentlyAddedWindowFromRaw(qint64 raw)
{
    for (RecentlyAddedWindow window : allRecentlyAddedWindows)
        if (rawValue(window) == raw)
            return window;
    return std::nullopt;
}

QString title(RecentlyAddedWindow window)
{
    // The number is passed apart from the key, so one table entry serves every window.
    return localized(QStringLiteral("%lld Days"), {rawValue(window)});
}

QString rawValue(SortOption option)
{
    switch (option) {
    // These wordings also feed sortOptionFromRaw and qHash, so changing one changes more than the
    // title.
    case SortOption::mostPopular: return LOCALIZABLE_TEXT("Most Popular");
    case SortOption::nameAZ: return LOCALIZABLE_TEXT("Name (A\u2192Z)");
    case SortOption::nameZA: return LOCALIZABLE_TEXT("Name (Z\u2192A)");
    case SortOption::recentlyInstalled: return LOCALIZABLE_TEXT("Recently Installed");
    case SortOption::newest: return LOCALIZABLE_TEXT("Newest");
    case SortOption::oldest: return LOCALIZABLE_TEXT("Oldest");
    }
    return {};
}

std::optional<SortOption> sortOptionFromRaw(QStringView raw)
{
    for (SortOption option : allSortOptions)
        if (raw == rawValue(option))
            return option;
    return std::nullopt;
}

QString title(SortOption option)
{
    return localized(rawValue(option));
}

size_t qHash(SortOption option, size_t seed)
{
    return qHash(rawValue(option), seed);
}

} // namespace tarnova

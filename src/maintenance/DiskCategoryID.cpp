/*
 * Converts disk categories to and from their text names and ranks them by size. rawValue holds the
 * only table of names; the reverse lookup searches through it, so the two directions cannot
 * disagree.
 */
#include "DiskCategoryID.h"

#include <algorithm>

namespace tarnova {

QString rawValue(DiskCategoryID category)
{
    switch (category) {
    case DiskCategoryID::apps:
        return QStringLiteral("apps");
    case DiskCategoryID::cache:
        return QStringLiteral("cache");
    case DiskCategoryID::oldVersions:
        return QStringLiteral("oldVersions");
    case DiskCategoryID::orphans:
        return QStringLiteral("orphans");
    case DiskCategoryID::imageCache:
        return QStringLiteral("imageCache");
    }
    return {};
}

std::optional<DiskCategoryID> diskCategoryIDFromRaw(QStringView raw)
{
    for (DiskCategoryID category : allDiskCategoryIDs) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

QList<DiskCategoryID> categoriesBySize(const QHash<DiskCategoryID, qint64>& diskBytes)
{
    QList<DiskCategoryID> categories(std::begin(allDiskCategoryIDs), std::end(allDiskCategoryIDs));
    // Stability keeps ties in declaration order: with cache 5, orphans 9 and the rest absent, the
    // result is orphans, cache, apps, oldVersions, imageCache.
    std::stable_sort(categories.begin(), categories.end(), [&diskBytes](DiskCategoryID a, DiskCategoryID b) {
        return diskBytes.value(a, 0) > diskBytes.value(b, 0);
    });
    return categories;
}

} // namespace tarnova

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tarnova {

// The disk card's categories, in the order the card declares them.
enum class DiskCategoryID { apps, cache, oldVersions, orphans, imageCache };

inline constexpr DiskCategoryID allDiskCategoryIDs[] = {DiskCategoryID::apps, DiskCategoryID::cache,
                                                        DiskCategoryID::oldVersions, DiskCategoryID::orphans,
                                                        DiskCategoryID::imageCache};

// "apps", "cache", "oldVersions", "orphans", "imageCache".
QString rawValue(DiskCategoryID category);
std::optional<DiskCategoryID> diskCategoryIDFromRaw(QStringView raw);

inline size_t qHash(DiskCategoryID category, size_t seed = 0) { return ::qHash(rawValue(category), seed); }

// Every category, the largest first; equal sizes (an unmeasured one counts
// 0) keep the declaration order.
QList<DiskCategoryID> categoriesBySize(const QHash<DiskCategoryID, qint64>& diskBytes);

} // namespace tarnova

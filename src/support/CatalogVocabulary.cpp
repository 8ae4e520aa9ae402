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
    return localized(QStringLiteral("%lld Days"), {rawValue(window)});
}

} // namespace tarnova

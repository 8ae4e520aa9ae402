/*
 * Joins whichever of downloads, version and category are present, in that order, into one line.
 */
#include "HeroCardText.h"

#include "catalog/Cask.h"
#include "support/Localizable.h"

#include <QStringList>

namespace tarnova {

QString heroCardMetaLine(const std::optional<QString>& downloads, const QString& normalizedVersion,
                         const std::optional<QString>& categoryName)
{
    QStringList parts;
    // Only presence is tested, so an empty string would still add a part; caskEntryMap passes
    // nullopt for empty downloads.
    if (downloads)
        parts.append(localized(QStringLiteral("%@ pours"), {*downloads}));
    if (const QString version = shownVersion(normalizedVersion); !version.isEmpty())
        parts.append(version);
    if (categoryName)
        parts.append(*categoryName);
    return parts.join(QStringLiteral(" · "));
}

} // namespace tarnova

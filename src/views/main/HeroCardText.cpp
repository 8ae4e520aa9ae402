#include "HeroCardText.h"

#include "support/Localizable.h"

#include <QStringList>

namespace tarnova {

QString heroCardMetaLine(const std::optional<QString>& downloads, const QString& normalizedVersion,
                         const std::optional<QString>& categoryName)
{
    QStringList parts;
    if (downloads)
        parts.append(localized(QStringLiteral("%@ pours"), {*downloads}));
    parts.append(QStringLiteral("v") + normalizedVersion);
    if (categoryName)
        parts.append(*categoryName);
    return parts.join(QStringLiteral(" · "));
}

} // namespace tarnova

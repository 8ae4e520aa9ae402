/*
 * Reads version texts as lists of numbers and orders two of them place by place. compareVersions
 * sends both texts through parseVersionComponents, which cuts the numeric prefix at full stops and
 * gives each piece to asciiNumber. One bad piece rejects the whole text, so no ordering rests on a
 * partly read version.
 */
#include "VersionComparison.h"

#include "catalog/Cask.h"

#include <limits>

namespace tarnova {
namespace {

std::optional<quint64> asciiNumber(QStringView piece)
{
    quint64 value = 0;
    for (QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const quint64 digit = c.unicode() - u'0';
        // Tested before multiplying, so the next step cannot wrap: after 1844674407370955161 a
        // digit 5 still fits, and a 6 is refused.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<QList<quint64>> parseVersionComponents(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QStringView prefix = versionNumberPrefix(trimmed);
    if (prefix.isEmpty())
        return std::nullopt;

    QList<quint64> components;
    for (QStringView piece : prefix.split(QLatin1Char('.'))) {
        if (piece.isEmpty())
            return std::nullopt;
        const std::optional<quint64> value = asciiNumber(piece);
        if (!value)
            return std::nullopt;
        components.append(*value);
    }
    return components;
}

std::optional<std::strong_ordering> compareVersions(const QString& first, const QString& second)
{
    const auto left = parseVersionComponents(first);
    const auto right = parseVersionComponents(second);
    if (!left || !right)
        return std::nullopt;
    const qsizetype length = std::max(left->size(), right->size());
    for (qsizetype i = 0; i < length; ++i) {
        // Places compare as numbers, not text: 1.10 ranks above 1.9, as 10 exceeds 9.
        const quint64 a = left->value(i, 0);
        const quint64 b = right->value(i, 0);
        if (a != b)
            return a <=> b;
    }
    return std::strong_ordering::equal;
}

} // namespace tarnova

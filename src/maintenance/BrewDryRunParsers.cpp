/*
 * Extracts figures and names from the text of brew's dry runs. Both list parsers take their lines
 * from brewOutputLines, already trimmed, and parseCleanupDryRun reads each matching line's size
 * with parseDryRunSize. They keep no state between calls, and text they don't recognise leads to
 * 0, nothing or an empty list.
 */
#include "BrewDryRunParsers.h"

#include "BrewOutputLines.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace tarnova {

qint64 parseCleanupDryRun(const QString& output)
{
    qint64 total = 0;
    for (const QString& line : brewOutputLines(output, Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("Would remove: "))
            || !(line.contains(QLatin1String("/Cellar/")) || line.contains(QLatin1String("/Caskroom/"))))
            continue;
        // An absurd figure must not wrap the sum around to a small one.
        if (qAddOverflow(total, parseDryRunSize(line).value_or(0), &total))
            total = std::numeric_limits<qint64>::max();
    }
    return total;
}

std::optional<qint64> parseDryRunSize(const QString& line)
{
    // The word boundary refuses a unit that runs on into other letters, so "5Bar" is no size.
    static const QRegularExpression size(QStringLiteral("([0-9][0-9.,]*)(B|KB|MB|GB|TB)\\b"));
    // The path comes before the size and may itself contain something like "2GB", so the last
    // match wins.
    QRegularExpressionMatch last;
    for (QRegularExpressionMatchIterator it = size.globalMatch(line); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;

    bool ok = false;
    // Commas only group digits: "1,536" becomes 1536. A run such as "1.2.3" matches the pattern
    // but fails here.
    const double number = last.captured(1).remove(u',').toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QString unit = last.captured(2);
    const double multiplier = unit == QLatin1String("KB") ? 1024.0
        : unit == QLatin1String("MB")                     ? 1048576.0
        : unit == QLatin1String("GB")                     ? 1073741824.0
        : unit == QLatin1String("TB")                     ? 1099511627776.0
                                                          : 1.0;
    // The fraction of a byte is dropped: 41.9MB is 43935334.4, stored as 43935334.
    const double bytes = std::trunc(number * multiplier);
    // 2^63 itself is the first double that no longer fits.
    if (!std::isfinite(bytes) || bytes >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(bytes);
}

QStringList parseAutoremoveDryRun(const QString& output)
{
    QStringList names;
    bool listing = false;
    // Empty lines must be kept here, because one of them ends the list.
    for (const QString& line : brewOutputLines(output, Qt::KeepEmptyParts)) {
        if (line.contains(QLatin1String("Would autoremove"))) {
            listing = true;
            continue;
        }
        if (!listing)
            continue;
        if (line.isEmpty() || line.startsWith(QLatin1String("==>")))
            break;
        names.append(line);
    }
    return names;
}

} // namespace tarnova

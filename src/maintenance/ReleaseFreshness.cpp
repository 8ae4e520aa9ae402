/*
 * Decides whether an installed version or loaded release is behind the latest tag, and whether it
 * is time to ask for tags again. Both freshness functions normalize tags first and answer unknown
 * when either side is missing. Nothing here keeps state; callers pass in the versions and times.
 */
#include "ReleaseFreshness.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarnova {

QString normalizeReleaseVersion(const QString& text)
{
    // Only the part before the first dash counts, so "v4.2.1-12-gabc" gives "4.2.1"; text made of
    // dashes alone stays as it is.
    const QStringList pieces = text.split(u'-', Qt::SkipEmptyParts);
    QString version = pieces.isEmpty() ? text : pieces.first();
    if (version.startsWith(u'v'))
        version.remove(0, 1);
    return version;
}

std::optional<QList<qint64>> releaseVersionComponents(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QStringList pieces = normalizeReleaseVersion(text).split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QList<qint64> numbers;
    for (const QString& piece : pieces) {
        bool ok = false;
        // The pattern rejects spaces, which toLongLong would accept; a number too large for 64
        // bits leaves ok false, so the whole version has no components.
        const qint64 number = decimal.match(piece).hasMatch() ? piece.toLongLong(&ok) : 0;
        if (!ok)
            return std::nullopt;
        numbers.append(number);
    }
    return numbers;
}

std::optional<bool> compareReleaseVersions(const QString& installed, const QString& latest)
{
    const std::optional<QList<qint64>> mine = releaseVersionComponents(installed);
    const std::optional<QList<qint64>> theirs = releaseVersionComponents(latest);
    if (!mine || !theirs)
        return std::nullopt;
    const qsizetype length = std::max(mine->size(), theirs->size());
    for (qsizetype i = 0; i < length; ++i) {
        // A missing component counts as 0, so "4.2" equals "4.2.0"; comparing numbers puts 4.10
        // above 4.9.
        const qint64 a = mine->value(i, 0);
        const qint64 b = theirs->value(i, 0);
        if (a != b)
            return a > b;
    }
    return true;
}

bool releaseCheckDue(const std::optional<QDateTime>& lastCheckedAt, bool force, const QDateTime& now)
{
    // An invalid stored time counts as never checked.
    if (force || !lastCheckedAt || !lastCheckedAt->isValid())
        return true;
    const qint64 elapsed = lastCheckedAt->secsTo(now);
    return elapsed >= releaseCheckInterval.count();
}

Freshness brewFreshness(const std::optional<QString>& brewVersion, const std::optional<QString>& latestTag)
{
    if (!brewVersion || !latestTag)
        return Freshness::unknown();
    const std::optional<bool> current = compareReleaseVersions(*brewVersion, *latestTag);
    if (!current)
        return Freshness::unknown();
    // An installed version newer than the tag is current too.
    return *current ? Freshness::current() : Freshness::updateAvailable(normalizeReleaseVersion(*latestTag));
}

Freshness collectionFreshness(const std::optional<QString>& loadedReleaseTag, const std::optional<QString>& latestTag)
{
    if (!loadedReleaseTag || !latestTag)
        return Freshness::unknown();
    const QString latest = normalizeReleaseVersion(*latestTag);
    // Compared as text, without order: any difference reports an update, even an older latest tag.
    return normalizeReleaseVersion(*loadedReleaseTag) == latest ? Freshness::current()
                                                                : Freshness::updateAvailable(latest);
}

} // namespace tarnova

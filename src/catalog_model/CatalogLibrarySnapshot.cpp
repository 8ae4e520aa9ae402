/*
 * Sorts the catalogue into lists for this machine in one pass, and separately orders the casks
 * that carry an ignore date. Both functions walk the casks in the order given, look each token up
 * in the maps passed in, and append copies to their result. A cask without a local state is
 * dropped before its category is read, so the category lists and counts cover only casks that have
 * a state.
 */
#include "CatalogLibrarySnapshot.h"

#include <algorithm>
#include <limits>

namespace tarnova {

CatalogLibrarySnapshot makeCatalogLibrarySnapshot(const QList<Cask>& casks,
                                                  const QHash<QString, CaskLocalState>& localStates,
                                                  const TokenCategoryMappings& tokenMappings,
                                                  const QSet<QString>& ignoredTokens)
{
    CatalogLibrarySnapshot snapshot;
    for (const Cask& cask : casks) {
        const auto state = localStates.constFind(cask.token);
        if (state == localStates.cend())
            continue;
        if (state->hasAvailableUpdate)
            snapshot.updatableCasks.append(cask);
        // The adoption test sits inside this branch, so adoptableCasks is a subset of
        // installedCasks; updatableCasks is filled independently of both.
        if (state->installationSource) {
            snapshot.installedCasks.append(cask);
            if (state->hasExternalInstallation() && !ignoredTokens.contains(cask.token))
                snapshot.adoptableCasks.append(cask);
        }
        const auto mapping = tokenMappings.constFind(cask.token);
        if (mapping == tokenMappings.cend())
            continue;
        snapshot.casksByCategory[mapping->primary].append(cask);
        // Files a cask once per category. With primary "a" and secondary "b", "a", "b", only the
        // first "b" is filed: index 1 equals the primary, and index 2 is already in first(2).
        for (qsizetype i = 0; i < mapping->secondary.size(); ++i) {
            const QString& id = mapping->secondary[i];
            if (id == mapping->primary || mapping->secondary.first(i).contains(id))
                continue;
            snapshot.casksByCategory[id].append(cask);
        }
    }
    snapshot.categoryCounts.reserve(snapshot.casksByCategory.size());
    for (auto it = snapshot.casksByCategory.cbegin(); it != snapshot.casksByCategory.cend(); ++it)
        snapshot.categoryCounts.insert(it.key(), it.value().size());
    snapshot.localStates = localStates;
    return snapshot;
}

QList<Cask> adoptIgnoredCasks(const QList<Cask>& casks, const QMap<QString, QDateTime>& ignoredDates)
{
    if (ignoredDates.isEmpty())
        return {};
    QList<Cask> ignored;
    for (const Cask& cask : casks)
        if (ignoredDates.contains(cask.token))
            ignored.append(cask);
    // A missing date (an invalid one) counts as the most distant past.
    const auto dateOf = [&](const Cask& cask) {
        const QDateTime date = ignoredDates.value(cask.token);
        // The lowest value puts undated casks behind every dated one and makes them tie with each
        // other, so they fall through to token order.
        return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(ignored.begin(), ignored.end(), [&](const Cask& a, const Cask& b) {
        const qint64 da = dateOf(a);
        const qint64 db = dateOf(b);
        if (da != db)
            return da > db;
        return compareCodePoints(a.token, b.token) < 0;
    });
    return ignored;
}

} // namespace tarnova

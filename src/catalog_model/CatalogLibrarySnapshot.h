#pragma once

#include "catalog/Cask.h"
#include "catalog/CategoryService.h"
#include "installed/CaskLocalState.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace tarnova {

// The revisions a library snapshot was computed from.
struct CatalogLibraryCacheKey {
    // The view model's store count of casks and install counts.
    qint64 catalogRevision = 0;
    // The local Homebrew service's revision of local state.
    qint64 installationRevision = 0;
    // The category service's revision of applied category data.
    qint64 categoryRevision = 0;

    bool operator==(const CatalogLibraryCacheKey&) const = default;
};

// The catalogue classified against this machine in one pass. Every list
// keeps catalogue order; every cask listed has an entry in localStates.
struct CatalogLibrarySnapshot {
    // Casks with an update available.
    QList<Cask> updatableCasks;
    // Casks present on this machine by any means.
    QList<Cask> installedCasks;
    // Installed applications or packages Homebrew could adopt, less the ignored ones.
    QList<Cask> adoptableCasks;
    // Category id to the casks filed under it; no list is empty.
    QHash<QString, QList<Cask>> casksByCategory;
    // Category id to the length of its list.
    QHash<QString, qsizetype> categoryCounts;
    // Token to the resolved state of every catalogue cask.
    QHash<QString, CaskLocalState> localStates;

    bool operator==(const CatalogLibrarySnapshot&) const = default;
};

// Classifies casks by their states; a cask without a state takes part in nothing.
CatalogLibrarySnapshot makeCatalogLibrarySnapshot(const QList<Cask>& casks,
                                                  const QHash<QString, CaskLocalState>& localStates,
                                                  const TokenCategoryMappings& tokenMappings,
                                                  const QSet<QString>& ignoredTokens);

// The casks whose token has an ignore date, the latest choice first, equal
// dates by token; tokens that no cask carries add nothing.
QList<Cask> adoptIgnoredCasks(const QList<Cask>& casks, const QMap<QString, QDateTime>& ignoredDates);

} // namespace tarnova

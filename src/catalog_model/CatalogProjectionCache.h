#pragma once

#include "InstallCounts.h"

#include "catalog/Cask.h"
#include "catalog/CategoryService.h"
#include "catalog/DownloadMetadataProvider.h"
#include "catalog/RecentlyAddedService.h"
#include "installed/CaskInstallationIndex.h"
#include "operations/CaskActionPresentation.h"
#include "support/CatalogVocabulary.h"
#include "support/SidebarSelection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>

namespace tarnova {

// ---- Browse sections ----------------------------------------------------------

// The revisions and the window the browse sections were computed from.
struct BrowseCatalogCacheKey {
    qint64 catalogRevision = 0;
    qint64 categoryRevision = 0;
    qint64 recentlyAddedRevision = 0;
    RecentlyAddedWindow recentlyAddedWindow = RecentlyAddedWindow::days30;

    bool operator==(const BrowseCatalogCacheKey&) const = default;
};

// One short section of the browse page, leading to the page of its whole set.
struct BrowseSection {
    QString title;
    SidebarSelection destination;
    // Never empty, at most the section limit.
    QList<Cask> casks;

    // The destination's identifier: no two sections of one result share it.
    QString id() const { return destination.id(); }
    bool operator==(const BrowseSection&) const = default;
};

// A category's identifier with its localised name, in sidebar order.
using BrowseCategory = std::pair<QString, QString>;

inline constexpr qsizetype browseSectionLimit = 8;

// Most Popular, Recently Added, then one section per category but "other";
// sections without casks are left out. Recently Added holds the recent
// tokens and, when `undatedAreRecent` (undatedCasksAreRecent), the casks
// addedDates does not know.
QList<BrowseSection> makeBrowseSections(const QList<Cask>& casks, const InstallCounts& downloadCounts,
                                        const TokenCategoryMappings& tokenMappings,
                                        const QList<BrowseCategory>& categories, const QSet<QString>& recentTokens,
                                        const AddedDates& addedDates, bool undatedAreRecent, qsizetype limit);

// ---- Category presentation -------------------------------------------------------

// The revisions the category presentations were computed from.
struct CategoryPresentationCacheKey {
    qint64 catalogRevision = 0;
    qint64 categoryRevision = 0;

    bool operator==(const CategoryPresentationCacheKey&) const = default;
};

// The category labels of one cask.
struct CaskCategoryPresentation {
    QString mainID;
    QString mainName;
    // In metadata order, repeats included.
    QStringList subcategoryNames;

    bool operator==(const CaskCategoryPresentation&) const = default;
};

using CategoryPresentations = QHash<QString, CaskCategoryPresentation>;

// The localised name of a category; an identifier without a definition is its own name.
QString categoryDisplayName(const QString& identifier, const CategoryDefinitions& definitions);

// None for a token without a category mapping.
std::optional<CaskCategoryPresentation> makeCaskCategoryPresentation(const QString& token,
                                                                     const TokenCategoryMappings& tokenMappings,
                                                                     const CategoryDefinitions& definitions);
// Every catalogue cask with a category; a repeated token ends with its last result.
CategoryPresentations makeCategoryPresentations(const QList<Cask>& casks, const CategoryService& categoryService);

// ---- Information rows ------------------------------------------------------------------

// What the information popover shows of one cask.
struct CaskInfoProjectionInput {
    Cask cask;
    std::optional<CaskCategoryPresentation> category;
    // None while the size query has not answered.
    std::optional<DownloadSizeResult> downloadSize;
    CaskActionPresentation actionPresentation;
    // The version of the cask's application found outside Homebrew.
    std::optional<QString> externalVersion;
    std::optional<CaskInstallationDates> installationDates;

    bool operator==(const CaskInfoProjectionInput&) const = default;
};

// One row of the information popover: a label, a value and, for web
// addresses, the link the value stands for.
struct CaskInfoRow {
    QString property;
    QString value;
    std::optional<QUrl> link;

    bool operator==(const CaskInfoRow&) const = default;

    // Identity, download, installation, bundle and category, status rows: 9 to 19 of them.
    static QList<CaskInfoRow> rows(const CaskInfoProjectionInput& input);

    static QList<CaskInfoRow> identityRows(const Cask& cask);
    // None when the cask has no download address.
    static QList<CaskInfoRow> downloadRows(const Cask& cask, const std::optional<DownloadSizeResult>& downloadSize);
    static QList<CaskInfoRow> installationRows(const CaskActionPresentation& actionPresentation,
                                               const std::optional<QString>& externalVersion,
                                               const std::optional<CaskInstallationDates>& installationDates);
    static QList<CaskInfoRow> bundleAndCategoryRows(const Cask& cask,
                                                    const std::optional<CaskCategoryPresentation>& category);
    // "Outdated" says whether the cask's actions offer Update, as its card does.
    static QList<CaskInfoRow> statusRows(const Cask& cask, const CaskActionPresentation& actionPresentation);

    static QString downloadSizeText(const std::optional<DownloadSizeResult>& downloadSize);
    static QString installedVersionText(const CaskActionPresentation& actionPresentation,
                                        const std::optional<QString>& externalVersion);
    // The labels of the installed-date and updated-date rows.
    static std::pair<QString, QString> installationDateLabels(CaskInstallationDateBasis basis);
    static QString yesNoText(bool value);
    // The web address a text stands for; none for text that is not an
    // absolute http or https address.
    static std::optional<QUrl> webLink(const QString& text);
};

} // namespace tarnova

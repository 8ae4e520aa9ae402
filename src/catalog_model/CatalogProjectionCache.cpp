/*
 * Builds what the pages show from catalogue data: the browse sections, the category names of
 * casks, and the label and value rows of a cask's details. Browse sections are ranked and cut as
 * lists of pointers into the caller's casks, and casks are copied only when a section is made.
 * Category names pass through a lookup table that lives for one computation, so no state is kept
 * between calls. The detail rows are joined from groups in a fixed order, where a missing value
 * either drops its row or is replaced by a localized text.
 */
#include "CatalogProjectionCache.h"

#include "CaskPointerSorts.h"
#include "CatalogTextFormats.h"

#include "support/Localizable.h"

namespace tarnova {

using namespace detail;

// ---- Browse sections ----------------------------------------------------------

QList<BrowseSection> makeBrowseSections(const QList<Cask>& casks, const InstallCounts& downloadCounts,
                                        const TokenCategoryMappings& tokenMappings,
                                        const QList<BrowseCategory>& categories, const QSet<QString>& recentTokens,
                                        const AddedDates& addedDates, bool undatedAreRecent, qsizetype limit)
{
    // The pointers refer to elements of casks, so that list has to stay unchanged until
    // materialize has copied the chosen ones. This one sort serves both Most Popular and every
    // category section.
    CaskPointers popular = pointersTo(casks);
    sortByDownloads(popular, downloadCounts);

    // Each category's most popular casks, filed under the primary and every
    // further category once.
    QHash<QString, CaskPointers> byCategory;
    // Casks arrive in popularity order, so refusing those past the limit leaves the most popular
    // ones. With a limit of 2 and A, B, C of one category in that order, C is turned away, and no
    // category needs a sort of its own.
    const auto file = [&](const QString& id, const Cask* cask) {
        CaskPointers& list = byCategory[id];
        if (qsizetype(list.size()) < limit)
            list.push_back(cask);
    };
    for (const Cask* cask : popular) {
        const auto mapping = tokenMappings.constFind(cask->token);
        if (mapping == tokenMappings.cend())
            continue;
        file(mapping->primary, cask);
        // first(i) holds the ids before this one, so a repeated id or one equal to the primary is
        // passed over. Without the test one cask could take several of the limited places in the
        // same section.
        for (qsizetype i = 0; i < mapping->secondary.size(); ++i) {
            const QString& id = mapping->secondary[i];
            if (id != mapping->primary && !mapping->secondary.first(i).contains(id))
                file(id, cask);
        }
    }

    // Takes the list by value, so shortening it leaves the caller's vector whole.
    const auto firstOf = [limit](CaskPointers list) {
        if (qsizetype(list.size()) > limit)
            list.resize(size_t(limit));
        return materialize(list);
    };
    // The whole list is sorted before firstOf cuts it, since the cut has to follow the date order
    // and not the catalogue order.
    CaskPointers recent = recentlyAddedCasks(casks, recentTokens, addedDates, undatedAreRecent);
    sortByAddedDate(recent, addedDates, true);

    QList<BrowseSection> sections;
    sections.append({localized(QStringLiteral("Most Popular")), SidebarSelection::discover(DiscoverItem::topCharts),
                     firstOf(popular)});
    sections.append({localized(QStringLiteral("Recently Added")),
                     SidebarSelection::discover(DiscoverItem::recentlyAdded), firstOf(recent)});
    // Sections follow the order of categories. An id without casks yields an empty list here and
    // is removed below; the lists were already held to the limit while filing, so firstOf is not
    // needed. Casks filed under "other", or under an id absent from categories, get no section for
    // it.
    for (const auto& [id, name] : categories) {
        if (id == QLatin1String("other"))
            continue;
        sections.append({name, SidebarSelection::category(id), materialize(byCategory.value(id))});
    }
    // Applies to the two leading sections as well, so an empty catalogue gives no sections at all.
    sections.removeIf([](const BrowseSection& section) { return section.casks.isEmpty(); });
    return sections;
}

// ---- Category presentation -------------------------------------------------------

QString categoryDisplayName(const QString& identifier, const CategoryDefinitions& definitions)
{
    // An id without a definition is shown as it stands, so a mapping that names an unknown
    // category still has a label.
    const auto definition = definitions.constFind(identifier);
    if (definition == definitions.cend())
        return identifier;
    return localizedCategoryName(identifier, definition->displayName);
}

namespace {

// Names each category once per computation, however many casks name it.
class CategoryNames {
public:
    explicit CategoryNames(const CategoryDefinitions& definitions) : definitions_(definitions) {}

    // The reference points into names_, and a later call may insert and move the entries. Copy the
    // name before asking for the next one, as presentation does.
    const QString& name(const QString& identifier)
    {
        auto found = names_.find(identifier);
        if (found == names_.end())
            found = names_.insert(identifier, categoryDisplayName(identifier, definitions_));
        return *found;
    }

private:
    // Held by reference, so the definitions have to outlive this object.
    const CategoryDefinitions& definitions_;
    QHash<QString, QString> names_;
};

// Gives nothing for a token without a mapping, which the rows later show as uncategorized. The
// subcategory names follow the mapping's secondary ids one for one, in their order. Sharing names
// across calls lets a run over the catalogue resolve each category only once.
std::optional<CaskCategoryPresentation> presentation(const QString& token, const TokenCategoryMappings& tokenMappings,
                                                     CategoryNames& names)
{
    const auto mapping = tokenMappings.constFind(token);
    if (mapping == tokenMappings.cend())
        return std::nullopt;
    CaskCategoryPresentation result{mapping->primary, names.name(mapping->primary), {}};
    result.subcategoryNames.reserve(mapping->secondary.size());
    for (const QString& id : mapping->secondary)
        result.subcategoryNames.append(names.name(id));
    return result;
}

} // namespace

std::optional<CaskCategoryPresentation> makeCaskCategoryPresentation(const QString& token,
                                                                     const TokenCategoryMappings& tokenMappings,
                                                                     const CategoryDefinitions& definitions)
{
    CategoryNames names(definitions);
    return presentation(token, tokenMappings, names);
}

CategoryPresentations makeCategoryPresentations(const QList<Cask>& casks, const CategoryService& categoryService)
{
    CategoryNames names(categoryService.categoryDefinitions());
    CategoryPresentations presentations;
    presentations.reserve(casks.size());
    for (const Cask& cask : casks) {
        // A cask without a mapping gets no entry, so readers must treat a missing token as
        // uncategorized. The size reserved above is therefore an upper bound.
        if (std::optional<CaskCategoryPresentation> made
            = presentation(cask.token, categoryService.tokenMappings(), names))
            presentations.insert(cask.token, std::move(*made));
        else
            presentations.remove(cask.token);
    }
    return presentations;
}

// ---- Information rows ------------------------------------------------------------------

QList<CaskInfoRow> CaskInfoRow::rows(const CaskInfoProjectionInput& input)
{
    // The order of this sum is the order of the rows.
    return identityRows(input.cask) + downloadRows(input.cask, input.downloadSize)
        + installationRows(input.actionPresentation, input.externalVersion, input.installationDates)
        + bundleAndCategoryRows(input.cask, input.category) + statusRows(input.cask, input.actionPresentation);
}

QList<CaskInfoRow> CaskInfoRow::identityRows(const Cask& cask)
{
    // Technical labels stay as they are in every language.
    QList<CaskInfoRow> rows{{QStringLiteral("Token"), cask.token, std::nullopt}};
    if (cask.fullToken)
        rows.append({QStringLiteral("Full Token"), *cask.fullToken, std::nullopt});
    if (cask.tap)
        rows.append({QStringLiteral("Tap"), *cask.tap, std::nullopt});
    // Kept even when the homepage is no web address: the text still appears, only without a link.
    rows.append({localized(QStringLiteral("Homepage")), cask.homepage, webLink(cask.homepage)});
    return rows;
}

QList<CaskInfoRow> CaskInfoRow::downloadRows(const Cask& cask, const std::optional<DownloadSizeResult>& downloadSize)
{
    // Without a download address the checksum and size rows are left out too, not just the URL.
    if (!cask.url)
        return {};
    QList<CaskInfoRow> rows{{QStringLiteral("URL"), *cask.url, webLink(*cask.url)}};
    if (cask.sha256) {
        // Homebrew writes "no_check" in place of a checksum when the download has no fixed one;
        // the row explains that rather than showing the bare marker.
        const QString checksum = *cask.sha256 == QLatin1String("no_check")
            ? localized(QStringLiteral("sha256 :no_check (rolling download URL)"))
            : *cask.sha256;
        rows.append({QStringLiteral("SHA"), checksum, std::nullopt});
    }
    rows.append({localized(QStringLiteral("Download Size")), downloadSizeText(downloadSize), std::nullopt});
    return rows;
}

QList<CaskInfoRow> CaskInfoRow::installationRows(const CaskActionPresentation& actionPresentation,
                                                 const std::optional<QString>& externalVersion,
                                                 const std::optional<CaskInstallationDates>& installationDates)
{
    QList<CaskInfoRow> rows{{localized(QStringLiteral("Installed Version")),
                             installedVersionText(actionPresentation, externalVersion), std::nullopt}};
    if (const std::optional<CaskInstallationSource> source = actionPresentation.localState.installationSource)
        rows.append({localized(QStringLiteral("Installed Via")), localizedName(*source), std::nullopt});
    // The basis decides what the two dates mean and so how they are labelled. Either date may be
    // missing by itself, and then only its own row is dropped.
    if (installationDates) {
        const auto [installedLabel, updatedLabel] = installationDateLabels(installationDates->basis);
        if (installationDates->installedAt)
            rows.append({installedLabel, abbreviatedDateTimeText(*installationDates->installedAt), std::nullopt});
        if (installationDates->lastUpdatedAt)
            rows.append({updatedLabel, abbreviatedDateTimeText(*installationDates->lastUpdatedAt), std::nullopt});
    }
    return rows;
}

QList<CaskInfoRow> CaskInfoRow::bundleAndCategoryRows(const Cask& cask,
                                                      const std::optional<CaskCategoryPresentation>& category)
{
    QList<CaskInfoRow> rows;
    if (cask.bundleVersion)
        rows.append({localized(QStringLiteral("Bundle Version")), *cask.bundleVersion, std::nullopt});
    if (cask.bundleShortVersion)
        rows.append({localized(QStringLiteral("Bundle Short Version")), *cask.bundleShortVersion, std::nullopt});
    // Empty both for a cask without a category and for one with a main category alone; either way
    // the row below reads "None". Two names "A" and "B" give "A, B".
    const QString subcategories = category ? category->subcategoryNames.join(QStringLiteral(", ")) : QString();
    rows.append({localized(QStringLiteral("Main Category")),
                 category ? category->mainName : localized(QStringLiteral("Uncategorized")), std::nullopt});
    rows.append({localized(QStringLiteral("Subcategories")),
                 subcategories.isEmpty() ? localized(QStringLiteral("None")) : subcategories, std::nullopt});
    // The flag has three states: unset is shown as unknown, not as "No".
    rows.append({localized(QStringLiteral("Auto Updates")),
                 cask.autoUpdates ? yesNoText(*cask.autoUpdates) : localized(QStringLiteral("Unknown")),
                 std::nullopt});
    return rows;
}

QList<CaskInfoRow> CaskInfoRow::statusRows(const Cask& cask, const CaskActionPresentation& actionPresentation)
{
    // The catalogue's own flag speaks of the machine that built the catalogue, not of this one.
    return {{localized(QStringLiteral("Outdated")), yesNoText(offersUpdate(actionPresentation)), std::nullopt},
            {localized(QStringLiteral("Deprecated")), yesNoText(cask.deprecated), std::nullopt},
            {localized(QStringLiteral("Disabled")), yesNoText(cask.disabled), std::nullopt}};
}

QString CaskInfoRow::downloadSizeText(const std::optional<DownloadSizeResult>& downloadSize)
{
    // No result yet means the size is still being fetched, while a result without bytes means it
    // could not be told. Testing the optional and not the number keeps a size of 0 apart from an
    // unknown one.
    if (!downloadSize)
        return localized(QStringLiteral("Loading\u2026"));
    if (const std::optional<qint64> bytes = downloadSize->bytes())
        return fileByteCountText(*bytes);
    return localized(QStringLiteral("Unknown"));
}

QString CaskInfoRow::installedVersionText(const CaskActionPresentation& actionPresentation,
                                          const std::optional<QString>& externalVersion)
{
    // The order sets which source wins: with 1.2 recorded by Homebrew and 1.3 found externally,
    // 1.2 is shown. The last text is reached only when a source is known but neither version is.
    if (actionPresentation.homebrewInstallation)
        return actionPresentation.homebrewInstallation->installedVersion;
    if (externalVersion)
        return *externalVersion;
    if (!actionPresentation.localState.installationSource)
        return localized(QStringLiteral("Not installed"));
    return localized(QStringLiteral("cask.state.installed"));
}

std::pair<QString, QString> CaskInfoRow::installationDateLabels(CaskInstallationDateBasis basis)
{
    // Both bases return from the switch, and with no default label a compiler can warn when a new
    // basis is left out. The empty pair after it only covers a value outside the enumeration.
    switch (basis) {
    case CaskInstallationDateBasis::homebrewMetadata:
        return {localized(QStringLiteral("cask.dateLabel.installed")), localized(QStringLiteral("Last Updated"))};
    case CaskInstallationDateBasis::applicationBundleAttributes:
        return {localized(QStringLiteral("Bundle Created")), localized(QStringLiteral("Bundle Modified"))};
    }
    return {};
}

QString CaskInfoRow::yesNoText(bool value)
{
    return value ? localized(QStringLiteral("Yes")) : localized(QStringLiteral("No"));
}

std::optional<QUrl> CaskInfoRow::webLink(const QString& text)
{
    // Catalogue data decides these addresses: only web pages become links, so
    // a click can never open a local file or hand a path to another program.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return url;
}

} // namespace tarnova

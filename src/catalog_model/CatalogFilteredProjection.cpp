/*
 * Selects the casks of one sidebar page, narrows them by the search text and orders them by the
 * chosen sort option. The work runs on pointers into the input's lists, so casks are copied only
 * when a plain list is asked for, while a FilteredCasks result holds the lists its pointers refer
 * to. Sorts take their keys from per-token columns when these are built and otherwise from the
 * hashes or the collator. The make functions build those columns, and a column answers fastest for
 * casks lying in the very list it was made from.
 */
#include "CatalogFilteredProjection.h"

#include "CaskPointerSorts.h"

#include "catalog/CategoryService.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tarnova {

namespace {

// A stable sort by a key computed once per cask rather than once per comparison.
template <typename KeyOf, typename Before>
void stableSortBy(detail::CaskPointers& casks, KeyOf keyOf, Before before)
{
    using Key = std::decay_t<decltype(keyOf(std::declval<const Cask&>()))>;
    // Each key is stored by value beside its pointer, so the comparisons never call keyOf again.
    // Casks with equal keys keep the order they came in.
    std::vector<std::pair<Key, const Cask*>> decorated;
    decorated.reserve(casks.size());
    for (const Cask* cask : casks)
        decorated.emplace_back(keyOf(*cask), cask);
    std::stable_sort(decorated.begin(), decorated.end(),
                     [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    for (size_t i = 0; i < casks.size(); ++i)
        casks[i] = decorated[i].second;
}

} // namespace

namespace detail {

namespace {

// Stands for a missing added date; later than every real one.
const QString undatedText = QStringLiteral("9999");

QString addedText(const Cask& cask, const AddedDates& addedDates)
{
    const auto found = addedDates.constFind(cask.token);
    return found == addedDates.cend() ? undatedText : *found;
}

} // namespace

// The pointers stay valid only while the list's storage lives unchanged. Taking the list by const
// reference matters too: iterating a shared non-const QList could detach it and leave the pointers
// naming another copy.
CaskPointers pointersTo(const QList<Cask>& casks)
{
    CaskPointers pointers;
    pointers.reserve(size_t(casks.size()));
    for (const Cask& cask : casks)
        pointers.push_back(&cask);
    return pointers;
}

// The result owns its copies and no longer depends on the lists the pointers lead into.
QList<Cask> materialize(const CaskPointers& pointers)
{
    QList<Cask> casks;
    casks.reserve(qsizetype(pointers.size()));
    for (const Cask* cask : pointers)
        casks.append(*cask);
    return casks;
}

void sortByDownloads(CaskPointers& casks, const InstallCounts& counts, const CatalogColumn<qint64>* column)
{
    const bool columnBuilt = column && !column->isEmpty();
    stableSortBy(casks,
                 [&](const Cask& cask) {
                     // The lookup is by address first, so a cask of the column's own catalogue
                     // costs no hashing. A cask the column has no value for falls through to the
                     // counts.
                     if (columnBuilt)
                         if (const qint64* count = column->find(cask))
                             return *count;
                     return counts.value(cask.token, 0);
                 },
                 [](qint64 a, qint64 b) { return a > b; });
}

void sortByAddedDate(CaskPointers& casks, const AddedDates& addedDates, bool newestFirst,
                     const CatalogColumn<QString>* column)
{
    const bool columnBuilt = column && !column->isEmpty();
    stableSortBy(casks,
                 [&](const Cask& cask) {
                     if (columnBuilt)
                         if (const QString* text = column->find(cask))
                             return *text;
                     return addedText(cask, addedDates);
                 },
                 [newestFirst](const QString& a, const QString& b) {
                     // The placeholder "9999" compares greater than the real dates, so undated
                     // casks come first with newestFirst and last without it. Equal texts give 0,
                     // which is false either way, and such casks keep their order.
                     const int order = compareCodePoints(a, b);
                     return newestFirst ? order > 0 : order < 0;
                 });
}

CaskPointers recentlyAddedCasks(const QList<Cask>& casks, const QSet<QString>& recentTokens,
                                const AddedDates& addedDates, bool undatedAreRecent)
{
    // Without a table nothing is dated, and nothing is new for want of a date.
    const bool lacksCount = undatedAreRecent && !addedDates.isEmpty();
    CaskPointers recent;
    for (const Cask& cask : casks)
        if (recentTokens.contains(cask.token) || (lacksCount && !addedDates.contains(cask.token)))
            recent.push_back(&cask);
    return recent;
}

} // namespace detail

namespace {

using namespace detail;

constexpr qsizetype featuredLimit = 100;

// Name order: by rank when both casks have one, else by the collator.
class NameOrder {
public:
    // The cask is kept beside the rank so that its display name is read only when a comparison has
    // to go to the collator.
    struct Key {
        std::optional<qsizetype> rank;
        const Cask* cask = nullptr;
    };

    explicit NameOrder(const CatalogNameRanks& ranks) : ranks_(ranks) {}

    Key keyOf(const Cask& cask) const
    {
        const qsizetype* rank = ranks_.find(cask);
        return {rank ? std::optional(*rank) : std::nullopt, &cask};
    }
    bool before(const Key& a, const Key& b) const
    {
        // Ranks were made from the collator's sort keys, with equal keys sharing a rank, so
        // comparing two numbers stands in for comparing the names. A single missing rank sends the
        // pair to the collator.
        if (a.rank && b.rank)
            return *a.rank < *b.rank;
        return collator_.compare(a.cask->displayName(), b.cask->displayName()) < 0;
    }

private:
    // Held by reference: the ranks must outlive this object, as they do in the sorts below, where
    // it is a local.
    const CatalogNameRanks& ranks_;
    CatalogNameCollator collator_;
};

void sortByName(CaskPointers& casks, const CatalogNameRanks& ranks, bool ascending)
{
    const NameOrder order(ranks);
    stableSortBy(casks, [&](const Cask& cask) { return order.keyOf(cask); },
                 [&](const NameOrder::Key& a, const NameOrder::Key& b) {
                     // Descending order swaps the arguments instead of negating the result.
                     // Negation would make equal names each come before the other, which
                     // std::stable_sort does not allow.
                     return ascending ? order.before(a, b) : order.before(b, a);
                 });
}

// Latest installation first; undated casks after every dated one; name order
// among undated casks and casks installed at the same instant.
void sortByInstalledDate(CaskPointers& casks, const CatalogFilteredProjectionInput& input)
{
    struct Key {
        std::optional<qint64> installedAt;
        NameOrder::Key name;
    };
    const bool columnBuilt = !input.installedDateColumn.isEmpty();
    const NameOrder order(input.nameRanks);
    stableSortBy(casks,
                 [&](const Cask& cask) {
                     // Stays empty for a cask without a date. Both sources give milliseconds since
                     // the epoch, so the order does not depend on whether the column was built.
                     std::optional<qint64> installedAt;
                     if (columnBuilt) {
                         if (const qint64* date = input.installedDateColumn.find(cask))
                             installedAt = *date;
                     } else if (const auto found = input.installedDates.constFind(cask.token);
                                found != input.installedDates.cend()) {
                         installedAt = found->toMSecsSinceEpoch();
                     }
                     return Key{installedAt, order.keyOf(cask)};
                 },
                 [&](const Key& a, const Key& b) {
                     // Two empty dates also compare equal here, so undated casks fall into name
                     // order together with those sharing an instant. Past this test at most one
                     // date is missing, and the last return puts the dated cask first.
                     if (a.installedAt == b.installedAt)
                         return order.before(a.name, b.name);
                     if (a.installedAt && b.installedAt)
                         return *a.installedAt > *b.installedAt;
                     return a.installedAt.has_value();
                 });
}

// Orders the pointers in place; the casks themselves do not move. The columns are passed along
// with the hashes they were made from, so an input without built columns sorts as well.
void sortPointers(SortOption option, CaskPointers& casks, const CatalogFilteredProjectionInput& input)
{
    switch (option) {
    case SortOption::mostPopular: sortByDownloads(casks, input.downloadCounts, &input.downloadCountColumn); return;
    case SortOption::nameAZ: sortByName(casks, input.nameRanks, true); return;
    case SortOption::nameZA: sortByName(casks, input.nameRanks, false); return;
    case SortOption::recentlyInstalled: sortByInstalledDate(casks, input); return;
    case SortOption::newest: sortByAddedDate(casks, input.addedDates, true, &input.addedDateColumn); return;
    case SortOption::oldest: sortByAddedDate(casks, input.addedDates, false, &input.addedDateColumn); return;
    }
}

// Lowercased and composed, so that text written with combining marks finds
// text written with precomposed letters and the other way round.
QString searchForm(const QString& text)
{
    // Accents are kept: a search for "cafe" does not find "café". Query and key must both pass
    // through here, or their letters may differ in case or composition and not match.
    return text.toLower().normalized(QString::NormalizationForm_C);
}

CaskPointers filterPointers(const QString& query, const CaskPointers& casks, const CatalogSearchKeys& searchKeys)
{
    if (query.isEmpty())
        return casks;
    const QString needle = searchForm(query);
    CaskPointers matching;
    for (const Cask* cask : casks) {
        // A cask without a prepared key gets one computed on the spot, so missing keys cost time
        // but do not change what is found.
        const QString* key = searchKeys.find(*cask);
        if (key ? key->contains(needle) : catalogSearchKey(*cask).contains(needle))
            matching.push_back(cask);
    }
    return matching;
}

CaskPointers pagePointers(const CatalogFilteredProjectionInput& input)
{
    struct Visitor {
        const CatalogFilteredProjectionInput& input;

        CaskPointers operator()(const SidebarSelection::Discover& page) const
        {
            switch (page.item) {
            case DiscoverItem::browse:
            case DiscoverItem::topCharts: return pointersTo(input.casks);
            case DiscoverItem::featured: {
                // Sorting comes before the cut, so the page holds the 100 most installed casks; at
                // the cut, casks with equal counts are taken in catalogue order. The search and
                // the chosen sort then work within these 100 only.
                CaskPointers casks = pointersTo(input.casks);
                sortByDownloads(casks, input.downloadCounts, &input.downloadCountColumn);
                if (casks.size() > size_t(featuredLimit))
                    casks.resize(size_t(featuredLimit));
                return casks;
            }
            case DiscoverItem::recentlyAdded:
                return recentlyAddedCasks(input.casks, input.recentTokens, input.addedDates, input.undatedAreRecent);
            }
            return {};
        }
        CaskPointers operator()(const SidebarSelection::Library& page) const
        {
            switch (page.item) {
            case LibraryItem::installed: return pointersTo(input.library.installedCasks);
            case LibraryItem::updates: return pointersTo(input.library.updatableCasks);
            case LibraryItem::adopt: return pointersTo(input.library.adoptableCasks);
            }
            return {};
        }
        CaskPointers operator()(const SidebarSelection::Category& page) const
        {
            // An identifier without an entry gives an empty page.
            const auto found = input.library.casksByCategory.constFind(page.identifier);
            return found == input.library.casksByCategory.cend() ? CaskPointers() : pointersTo(*found);
        }
        CaskPointers operator()(const SidebarSelection::ShelfSetup&) const { return {}; }
        CaskPointers operator()(const SidebarSelection::Maintenance&) const { return {}; }
    };
    return std::visit(Visitor{input}, input.selectedSidebar.value());
}

} // namespace

CatalogNameCollator::CatalogNameCollator(const QLocale& locale)
{
    // Qt's collator compares the C locale's keys by code points, case and
    // all, and ICU's own default there is the POSIX order, which is no better.
    const QByteArray name = locale.language() == QLocale::C ? QByteArray("root") : locale.name().toUtf8();
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(name.constData(), &status);
    // ICU functions do nothing when handed a failed status, so it is reset before the root
    // collator is tried. If that fails too, collator_ stays null and the methods below use Qt's
    // comparison and case folding instead.
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator_ = ucol_open("root", &status);
    }
    // Secondary strength: "Zephyr" equals "zephyr", "é" still differs from "e".
    if (collator_)
        ucol_setStrength(collator_, UCOL_SECONDARY);
}

CatalogNameCollator::~CatalogNameCollator()
{
    if (collator_)
        ucol_close(collator_);
}

int CatalogNameCollator::compare(const QString& a, const QString& b) const
{
    if (!collator_)
        return QString::compare(a, b, Qt::CaseInsensitive);
    return ucol_strcoll(collator_, reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                        reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()));
}

// Byte order of two keys agrees with the collator's order of the two names, and names that differ
// only in case get equal keys. The name ranks rely on both.
QByteArray CatalogNameCollator::sortKey(const QString& name) const
{
    if (!collator_)
        return name.toCaseFolded().toUtf8();
    const auto* text = reinterpret_cast<const UChar*>(name.utf16());
    // Most names fit; a longer one is measured and written again.
    std::array<uint8_t, 256> buffer;
    // ICU returns the full length needed, terminating zero byte included, even when the buffer is
    // too small. A key of 256 bytes is returned from the buffer; one of 257 is written again into
    // an array of exactly that size.
    const int32_t length = ucol_getSortKey(collator_, text, int32_t(name.size()), buffer.data(), int32_t(buffer.size()));
    if (length <= int32_t(buffer.size()))
        return QByteArray(reinterpret_cast<const char*>(buffer.data()), length);
    QByteArray key(length, Qt::Uninitialized);
    ucol_getSortKey(collator_, text, int32_t(name.size()), reinterpret_cast<uint8_t*>(key.data()), length);
    return key;
}

// The page alone, without search text or sort option applied.
QList<Cask> CatalogFilteredProjectionInput::pageCasks() const
{
    return materialize(pagePointers(*this));
}

FilteredCasks CatalogFilteredProjectionInput::filtered() const
{
    // Page, then search, then sort: the page decides what can be found, and sort keys are computed
    // only for casks that matched.
    CaskPointers casks = filterPointers(searchText, pagePointers(*this), searchKeys);
    sortPointers(sortOption, casks, *this);
    // The catalogue and library go along because the pointers lead into their lists. Copies of a
    // QList share its elements, so the addresses stay good after the input is gone.
    return FilteredCasks(this->casks, library, std::move(casks));
}

FilteredCasks::FilteredCasks(QList<Cask> catalogue, CatalogLibrarySnapshot library, std::vector<const Cask*> casks)
    : data_(std::make_shared<const Data>(Data{std::move(catalogue), std::move(library), std::move(casks)}))
{
}

QList<Cask> FilteredCasks::first(qsizetype count) const
{
    QList<Cask> copies;
    // A negative count gives an empty list and one beyond the size gives all: with 3 casks, -1
    // takes 0 and 10 takes 3.
    const qsizetype taken = std::clamp(count, qsizetype(0), size());
    copies.reserve(taken);
    for (qsizetype i = 0; i < taken; ++i)
        copies.append(at(i));
    return copies;
}

bool undatedCasksAreRecent(const QList<Cask>& casks, const AddedDates& addedDates, bool generatedWithinWindow)
{
    // The test for no casks is needed, since 0 >= 0 would pass the comparison below.
    if (!generatedWithinWindow || addedDates.isEmpty() || casks.isEmpty())
        return false;
    const qsizetype dated = std::count_if(casks.cbegin(), casks.cend(),
                                          [&](const Cask& cask) { return addedDates.contains(cask.token); });
    // At least nine in ten casks must be dated, reckoned in whole numbers: of 100 casks, 90 dated
    // give 900 >= 900 and pass, while 89 give 890 and do not.
    return dated * 10 >= casks.size() * 9;
}

// Installations without a date get no entry, which is how the installed-date sort knows them as
// undated.
InstalledDates installedDatesByToken(const QHash<QString, LocalCaskInstallation>& installedCasks)
{
    InstalledDates dates;
    for (auto it = installedCasks.cbegin(); it != installedCasks.cend(); ++it)
        if (it->installedAt)
            dates.insert(it.key(), *it->installedAt);
    return dates;
}

QString catalogSearchKey(const Cask& cask)
{
    // The line breaks keep the fields apart, so a query cannot match the end of the name run
    // together with the start of the token.
    return searchForm(cask.displayName() + QLatin1Char('\n') + cask.token + QLatin1Char('\n')
                      + cask.desc.value_or(QString()));
}

CatalogSearchKeys makeCatalogSearchKeys(const QList<Cask>& casks)
{
    QHash<QString, QString> keys;
    keys.reserve(casks.size());
    // When a token occurs twice, the first cask's key stands for both.
    for (const Cask& cask : casks)
        if (!keys.contains(cask.token))
            keys.insert(cask.token, catalogSearchKey(cask));
    return CatalogSearchKeys(casks, std::move(keys));
}

CatalogNameRanks makeCatalogNameRanks(const QList<Cask>& casks)
{
    // Sort keys turn every later comparison into a byte comparison.
    const CatalogNameCollator collator;
    struct Entry {
        QByteArray key;
        const Cask* cask;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(casks.size()));
    for (const Cask& cask : casks)
        entries.push_back({collator.sortKey(cask.displayName()), &cask});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });

    QHash<QString, qsizetype> ranks;
    ranks.reserve(casks.size());
    qsizetype rank = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A rank is the position of the first entry with that key: "Alpha", "alpha", "Beta" get 0,
        // 0 and 2. The gap is harmless, as ranks are only compared.
        if (i > 0 && entries[i - 1].key != entries[i].key)
            rank = qsizetype(i);
        // Entries come in ascending order, so a repeated token keeps its lowest rank.
        if (!ranks.contains(entries[i].cask->token))
            ranks.insert(entries[i].cask->token, rank);
    }
    return CatalogNameRanks(casks, std::move(ranks));
}

InstallCountColumn makeInstallCountColumn(const QList<Cask>& casks, const InstallCounts& counts)
{
    // With 0 as the missing value the column counts as built even when there are no counts, and it
    // answers for every cask.
    return InstallCountColumn(casks, counts, 0);
}

AddedDateColumn makeAddedDateColumn(const QList<Cask>& casks, const AddedDates& addedDates)
{
    // The placeholder must be the one addedText uses, so that sorting with the column and without
    // it gives the same order.
    return AddedDateColumn(casks, addedDates, undatedText);
}

InstalledDateColumn makeInstalledDateColumn(const QList<Cask>& casks, const InstalledDates& installedDates)
{
    QHash<QString, qint64> times;
    times.reserve(installedDates.size());
    for (auto it = installedDates.cbegin(); it != installedDates.cend(); ++it)
        times.insert(it.key(), it->toMSecsSinceEpoch());
    // No missing value is given, so find returns null for an undated cask and the sort can put it
    // last. Without any dates the column is empty, and the sort looks in the installedDates hash
    // instead.
    return InstalledDateColumn(casks, std::move(times));
}

QList<Cask> filterCasksBySearch(const QString& query, const QList<Cask>& casks, const CatalogSearchKeys& searchKeys)
{
    // Returning the list itself shares its storage, where materialize would copy every cask.
    if (query.isEmpty())
        return casks;
    return materialize(filterPointers(query, pointersTo(casks), searchKeys));
}

QList<Cask> sortCatalogCasks(SortOption option, const QList<Cask>& casks, const CatalogFilteredProjectionInput& input)
{
    CaskPointers pointers = pointersTo(casks);
    sortPointers(option, pointers, input);
    return materialize(pointers);
}

void sortCasksByDownloads(QList<Cask>& casks, const InstallCounts& counts)
{
    CaskPointers pointers = pointersTo(casks);
    sortByDownloads(pointers, counts);
    // The pointers lead into the list being replaced, so the new list is complete before the
    // assignment lets go of the old one.
    casks = materialize(pointers);
}

void sortCasksNewestFirst(QList<Cask>& casks, const AddedDates& addedDates)
{
    CaskPointers pointers = pointersTo(casks);
    // No column is passed, so each date is looked up by token in the table.
    sortByAddedDate(pointers, addedDates, true);
    casks = materialize(pointers);
}

} // namespace tarnova

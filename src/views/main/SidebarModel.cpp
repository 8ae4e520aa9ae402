/*
 * Builds the sidebar as one flat list of captions and rows and serves it to the view as a list
 * model. Counts, categories and the Adopt Apps setting each trigger a rebuild, which makes the
 * full list anew and applies only the differences to the rows on show. A click goes out through
 * the select callback and does not touch the model's own selection; the highlight moves when
 * setSelection is called. The free functions hold the rules for trailing counts, stepping between
 * rows and leaving a page whose row has gone.
 */
#include "SidebarModel.h"

#include "catalog_model/CatalogProjectionCache.h"
#include "support/Localizable.h"
#include "support/UserDefaults.h"

namespace tarnova {

// The badge wins when both counts are there: badge 3 with plain 12 shows the badge. Zero and
// negative counts show nothing.
SidebarTrailing sidebarTrailing(qint64 badgeCount, std::optional<qint64> plainCount)
{
    if (badgeCount >= 1)
        return SidebarTrailing::badge;
    if (plainCount && *plainCount >= 1)
        return SidebarTrailing::plainCount;
    return SidebarTrailing::none;
}

namespace {

// A caption carries no page, which keeps it from being selected or highlighted.
SidebarEntry caption(const QString& key)
{
    return {SidebarEntry::Kind::caption, localized(key), {}, std::nullopt, 0, std::nullopt};
}

SidebarEntry row(const QString& title, const QString& symbol, const SidebarSelection& page, qint64 badge = 0,
                 std::optional<qint64> plain = std::nullopt)
{
    return {SidebarEntry::Kind::row, title, symbol, page, badge, plain};
}

QString discoverSymbol(DiscoverItem item)
{
    switch (item) {
    case DiscoverItem::browse: return QStringLiteral("square.grid.2x2");
    case DiscoverItem::featured: return QStringLiteral("star");
    case DiscoverItem::topCharts: return QStringLiteral("chart.line.uptrend.xyaxis");
    case DiscoverItem::recentlyAdded: return QStringLiteral("clock.badge.checkmark");
    }
    return {};
}

} // namespace

// Makes the complete list in display order from its arguments alone. Updates is the one row given
// a badge count; the other counts are plain.
QList<SidebarEntry> sidebarEntries(const SidebarCounts& counts, bool showAdoptApps,
                                   const QList<SortedCategory>& categories)
{
    QList<SidebarEntry> entries;
    entries.append(caption(LOCALIZABLE_TEXT("DISCOVER")));
    for (const DiscoverItem item : allDiscoverItems)
        entries.append(row(title(item), discoverSymbol(item), SidebarSelection::discover(item)));

    entries.append(caption(LOCALIZABLE_TEXT("LIBRARY")));
    entries.append(row(localized(QStringLiteral("sidebar.installed")), QStringLiteral("arrow.down.to.line"),
                       SidebarSelection::library(LibraryItem::installed), 0, counts.installed));
    entries.append(row(localized(QStringLiteral("sidebar.updates")), QStringLiteral("arrow.triangle.2.circlepath"),
                       SidebarSelection::library(LibraryItem::updates), counts.updates));
    if (showAdoptApps)
        entries.append(row(localized(QStringLiteral("Adopt Apps")), QStringLiteral("tray.and.arrow.down"),
                           SidebarSelection::library(LibraryItem::adopt), 0, counts.adoptable));

    entries.append(caption(LOCALIZABLE_TEXT("MANAGE")));
    entries.append(row(localized(QStringLiteral("sidebar.shelfSetup")), QStringLiteral("books.vertical"),
                       SidebarSelection::shelfSetup()));
    entries.append(caption(LOCALIZABLE_TEXT("MAINTENANCE")));
    entries.append(row(localized(QStringLiteral("sidebar.health")), QStringLiteral("stethoscope"),
                       SidebarSelection::maintenance()));

    entries.append(caption(LOCALIZABLE_TEXT("CATEGORIES")));
    for (const SortedCategory& category : categories) {
        // A category missing from the counts gets no plain count rather than 0, so the model
        // reports -1 for it.
        const auto count = counts.categories.constFind(category.id);
        entries.append(row(localizedCategoryName(category.id, category.definition.displayName),
                           category.definition.icon, SidebarSelection::category(category.id), 0,
                           count == counts.categories.cend() ? std::nullopt : std::optional<qint64>(*count)));
    }
    return entries;
}

// Only the sign of step matters, and captions are skipped. With captions at 0 and 5, going down
// from 4 gives 6, while going up from 1 finds no row and stays at 1. There is no wrapping, and a
// start outside the list comes back unchanged.
int sidebarRowAfter(const QList<SidebarEntry>& entries, int from, int step)
{
    if (from < 0 || from >= entries.size() || step == 0)
        return from;
    const int direction = step > 0 ? 1 : -1;
    for (int at = from + direction; at >= 0 && at < entries.size(); at += direction) {
        if (entries.at(at).kind == SidebarEntry::Kind::row)
            return at;
    }
    return from;
}

// The first row under a caption reveals the caption too: row 6 below a caption at 5 gives 5. Any
// other index is returned as it is.
int sidebarEntryToReveal(const QList<SidebarEntry>& entries, int row)
{
    if (row > 0 && row < entries.size() && entries.at(row - 1).kind == SidebarEntry::Kind::caption)
        return row - 1;
    return row;
}

// An empty result means the selection can stay. Only the Adopt Apps page loses its row, and
// Installed takes its place.
std::optional<SidebarSelection> pageAfterShowAdoptAppsChange(bool showAdoptApps, const SidebarSelection& selection)
{
    if (!showAdoptApps && selection == SidebarSelection::library(LibraryItem::adopt))
        return SidebarSelection::library(LibraryItem::installed);
    return std::nullopt;
}

SidebarModel::SidebarModel(UserDefaults& defaults, std::function<void(const SidebarSelection&)> select,
                           QObject* parent)
    : QAbstractListModel(parent), defaults_(defaults), select_(std::move(select)),
      showAdoptApps_(readShowAdoptApps(defaults))
{
    entries_ = sidebarEntries(counts_, showAdoptApps_, categories_);
    // The signal reports every key, so others are ignored here. With the model as context, the
    // connection ends when the model is destroyed.
    connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == showAdoptAppsKey)
            handleShowAdoptAppsChange();
    });
}

bool SidebarModel::readShowAdoptApps(const UserDefaults& defaults)
{
    // A setting that was never stored counts as on.
    return defaults.boolValue(showAdoptAppsKey).value_or(true);
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root, an invalid index, has rows.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const SidebarEntry& entry = entries_.at(index.row());
    switch (role) {
    case KindRole:
        return entry.kind == SidebarEntry::Kind::caption ? QStringLiteral("caption") : QStringLiteral("row");
    case TitleRole: return entry.title;
    case SymbolRole: return entry.symbol;
    case PageRole: return entry.page ? entry.page->id() : QString();
    case SelectedRole: return entry.page && *entry.page == selection_;
    case BadgeCountRole: return entry.badgeCount;
    // -1 tells the view there is no count, as distinct from a count of 0.
    case PlainCountRole: return entry.plainCount ? *entry.plainCount : -1;
    case TrailingRole:
        switch (sidebarTrailing(entry.badgeCount, entry.plainCount)) {
        case SidebarTrailing::badge: return QStringLiteral("badge");
        case SidebarTrailing::plainCount: return QStringLiteral("count");
        case SidebarTrailing::none: return QStringLiteral("none");
        }
    }
    return {};
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    return {{KindRole, "kind"},           {TitleRole, "title"},     {SymbolRole, "symbol"},
            {PageRole, "page"},           {SelectedRole, "selected"}, {BadgeCountRole, "badgeCount"},
            {PlainCountRole, "plainCount"}, {TrailingRole, "trailing"}};
}

void SidebarModel::setSelection(const SidebarSelection& selection)
{
    if (selection == selection_)
        return;
    selection_ = selection;
    // The selection changes no other role and moves no row. The whole range is announced, which
    // covers both the row losing the highlight and the one gaining it.
    if (!entries_.isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(entries_.size()) - 1), {SelectedRole});
}

void SidebarModel::setCounts(const SidebarCounts& counts)
{
    if (counts == counts_)
        return;
    counts_ = counts;
    rebuild();
}

void SidebarModel::setCategories(const QList<SortedCategory>& categories)
{
    if (categories == categories_)
        return;
    categories_ = categories;
    rebuild();
}

// Hands the page to the callback and leaves selection_ alone. An id that matches no row, such as
// Adopt Apps while it is hidden, does nothing.
void SidebarModel::select(const QString& pageId)
{
    for (const SidebarEntry& entry : std::as_const(entries_)) {
        if (entry.page && entry.page->id() == pageId) {
            if (select_)
                select_(*entry.page);
            return;
        }
    }
}

// Example: from A, B, C to A, B, X, C the head is 2 and the tail 1, so nothing is removed and X is
// inserted at 2.
void SidebarModel::rebuild()
{
    QList<SidebarEntry> entries = sidebarEntries(counts_, showAdoptApps_, categories_);
    // A row of the same kind and page stays, so that the list keeps its rows
    // and scroll position: only the rows between the alike ones at either
    // end go and come (the categories once their list arrives, Adopt Apps),
    // and a row that stays changes where its text or count did.
    const auto alike = [](const SidebarEntry& a, const SidebarEntry& b) { return a.kind == b.kind && a.page == b.page; };
    const qsizetype before = entries_.size();
    const qsizetype after = entries.size();
    qsizetype head = 0;
    while (head < before && head < after && alike(entries_.at(head), entries.at(head)))
        ++head;
    // The tail may only use what the head left over. Captions have no page and are all alike, so
    // without this bound one entry could be counted at both ends and the sizes below would go
    // negative.
    qsizetype tail = 0;
    while (tail < before - head && tail < after - head
           && alike(entries_.at(before - 1 - tail), entries.at(after - 1 - tail)))
        ++tail;
    // Removal comes before insertion, so that entries_ then holds just the head and the tail,
    // joined at index head.
    if (const qsizetype going = before - head - tail; going > 0) {
        beginRemoveRows({}, static_cast<int>(head), static_cast<int>(head + going - 1));
        entries_.remove(head, going);
        endRemoveRows();
    }
    if (const qsizetype coming = after - head - tail; coming > 0) {
        beginInsertRows({}, static_cast<int>(head), static_cast<int>(head + coming - 1));
        // The new middle goes between the two kept parts; entries_.mid(head) is the old tail,
        // still with its old texts and counts.
        entries_ = entries_.mid(0, head) + entries.mid(head, coming) + entries_.mid(head);
        endInsertRows();
    }
    // Both lists now have the same length and the same kind and page at each index, so they can be
    // compared position by position. Inserted rows are already equal; only kept rows with a new
    // title, symbol or count are announced.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i) == entries_.at(i))
            continue;
        entries_[i] = entries.at(i);
        const QModelIndex changed = index(static_cast<int>(i));
        Q_EMIT dataChanged(changed, changed);
    }
}

// Reads the setting again and stops if its effective value is the same, for instance when true is
// stored where nothing was. The row is removed before the callback runs, so whoever it tells finds
// the list already up to date. selection_ itself waits for setSelection.
void SidebarModel::handleShowAdoptAppsChange()
{
    const bool show = readShowAdoptApps(defaults_);
    if (show == showAdoptApps_)
        return;
    showAdoptApps_ = show;
    rebuild();
    if (const std::optional<SidebarSelection> page = pageAfterShowAdoptAppsChange(show, selection_); page && select_)
        select_(*page);
}

} // namespace tarnova

/*
 * Derives the top bar's titles, help texts and menu rows from plain values set from outside.
 * Setters go through assign, which raises the one signal that the changeable properties share, so
 * a new input makes bindings read the derived texts again. Menu choices arrive as ints and are
 * matched against the known options before use. A chosen sort is only announced: sortOption_ stays
 * as it is until setSortOption is called.
 */
#include "TopBarState.h"

#include "catalog/CaskAnalytics.h"
#include "support/Analytics.h"
#include "support/CatalogVocabulary.h"
#include "support/Localizable.h"

#include <QVariantMap>

namespace tarnova {

namespace {

// Searches the known options instead of casting, so a number that matches none yields nothing
// rather than an invalid enum value.
std::optional<SortOption> sortOptionFromInt(int value)
{
    for (const SortOption option : allSortOptions) {
        if (static_cast<int>(option) == value)
            return option;
    }
    return std::nullopt;
}

} // namespace

// The early return keeps a binding that writes back the same value from setting off another round
// of updates.
template <typename T>
void TopBarState::assign(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void TopBarState::setIsUpdatingAll(bool value) { assign(isUpdatingAll_, value); }
void TopBarState::setIsUpdatingHomebrew(bool value) { assign(isUpdatingHomebrew_, value); }
void TopBarState::setGreedyUpdates(bool value) { assign(greedyUpdates_, value); }
void TopBarState::setUpdateAllCount(int count) { assign(updateAllCount_, count); }
void TopBarState::setSortOption(int option) { assign(sortOption_, option); }
void TopBarState::setAnalyticsPeriod(int period) { assign(analyticsPeriod_, period); }
void TopBarState::setRecentWindow(int days) { assign(recentWindow_, days); }

QString TopBarState::updateAllTitle() const
{
    return isUpdatingAll_ ? localized(QStringLiteral("Updating…")) : localized(QStringLiteral("Update All"));
}

QString TopBarState::updateAllHelp() const
{
    return isUpdatingHomebrew_ ? localized(QStringLiteral("Wait for the current action to finish."))
                               : localized(QStringLiteral("Update All"));
}

QString TopBarState::updateAllMessage() const
{
    return LocalizedStringResource::alertUpdateAllConfirmation(updateAllCount_).toString();
}

QString TopBarState::greedySymbol() const
{
    return greedyUpdates_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

QString TopBarState::sortTitle() const
{
    const std::optional<SortOption> option = sortOptionFromInt(sortOption_);
    return option ? title(*option) : QString();
}

QString TopBarState::periodTitle() const
{
    for (const AnalyticsPeriod period : allAnalyticsPeriods) {
        if (static_cast<int>(period) == analyticsPeriod_)
            return title(period);
    }
    return {};
}

// The held value is the window's days, not a position in the menu; days that match no window give
// an empty title.
QString TopBarState::windowTitle() const
{
    const std::optional<RecentlyAddedWindow> window = recentlyAddedWindowFromRaw(recentWindow_);
    return window ? title(*window) : QString();
}

QString TopBarState::sortAccessibleName() const
{
    return localized(QStringLiteral("topBar.accessibility.sort"), {sortTitle()});
}

QString TopBarState::periodAccessibleName() const
{
    return localized(QStringLiteral("topBar.accessibility.timeRange"), {periodTitle()});
}

QString TopBarState::windowAccessibleName() const
{
    return localized(QStringLiteral("topBar.accessibility.timeRange"), {windowTitle()});
}

// "value" carries the same number that periodTitle compares with, so a row's value can go straight
// to setAnalyticsPeriod.
QVariantList TopBarState::periodRows()
{
    QVariantList rows;
    for (const AnalyticsPeriod period : allAnalyticsPeriods)
        rows.append(QVariantMap{{QStringLiteral("value"), static_cast<int>(period)}, {QStringLiteral("title"), title(period)}});
    return rows;
}

QVariantList TopBarState::windowRows()
{
    QVariantList rows;
    for (const RecentlyAddedWindow window : allRecentlyAddedWindows)
        rows.append(QVariantMap{{QStringLiteral("value"), static_cast<int>(rawValue(window))},
                                {QStringLiteral("title"), title(window)}});
    return rows;
}

void TopBarState::chooseSort(int option)
{
    const std::optional<SortOption> chosen = sortOptionFromInt(option);
    if (!chosen)
        return;
    // The comparison has to come before the signal: a directly connected receiver may call
    // setSortOption at once, after which the choice would look unchanged and go unreported.
    if (option != sortOption_)
        trackSortChanged(*chosen);
    Q_EMIT sortOptionChosen(option);
}

} // namespace tarnova

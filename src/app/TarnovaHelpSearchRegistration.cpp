/*
 * Keeps the Help menu's search text, its results and its empty line in step. setQuery is where the
 * stored matches change; results, the empty text and choose all read them, so a position given to
 * choose counts in the current matches. clear goes through setQuery as well and so sends the same
 * signals.
 */
#include "TarnovaHelpSearchRegistration.h"

#include "TarnovaCommands.h"

#include <QVariantMap>

namespace tarnova {

TarnovaHelpSearchRegistration::TarnovaHelpSearchRegistration(std::function<void(HelpTopic)> showTopic,
                                                             QObject* parent)
    : QObject(parent), handler_(std::move(showTopic))
{
}

void TarnovaHelpSearchRegistration::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    QList<SearchItem> matches;
    // The matches are used right after this call, so the handler has to call back before it
    // returns.
    handler_.searchForItems(query_, resultLimit, [&matches](const QList<SearchItem>& found) { matches = found; });
    // Compared before the move replaces the old list.
    const bool resultsDiffer = matches != matches_;
    matches_ = std::move(matches);
    // After the results, so that the empty line never reads a stale count.
    Q_EMIT queryChanged();
    if (resultsDiffer)
        Q_EMIT resultsChanged();
}

QVariantList TarnovaHelpSearchRegistration::results() const
{
    QVariantList results;
    for (const SearchItem& item : matches_) {
        const QStringList titles = handler_.localizedTitles(QVariant::fromValue(item));
        // value(0) gives an empty string if the handler returns no titles.
        results.append(QVariantMap{{QStringLiteral("title"), titles.value(0)},
                                   {QStringLiteral("text"), menuItemText(titles.value(0))}});
    }
    return results;
}

QString TarnovaHelpSearchRegistration::emptyItemText() const
{
    return menuItemText(emptyText());
}

void TarnovaHelpSearchRegistration::choose(int index)
{
    if (index >= 0 && index < matches_.size())
        handler_.performAction(QVariant::fromValue(matches_.at(index)));
}

void TarnovaHelpSearchRegistration::clear()
{
    setQuery(QString());
}

} // namespace tarnova

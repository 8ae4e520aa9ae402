/*
 * Finds help topics by the words a user types and passes the chosen one on. Each topic becomes one
 * SearchItem when the handler is constructed, its name and keywords joined into a single text, and
 * a query is a plain scan over those items. A chosen item comes back wrapped in a QVariant, is
 * checked for its type and reaches the callback through the event loop.
 */
#include "HelpSearch.h"

#include "support/Localizable.h"

namespace tarnova {
namespace {

// The words, besides the topic's own name, that find each topic, among them
// any other name the topic goes by.
struct SearchWords {
    // Pointers to string literals, which live as long as the program. They are matched as written
    // here, without a lookup in the localisation table.
    QList<const char16_t*> keywords;
};

SearchWords searchWords(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::gettingStarted:
        return {{u"Tarnova Help", u"welcome", u"browse", u"catalog", u"discover", u"manage"}};
    case HelpTopic::homebrew:
        return {{u"brew", u"install homebrew", u"setup", u"binary", u"custom location", u"prefix"}};
    case HelpTopic::installAndUpdate:
        return {{u"Updating Apps", u"install", u"update", u"upgrade", u"greedy", u"download", u"cancel"}};
    case HelpTopic::adoption:
        return {{u"adopt", u"existing app", u"package installer", u"manage app"}};
    case HelpTopic::brewfiles:
        return {{u"Shelf Setup", u"brewfile", u"export", u"import", u"backup", u"move apps", u"ignored apps"}};
    case HelpTopic::maintenance:
        return {{u"Health", u"doctor", u"cleanup", u"clean up", u"cache", u"disk space", u"old versions", u"orphaned"}};
    case HelpTopic::permissions:
        return {{u"App Management Permission", u"permission", u"privacy", u"security", u"app management",
                 u"system settings"}};
    case HelpTopic::troubleshooting:
        return {{u"error", u"failure", u"repair", u"replace", u"reinstall", u"diagnose"}};
    }
    // A value outside the enumeration gets no keywords and would be found by its name alone.
    return {};
}

} // namespace

// The query is quoted with its blanks tidied: "  foo   bar " is reported as "foo bar".
QString helpSearchEmptyText(const QString& query, qsizetype resultCount)
{
    const QString words = query.simplified();
    if (words.isEmpty() || resultCount > 0)
        return {};
    return localized(QStringLiteral("help.search.noResults"), {words});
}

// Words match as substrings and in any order: with English titles, "app move" finds Brewfiles
// through its keyword "move apps". An empty list matches everything, so matchingItems turns such
// queries away first.
bool SearchItem::matches(const QStringList& words) const
{
    for (const QString& word : words) {
        if (!searchText.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

TarnovaHelpSearchHandler::TarnovaHelpSearchHandler(std::function<void(HelpTopic)> onSelect, QObject* parent)
    : QObject(parent), onSelect_(std::move(onSelect)), items_(makeSearchItems())
{
}

void TarnovaHelpSearchHandler::setOnSelect(std::function<void(HelpTopic)> onSelect)
{
    // A choice already queued by performAction uses the new callback, as the member is read only
    // when the queued call runs.
    onSelect_ = std::move(onSelect);
}

QList<SearchItem> TarnovaHelpSearchHandler::matchingItems(const QString& searchString, qsizetype resultLimit) const
{
    // Needed because the limit is compared after an item is appended: a limit of 0 would never
    // equal the size, and every match would be returned.
    if (resultLimit < 1)
        return {};
    // Trimmed, then split at every blank; a run of blanks separates two words.
    const QStringList words = searchString.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QList<SearchItem> matches;
    for (const SearchItem& item : items_) {
        if (!item.matches(words))
            continue;
        matches.append(item);
        if (matches.size() == resultLimit)
            break;
    }
    return matches;
}

void TarnovaHelpSearchHandler::searchForItems(const QString& searchString, qsizetype resultLimit,
                                              const MatchedItemHandler& matchedItemHandler) const
{
    // Runs on the calling thread, also when the list is empty. The handler must hold a function,
    // since calling an empty std::function throws.
    matchedItemHandler(matchingItems(searchString, resultLimit));
}

QStringList TarnovaHelpSearchHandler::localizedTitles(const QVariant& item) const
{
    if (item.metaType() != QMetaType::fromType<SearchItem>())
        return {};
    return {item.value<SearchItem>().title};
}

void TarnovaHelpSearchHandler::performAction(const QVariant& item)
{
    // Without this check a foreign value would convert to a default SearchItem, whose topic is
    // gettingStarted, and that page would be chosen.
    if (item.metaType() != QMetaType::fromType<SearchItem>())
        return;
    const HelpTopic topic = item.value<SearchItem>().topic;
    // Returns before the choice is acted on; the callback current at that
    // moment runs, and nothing runs once the handler is gone.
    QMetaObject::invokeMethod(
        this,
        [this, topic] {
            if (onSelect_)
                onSelect_(topic);
        },
        Qt::QueuedConnection);
}

SearchItem TarnovaHelpSearchHandler::makeSearchItem(HelpTopic topic)
{
    // Listed under the name the help window gives the topic, so that the menu and the window agree.
    const QString name = title(topic);
    QStringList parts{name};
    for (const char16_t* keyword : searchWords(topic).keywords)
        parts.append(QString::fromUtf16(keyword));
    // Joined with blanks so that no match spans two keywords, as a query word never contains a
    // blank.
    return {topic, name, parts.join(u' ')};
}

QList<SearchItem> TarnovaHelpSearchHandler::makeSearchItems()
{
    QList<SearchItem> items;
    for (HelpTopic topic : allHelpTopics())
        items.append(makeSearchItem(topic));
    return items;
}

} // namespace tarnova

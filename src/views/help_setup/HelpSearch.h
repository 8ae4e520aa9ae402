#pragma once

#include "HelpTopic.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace tarnova {

// One help topic as the Help menu's search lists it.
struct SearchItem {
    HelpTopic topic = HelpTopic::gettingStarted;
    // The entry shown among the results: the topic's name in the help window.
    QString title;
    // What a query is matched against: the topic's name and keywords.
    QString searchText;

    // Whether every word occurs somewhere in searchText, letter case ignored.
    bool matches(const QStringList& words) const;

    bool operator==(const SearchItem&) const = default;
};

// The line the Help menu shows under a search that found no topic; empty
// while the query has no words or something was found.
QString helpSearchEmptyText(const QString& query, qsizetype resultCount);

// Answers the Help menu's search over the help topics and performs the
// result the user chooses. The search entry points may run on any thread:
// they read only the items, which never change after construction.
class TarnovaHelpSearchHandler : public QObject {
    Q_OBJECT
public:
    using MatchedItemHandler = std::function<void(const QList<SearchItem>&)>;

    // onSelect runs on this object's thread when a result is chosen.
    explicit TarnovaHelpSearchHandler(std::function<void(HelpTopic)> onSelect, QObject* parent = nullptr);

    // Replaces the choice callback; on this object's thread only.
    void setOnSelect(std::function<void(HelpTopic)> onSelect);

    const QList<SearchItem>& items() const { return items_; }

    // The items that hold every word of the search text, in topic order, at
    // most resultLimit of them.
    QList<SearchItem> matchingItems(const QString& searchString, qsizetype resultLimit) const;
    // Calls the handler once, before returning, with the matching items.
    void searchForItems(const QString& searchString, qsizetype resultLimit,
                        const MatchedItemHandler& matchedItemHandler) const;
    // The titles of a search item; nothing for any other value.
    QStringList localizedTitles(const QVariant& item) const;
    // Hands a search item's topic to onSelect through this object's event
    // loop and returns at once; any other value is ignored.
    void performAction(const QVariant& item);

    static SearchItem makeSearchItem(HelpTopic topic);
    static QList<SearchItem> makeSearchItems();

private:
    std::function<void(HelpTopic)> onSelect_;
    const QList<SearchItem> items_;
};

} // namespace tarnova

Q_DECLARE_METATYPE(tarnova::SearchItem)

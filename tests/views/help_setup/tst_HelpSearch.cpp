/*
 * Feeds queries to TarnovaHelpSearchHandler and compares the hits, titles and chosen topics with
 * literal expectations. A query goes in through matchingItems, which returns the hits, or
 * searchForItems, which hands them to a callback; a hit wrapped in a QVariant can then go to
 * localizedTitles or performAction. Searching answers at once, whereas a choice reaches the select
 * callback from the event loop, so the test of choosing has to let that loop run.
 * helpSearchEmptyText is checked separately, from a query and a count of hits.
 */
#include "views/help_setup/HelpSearch.h"

#include <QtTest>

using namespace tarnova;

namespace {

// Keeps order and repeats, so comparing the result also catches a wrong ranking or a topic found
// twice.
QList<HelpTopic> topicsOf(const QList<SearchItem>& items)
{
    QList<HelpTopic> topics;
    for (const SearchItem& item : items)
        topics.append(item.topic);
    return topics;
}

} // namespace

class tst_HelpSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matching_data();
    void matching();
    void itemsHoldTitleTopicNameAndKeywords();
    void searchAnswersOnceBeforeReturning();
    void titlesOnlyForSearchItems();
    void performingHandsTheTopicOnLater();
    void emptyText_data();
    void emptyText();
};

void tst_HelpSearch::matching_data()
{
    using T = HelpTopic;
    QTest::addColumn<QString>("query");
    // A streamed value must have exactly its column's type, hence the qsizetype(...) around each
    // limit: a bare 10 is an int and would not fit.
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<QList<HelpTopic>>("expected");
    QTest::newRow("limit 0") << "brew" << qsizetype(0) << QList<T>{};
    QTest::newRow("negative limit") << "brew" << qsizetype(-1) << QList<T>{};
    // U+2028 counts as white space too, so no word is left. "Every word must occur" would then
    // hold for any item, yet the answer has to be empty.
    QTest::newRow("blanks and line breaks") << " \t\n\u2028 " << qsizetype(10) << QList<T>{};
    QTest::newRow("brew") << "brew" << qsizetype(10) << QList<T>{T::homebrew, T::brewfiles};
    QTest::newRow("letter case ignored") << "BREW" << qsizetype(10) << QList<T>{T::homebrew, T::brewfiles};
    QTest::newRow("shelf setup") << "shelf" << qsizetype(10) << QList<T>{T::brewfiles};
    QTest::newRow("cleaning up") << "clean" << qsizetype(10) << QList<T>{T::maintenance};
    QTest::newRow("install, in topic order")
        << "install" << qsizetype(10) << QList<T>{T::homebrew, T::installAndUpdate, T::adoption, T::troubleshooting};
    // The limit cuts the tail of the four hits in the row above and keeps their order.
    QTest::newRow("install, limit 2") << "install" << qsizetype(2) << QList<T>{T::homebrew, T::installAndUpdate};
    QTest::newRow("inside a longer word")
        << "stall" << qsizetype(10) << QList<T>{T::homebrew, T::installAndUpdate, T::adoption, T::troubleshooting};
    QTest::newRow("every word must occur") << "app management" << qsizetype(10) << QList<T>{T::permissions};
    QTest::newRow("words in any order, runs of blanks")
        << "  Management\t\n app " << qsizetype(10) << QList<T>{T::permissions};
    // "brew" alone finds two topics and "repair" finds Troubleshooting, but no single item has
    // both words, and hits for separate words are not merged.
    QTest::newRow("no item holds both") << "brew repair" << qsizetype(10) << QList<T>{};
    // Letter case is folded, accents are not.
    QTest::newRow("diacritics count") << "pr\u00E9fix" << qsizetype(10) << QList<T>{};
    QTest::newRow("the topic's localised name") << "started" << qsizetype(10) << QList<T>{T::gettingStarted};
    QTest::newRow("another name of the topic") << "updating" << qsizetype(10) << QList<T>{T::installAndUpdate};
}

void tst_HelpSearch::matching()
{
    QFETCH(QString, query);
    QFETCH(qsizetype, limit);
    QFETCH(QList<HelpTopic>, expected);
    const TarnovaHelpSearchHandler handler([](HelpTopic) {});
    QCOMPARE(topicsOf(handler.matchingItems(query, limit)), expected);
}

void tst_HelpSearch::itemsHoldTitleTopicNameAndKeywords()
{
    const TarnovaHelpSearchHandler handler([](HelpTopic) {});
    // One item per topic, in the order of allHelpTopics. The index computed below relies on this,
    // as do the fixed positions 0, 1 and 3 in later tests.
    QCOMPARE(topicsOf(handler.items()), allHelpTopics());
    // Listed by the name the help window shows.
    const SearchItem& permissions = handler.items().at(allHelpTopics().indexOf(HelpTopic::permissions));
    QCOMPARE(permissions.title, QStringLiteral("Permissions"));
    // One string holds the title, the longer name and the keywords, which is how "app management"
    // in matching_data finds a topic titled just "Permissions".
    QCOMPARE(permissions.searchText, QStringLiteral("Permissions App Management Permission permission privacy "
                                                    "security app management system settings"));
}

void tst_HelpSearch::searchAnswersOnceBeforeReturning()
{
    const TarnovaHelpSearchHandler handler([](HelpTopic) {});
    QList<QList<SearchItem>> answers;
    handler.searchForItems(QStringLiteral("repair"), 5, [&](const QList<SearchItem>& items) { answers.append(items); });
    // No event loop runs between the call and this check, so the callback must have run inside
    // searchForItems, and exactly once.
    QCOMPARE(answers.size(), 1);
    QCOMPARE(topicsOf(answers.first()), QList<HelpTopic>{HelpTopic::troubleshooting});

    // A search without hits still calls back, with an empty list; otherwise a caller could not
    // tell "nothing found" from "not answered yet".
    handler.searchForItems(QStringLiteral("nothing like this"), 5,
                           [&](const QList<SearchItem>& items) { answers.append(items); });
    QCOMPARE(answers.size(), 2);
    QVERIFY(answers.last().isEmpty());
}

void tst_HelpSearch::titlesOnlyForSearchItems()
{
    const TarnovaHelpSearchHandler handler([](HelpTopic) {});
    const SearchItem item = handler.items().at(1);
    QCOMPARE(handler.localizedTitles(QVariant::fromValue(item)), QStringList{QStringLiteral("Homebrew Setup")});
    // The variant must hold a SearchItem. The bare title string and the invalid variant both give
    // an empty list.
    QCOMPARE(handler.localizedTitles(QVariant(item.title)), QStringList{});
    QCOMPARE(handler.localizedTitles(QVariant()), QStringList{});
}

void tst_HelpSearch::performingHandsTheTopicOnLater()
{
    QList<HelpTopic> chosen;
    // setOnSelect has to replace this callback rather than add to it: if it still ran, the test
    // would fail here.
    TarnovaHelpSearchHandler handler([](HelpTopic) { QFAIL("replaced callback ran"); });
    handler.setOnSelect([&](HelpTopic topic) { chosen.append(topic); });
    const QVariant adoption = QVariant::fromValue(handler.items().at(3));

    handler.performAction(adoption);
    // This string spells a topic's raw value but is no SearchItem. Were it accepted, chosen would
    // end up with two entries.
    handler.performAction(QVariant(QStringLiteral("adoption")));
    // Still empty because performAction only queues the choice; the QTRY_COMPARE below runs the
    // event loop that delivers it.
    QVERIFY(chosen.isEmpty());
    QTRY_COMPARE(chosen, QList<HelpTopic>{HelpTopic::adoption});

    // A choice still queued when the handler goes away is dropped.
    auto gone = std::make_unique<TarnovaHelpSearchHandler>([&](HelpTopic topic) { chosen.append(topic); });
    gone->performAction(QVariant::fromValue(gone->items().at(0)));
    // The handler goes before the event loop has run. A late call would append gettingStarted, the
    // topic of item 0, and the last comparison would fail.
    gone.reset();
    QCoreApplication::processEvents();
    QCOMPARE(chosen, QList<HelpTopic>{HelpTopic::adoption});
}

void tst_HelpSearch::emptyText_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<qsizetype>("found");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing typed") << "" << qsizetype(0) << "";
    QTest::newRow("only blanks") << " \t " << qsizetype(0) << "";
    // A non-zero count silences the text whatever the query says.
    QTest::newRow("something found") << "brew" << qsizetype(2) << "";
    // Outer blanks are dropped and each inner run becomes one space, so "  no\tsuch  topic " is
    // quoted as "no such topic".
    QTest::newRow("nothing found, blanks folded")
        << "  no\tsuch  topic " << qsizetype(0) << "No help topic matches \u201Cno such topic\u201D.";
}

void tst_HelpSearch::emptyText()
{
    QFETCH(QString, query);
    QFETCH(qsizetype, found);
    QFETCH(QString, expected);
    QCOMPARE(helpSearchEmptyText(query, found), expected);
}

// A QCoreApplication is enough here: the queued choice needs an event loop but no window system.
QTEST_GUILESS_MAIN(tst_HelpSearch)
#include "tst_HelpSearch.moc"

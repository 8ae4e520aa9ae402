/*
 * Pins the exact strings behind sidebar selections, cask actions, time windows and sort options,
 * and the way BoundedMemoizedValues evicts and keeps entries. Qt Test runs the private slots on
 * one tst_Vocabulary object, and the slot ending in _data fills the table that its namesake then
 * checks row by row. The tests share no members: caches, counters and translation overrides live
 * on each test's own stack, so the order of the tests does not matter. Most cache tests tell a hit
 * from a miss by counting how often the compute callback ran.
 */
#include "support/BoundedMemoizedValues.h"
#include "support/CaskAction.h"
#include "support/CatalogVocabulary.h"
#include "support/Localizable.h"
#include "support/SidebarSelection.h"

#include <QtTest>

using namespace tarnova;

class tst_Vocabulary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sidebarIdentifiers_data();
    void sidebarIdentifiers();
    void sidebarEquality();
    void rawValuesMatchExactly();
    void actionWords();
    void recentlyAddedWindows();
    void sortOptions();
    void memoCacheKeepsRecentlyUsed();
    void memoCacheOfOneRecomputesOnAlternation();
    void memoCacheValueOutlivesTheNextMiss();
    void memoCacheDropsWhatIsRemoved();
};

void tst_Vocabulary::sidebarIdentifiers_data()
{
    QTest::addColumn<SidebarSelection>("selection");
    QTest::addColumn<QString>("id");
    QTest::newRow("category") << SidebarSelection::category(QStringLiteral("developer-tools"))
                              << QStringLiteral("category.developer-tools");
    // An empty category still yields the prefix with its dot, so the id is not empty even when the
    // category is.
    QTest::newRow("empty category") << SidebarSelection::category(QString()) << QStringLiteral("category.");
    QTest::newRow("shelf setup") << SidebarSelection::shelfSetup() << QStringLiteral("manage.shelfSetup");
    QTest::newRow("maintenance") << SidebarSelection::maintenance() << QStringLiteral("maintenance.health");
    // The id carries the raw text, space included, and not the enumerator's spelling
    // recentlyAdded.
    QTest::newRow("recently added keeps its space")
        << SidebarSelection::discover(DiscoverItem::recentlyAdded) << QStringLiteral("discover.Recently Added");
    QTest::newRow("adopt") << SidebarSelection::library(LibraryItem::adopt) << QStringLiteral("library.Adopt Apps");
}

void tst_Vocabulary::sidebarIdentifiers()
{
    QFETCH(SidebarSelection, selection);
    QFETCH(QString, id);
    QCOMPARE(selection.id(), id);
}

void tst_Vocabulary::sidebarEquality()
{
    // Category text is compared with its case, so two spellings of one word are two selections.
    QVERIFY(SidebarSelection::category(QStringLiteral("Games")) != SidebarSelection::category(QStringLiteral("games")));
    QVERIFY(SidebarSelection::library(LibraryItem::installed) == SidebarSelection::library(LibraryItem::installed));
    QVERIFY(SidebarSelection::shelfSetup() != SidebarSelection::maintenance());
    QVERIFY(SidebarSelection() == SidebarSelection::discover(DiscoverItem::browse));
    // Equal selections built separately must hash alike, or a lookup in a QHash would miss them.
    QCOMPARE(qHash(SidebarSelection::category(QStringLiteral("x"))), qHash(SidebarSelection::category(QStringLiteral("x"))));
}

void tst_Vocabulary::rawValuesMatchExactly()
{
    // Lookup goes by the raw text and not the enumerator name: "adopt" finds nothing while "Adopt
    // Apps" does. Case counts too, as the two spellings of updateAll show.
    QCOMPARE(libraryItemFromRaw(u"adopt"), std::nullopt);
    QCOMPARE(libraryItemFromRaw(u"Adopt Apps"), LibraryItem::adopt);
    QCOMPARE(discoverItemFromRaw(u"top charts"), std::nullopt);
    QCOMPARE(caskActionOriginFromRaw(u"updateAll"), CaskActionOrigin::updateAll);
    QCOMPARE(caskActionOriginFromRaw(u"UpdateAll"), std::nullopt);
}

void tst_Vocabulary::actionWords()
{
    QCOMPARE(pastTenseWord(CaskAction::updating), QStringLiteral("updated"));
    // Both word functions can come back empty, so a caller has to cope with an action that has no
    // word.
    QCOMPARE(pastTenseWord(CaskAction::updatingHomebrew), std::nullopt);
    QCOMPARE(actionWord(CaskAction::updatingHomebrew), QStringLiteral("updateHomebrew"));
    QCOMPARE(actionWord(CaskAction::queued), std::nullopt);
    // U+2026 is the single ellipsis character; a label ending in three full stops would fail here.
    QVERIFY(progressLabel(CaskAction::updatingHomebrew).endsWith(QChar(0x2026)));
}

void tst_Vocabulary::recentlyAddedWindows()
{
    QCOMPARE(recentlyAddedWindowFromRaw(60), RecentlyAddedWindow::days60);
    // A number between two windows is refused, not rounded to a neighbour.
    QCOMPARE(recentlyAddedWindowFromRaw(45), std::nullopt);
    // The override lasts until the end of the test. The looked-up text still holds %lld, and
    // title() must put the 90 in after the lookup.
    LocalizationTable::Override table({{QStringLiteral("%lld Days"), QStringLiteral("%lld Days")}});
    QCOMPARE(title(RecentlyAddedWindow::days90), QStringLiteral("90 Days"));
}

void tst_Vocabulary::sortOptions()
{
    QCOMPARE(sortOptionFromRaw(u"Name (A\u2192Z)"), SortOption::nameAZ);
    QCOMPARE(sortOptionFromRaw(u"Name (A-Z)"), std::nullopt);
    QCOMPARE(sortOptionFromRaw(u"newest"), std::nullopt);
    for (SortOption option : allSortOptions)
        QCOMPARE(sortOptionFromRaw(rawValue(option)), option);
    // An option must hash like its raw text under the same seed, here 7.
    QCOMPARE(qHash(SortOption::oldest, 7), qHash(QStringLiteral("Oldest"), 7));
    {
        // The override ends with this block. Its table lacks "Oldest", which shows that a missing
        // key falls back to the source text.
        LocalizationTable::Override table({{QStringLiteral("Newest"), QStringLiteral("Neueste")}});
        QCOMPARE(title(SortOption::newest), QStringLiteral("Neueste"));
        QCOMPARE(title(SortOption::oldest), QStringLiteral("Oldest"));
    }
    const QList<SortOption> installedPage(std::begin(installedPageSortOptions), std::end(installedPageSortOptions));
    QCOMPARE(installedPage, (QList<SortOption>{SortOption::recentlyInstalled, SortOption::mostPopular,
                                               SortOption::nameAZ, SortOption::nameZA}));
}

void tst_Vocabulary::memoCacheDropsWhatIsRemoved()
{
    // Room for four entries but only three are stored, so nothing is evicted and any loss comes
    // from removeIf(). The stored values are 1, 2 and 3.
    BoundedMemoizedValues<std::pair<int, QString>, int> cache(4);
    int computations = 0;
    auto compute = [&] { return ++computations; };
    cache.value({1, QStringLiteral("a")}, compute);
    cache.value({1, QStringLiteral("b")}, compute);
    cache.value({2, QStringLiteral("a")}, compute);
    cache.removeIf([](const std::pair<int, QString>& key) { return key.first != 2; });
    QCOMPARE(cache.entries().size(), 1);
    QCOMPARE(cache.entries().first().first, std::pair(2, QStringLiteral("a")));
    // What stays is still hit; what went is computed again.
    QCOMPARE(cache.value({2, QStringLiteral("a")}, compute), 3);
    QCOMPARE(cache.value({1, QStringLiteral("a")}, compute), 4);
    QCOMPARE(computations, 4);
}

void tst_Vocabulary::memoCacheKeepsRecentlyUsed()
{
    BoundedMemoizedValues<QString, int> cache(2);
    int computations = 0;
    // The outer lambda builds a callback for one value. It copies v, which is gone once the outer
    // call returns, but refers to the shared counter.
    auto compute = [&](int v) { return [&computations, v] { ++computations; return v; }; };
    QCOMPARE(cache.value(QStringLiteral("A"), compute(1)), 1);
    QCOMPARE(cache.value(QStringLiteral("B"), compute(2)), 2);
    QCOMPARE(cache.value(QStringLiteral("A"), compute(99)), 1); // hit: not recomputed even though it would differ
    // The hit on A left B as the least recently used entry, so C pushes out B. The entries then
    // run from oldest to newest use: A, C.
    QCOMPARE(cache.value(QStringLiteral("C"), compute(3)), 3);
    QCOMPARE(computations, 3);
    QCOMPARE(cache.entries().size(), 2);
    QCOMPARE(cache.entries().at(0).first, QStringLiteral("A"));
    QCOMPARE(cache.entries().at(1).first, QStringLiteral("C"));
}

void tst_Vocabulary::memoCacheOfOneRecomputesOnAlternation()
{
    BoundedMemoizedValues<int, int> cache(1);
    int computations = 0;
    auto compute = [&] { return ++computations; };
    cache.value(1, compute);
    cache.value(1, compute);
    QCOMPARE(computations, 1);
    // With room for one, keys 2, 1 and 2 each push out the other, so three more computations join
    // the first: 1 + 3 = 4.
    cache.value(2, compute);
    cache.value(1, compute);
    cache.value(2, compute);
    QCOMPARE(computations, 4);
}

void tst_Vocabulary::memoCacheValueOutlivesTheNextMiss()
{
    BoundedMemoizedValues<int, QString> cache(1);
    const auto& first = cache.value(1, [] { return QStringLiteral("one"); });
    // Keys 2 and 3 each displace the only entry, so the text seen through first must not depend on
    // its entry still being cached.
    cache.value(2, [] { return QStringLiteral("two"); });
    cache.value(3, [] { return QStringLiteral("three"); });
    QCOMPARE(first, QStringLiteral("one"));
}

QTEST_GUILESS_MAIN(tst_Vocabulary)
#include "tst_Vocabulary.moc"

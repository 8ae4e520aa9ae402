/*
 * Checks two functions on casks built in memory: makeCatalogLibrarySnapshot, which sorts casks
 * into updatable, installed, adoptable and per-category lists, and adoptIgnoredCasks, which orders
 * the ignored casks by date. The small helpers build a local state, a category mapping and a
 * timestamp, and each test passes these in and compares the tokens that come out, order included.
 * The tests share no members, so they can run in any order.
 */
#include "catalog_model/CatalogLibrarySnapshot.h"

#include "CatalogCasks.h"

#include <QtTest>

using namespace tarnova;
using test::catalogCask;
using test::tokensOf;

namespace {

// With std::nullopt the cask has a state but no installation source, which is not the same as a
// cask missing from the state hash.
CaskLocalState stateFrom(std::optional<CaskInstallationSource> source, bool update = false)
{
    CaskLocalState state;
    state.installationSource = source;
    state.hasAvailableUpdate = update;
    return state;
}

TokenCategoryMapping mapping(const QString& primary, const QStringList& secondary = {})
{
    return {primary, secondary};
}

QDateTime at(int minute)
{
    // The minute has to stay within 0 to 59, since QTime(10, 60) is invalid. UTC keeps the values
    // independent of the machine's time zone.
    return QDateTime(QDate(2026, 12, 1), QTime(10, minute), Qt::UTC);
}

} // namespace

class tst_CatalogLibrarySnapshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyCatalogue();
    void classifiesBySource();
    void filesCategoriesOncePerDistinctId();
    void ignoredCasksNewestFirst();
};

void tst_CatalogLibrarySnapshot::emptyCatalogue()
{
    // The mapping names a token that no cask has, so category "x" must not appear and the result
    // has to equal a default-constructed snapshot.
    const CatalogLibrarySnapshot snapshot
        = makeCatalogLibrarySnapshot({}, {}, {{QStringLiteral("a"), mapping(QStringLiteral("x"))}}, {});
    QCOMPARE(snapshot, CatalogLibrarySnapshot());
}

void tst_CatalogLibrarySnapshot::classifiesBySource()
{
    using Source = CaskInstallationSource;
    const QList<Cask> casks{catalogCask(QStringLiteral("brewed")),  catalogCask(QStringLiteral("outdated")),
                            catalogCask(QStringLiteral("store")),   catalogCask(QStringLiteral("placed")),
                            catalogCask(QStringLiteral("package")), catalogCask(QStringLiteral("tool")),
                            catalogCask(QStringLiteral("ignored")), catalogCask(QStringLiteral("absent")),
                            catalogCask(QStringLiteral("unresolved"))};
    // "ignored" has the same source as "placed", so only the ignored set can explain a difference
    // between them. "absent" has a state without a source, while "unresolved" is left out of the
    // hash altogether.
    const QHash<QString, CaskLocalState> states{
        {QStringLiteral("brewed"), stateFrom(Source::homebrew)},
        {QStringLiteral("outdated"), stateFrom(Source::homebrew, true)},
        {QStringLiteral("store"), stateFrom(Source::macAppStore)},
        {QStringLiteral("placed"), stateFrom(Source::externalApplication)},
        {QStringLiteral("package"), stateFrom(Source::packageInstaller)},
        {QStringLiteral("tool"), stateFrom(Source::externalExecutable)},
        {QStringLiteral("ignored"), stateFrom(Source::externalApplication)},
        {QStringLiteral("absent"), stateFrom(std::nullopt)},
    };
    const CatalogLibrarySnapshot snapshot = makeCatalogLibrarySnapshot(
        casks, states, {{QStringLiteral("unresolved"), mapping(QStringLiteral("games"))}}, {QStringLiteral("ignored")});

    QCOMPARE(tokensOf(snapshot.updatableCasks), QStringList{QStringLiteral("outdated")});
    // The order is that of the cask list, as a QHash has none of its own. An available update or
    // being ignored doesn't take a cask out of this list; having no source or no state does.
    QCOMPARE(tokensOf(snapshot.installedCasks),
             (QStringList{QStringLiteral("brewed"), QStringLiteral("outdated"), QStringLiteral("store"),
                          QStringLiteral("placed"), QStringLiteral("package"), QStringLiteral("tool"),
                          QStringLiteral("ignored")}));
    // Of the sources tried here, only an external application and a package installer make a cask
    // adoptable. "tool" and "store" are installed but not offered, and "ignored" is held back by
    // its token alone.
    QCOMPARE(tokensOf(snapshot.adoptableCasks), (QStringList{QStringLiteral("placed"), QStringLiteral("package")}));
    // Without a state a cask takes part in nothing, its category included.
    QVERIFY(snapshot.casksByCategory.isEmpty());
    QCOMPARE(snapshot.localStates, states);
}

void tst_CatalogLibrarySnapshot::filesCategoriesOncePerDistinctId()
{
    const QList<Cask> casks{catalogCask(QStringLiteral("a")), catalogCask(QStringLiteral("b")),
                            catalogCask(QStringLiteral("c")), catalogCask(QStringLiteral("d"))};
    QHash<QString, CaskLocalState> states;
    for (const Cask& each : casks)
        states.insert(each.token, CaskLocalState());
    // "a" repeats its primary category among the secondary ones and lists "utilities" twice, "c"
    // has a state but no mapping, and the last entry has a mapping but no cask.
    const TokenCategoryMappings mappings{
        {QStringLiteral("a"), mapping(QStringLiteral("dev"), {QStringLiteral("dev"), QStringLiteral("utilities"),
                                                             QStringLiteral("utilities")})},
        {QStringLiteral("b"), mapping(QStringLiteral("utilities"))},
        {QStringLiteral("d"), mapping(QStringLiteral("dev"))},
        {QStringLiteral("not-in-catalogue"), mapping(QStringLiteral("games"))},
    };
    const CatalogLibrarySnapshot snapshot = makeCatalogLibrarySnapshot(casks, states, mappings, {});
    // "games" comes only from the token outside the catalogue, so two categories remain, not
    // three.
    QCOMPARE(snapshot.casksByCategory.keys().size(), 2);
    QCOMPARE(tokensOf(snapshot.casksByCategory.value(QStringLiteral("dev"))),
             (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    QCOMPARE(tokensOf(snapshot.casksByCategory.value(QStringLiteral("utilities"))),
             (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Filing "a" once per mention would give 3 and 3: a, a, d under "dev" and a, a, b under
    // "utilities".
    QCOMPARE(snapshot.categoryCounts,
             (QHash<QString, qsizetype>{{QStringLiteral("dev"), 2}, {QStringLiteral("utilities"), 2}}));
}

void tst_CatalogLibrarySnapshot::ignoredCasksNewestFirst()
{
    const QList<Cask> casks{catalogCask(QStringLiteral("early")), catalogCask(QStringLiteral("zeta")),
                            catalogCask(QStringLiteral("late")), catalogCask(QStringLiteral("alpha")),
                            catalogCask(QStringLiteral("kept"))};
    // "zeta" and "alpha" share a minute and stand in reverse alphabetical order in the catalogue,
    // which exposes how ties are broken. "kept" has no date, and the newest date belongs to no
    // cask.
    const QMap<QString, QDateTime> dates{{QStringLiteral("early"), at(1)},
                                         {QStringLiteral("zeta"), at(5)},
                                         {QStringLiteral("late"), at(9)},
                                         {QStringLiteral("alpha"), at(5)},
                                         {QStringLiteral("gone-from-catalogue"), at(30)}};
    // Minute 9 comes first, then the two at minute 5 by token, then minute 1. Casks without a date
    // and dates without a cask are dropped.
    QCOMPARE(tokensOf(adoptIgnoredCasks(casks, dates)),
             (QStringList{QStringLiteral("late"), QStringLiteral("alpha"), QStringLiteral("zeta"),
                          QStringLiteral("early")}));
    QVERIFY(adoptIgnoredCasks(casks, {}).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CatalogLibrarySnapshot)
#include "tst_CatalogLibrarySnapshot.moc"

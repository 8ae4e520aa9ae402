/*
 * Feeds small hand-made casks to the projections behind the browse sections, the category labels
 * and the cask detail table, and compares the results as plain titles, tokens and text pairs.
 * makeBrowseSections gets its casks, counts, mappings, category list, recent tokens and dates as
 * arguments, so a test varies one of them and leaves the others empty. The detail table is driven
 * by rows from infoRows_data, whose inputs are often copies of an earlier one with a few fields
 * changed. initTestCase has to run first, because the expected date texts depend on the zone and
 * locale it sets.
 */
#include "catalog_model/CatalogProjectionCache.h"
#include "support/Localizable.h"

#include "CatalogCasks.h"

#include <QtTest>

using namespace tarnova;
using test::catalogCask;
using test::tokensOf;

namespace {

// Numbers follow list order, so numbered(3) gives c0, c1, c2 and an expected token list shows at
// once whether catalogue order was kept or changed.
QList<Cask> numbered(int count, const QString& prefix = QStringLiteral("c"))
{
    QList<Cask> casks;
    for (int i = 0; i < count; ++i)
        casks.append(catalogCask(prefix + QString::number(i)));
    return casks;
}

// Keeps the order of the sections, so one comparison checks both which sections exist and where
// they stand.
QStringList titlesOf(const QList<BrowseSection>& sections)
{
    QStringList titles;
    for (const BrowseSection& section : sections)
        titles.append(section.title);
    return titles;
}

// Category sections are expected in this order, Browsers before Games. "other" is listed on
// purpose: a test files a cask under it and still expects no section.
const QList<BrowseCategory> categories{{QStringLiteral("browsers"), QStringLiteral("Browsers")},
                                       {QStringLiteral("games"), QStringLiteral("Games")},
                                       {QStringLiteral("other"), QStringLiteral("Other")}};

using Row = std::pair<QString, QString>;

// Drops the link of each row so the expected tables stay pure text; infoRows checks links in a
// separate pass.
QList<Row> pairsOf(const QList<CaskInfoRow>& rows)
{
    QList<Row> pairs;
    for (const CaskInfoRow& row : rows)
        pairs.append({row.property, row.value});
    return pairs;
}

// The minute is fixed at 4, so at(5, 15) is 5 January 2024, 15:04 UTC and reads "3:04 PM" in the
// expected rows.
QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2024, 1, day), QTime(hour, 4), Qt::UTC);
}

// Without a Caskroom version homebrewInstallation stays unset, and the installed version has to
// come from externalVersion or fall back to the word "Installed". The installation's token is
// "full" whichever cask is tested; the opera rows still expect the version given here.
CaskActionPresentation presentationFrom(std::optional<CaskInstallationSource> source,
                                        std::optional<QString> caskroomVersion = std::nullopt)
{
    CaskActionPresentation presentation;
    presentation.localState.installationSource = source;
    if (caskroomVersion) {
        LocalCaskInstallation installation;
        installation.token = QStringLiteral("full");
        installation.installedVersion = *caskroomVersion;
        presentation.homebrewInstallation = installation;
    }
    return presentation;
}

} // namespace

// Qt Test calls initTestCase before the other slots, and a slot with a _data partner runs once per
// row that partner adds. The pairing is by name, so both have to be renamed together.
class tst_CatalogProjectionCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noCatalogueNoSections();
    void mostPopularWithoutCounts();
    void sectionsInOrderWithoutOtherOrEmpty();
    void categorySectionsKeepTheirMostPopular();
    void recentlyAddedSection_data();
    void recentlyAddedSection();
    void categoryPresentations();
    void infoRows_data();
    void infoRows();
    void linksOnlyForWebAddresses_data();
    void linksOnlyForWebAddresses();
};

void tst_CatalogProjectionCache::initTestCase()
{
    // Date rows read in this zone and locale on every machine.
    qputenv("TZ", "UTC");
    // Affects QLocale objects default-constructed from here on, which is why it is set before a
    // date is formatted.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void tst_CatalogProjectionCache::noCatalogueNoSections()
{
    // A recent token and three categories are passed along with an empty cask list: neither may
    // produce a section when there is no cask to put in it.
    QVERIFY(makeBrowseSections({}, {}, {}, categories, {QStringLiteral("a")}, {}, false, browseSectionLimit).isEmpty());
}

void tst_CatalogProjectionCache::mostPopularWithoutCounts()
{
    // No category data and no dates: only the first section.
    const QList<BrowseSection> sections = makeBrowseSections(numbered(10), {}, {}, {}, {}, {}, false, browseSectionLimit);
    // The size is checked before indexing, since a failed QCOMPARE leaves the test and sections[0]
    // is then not reached.
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections[0].title, QStringLiteral("Most Popular"));
    QCOMPARE(sections[0].destination, SidebarSelection::discover(DiscoverItem::topCharts));
    // The id follows the destination, Top Charts, and not the visible title, Most Popular.
    QCOMPARE(sections[0].id(), QStringLiteral("discover.Top Charts"));
    // Ten casks without counts tie, so catalogue order decides, and the list stops at c7 when the
    // section limit is applied.
    QCOMPARE(tokensOf(sections[0].casks), tokensOf(numbered(8)));
}

void tst_CatalogProjectionCache::sectionsInOrderWithoutOtherOrEmpty()
{
    const QList<Cask> casks = numbered(4);
    // c0 is filed under "other", c1 names "games" twice, c2 names it once and c3 has no mapping.
    // No cask names "browsers", so that category is the empty one.
    const TokenCategoryMappings mappings{{QStringLiteral("c0"), {QStringLiteral("other"), {}}},
                                         {QStringLiteral("c1"), {QStringLiteral("games"), {QStringLiteral("games")}}},
                                         {QStringLiteral("c2"), {QStringLiteral("games"), {}}}};
    const QList<BrowseSection> sections = makeBrowseSections(
        casks, {{QStringLiteral("c2"), 10}}, mappings, categories, {QStringLiteral("c3")}, {}, false, browseSectionLimit);
    QCOMPARE(titlesOf(sections), (QStringList{"Most Popular", "Recently Added", "Games"}));
    // Just c2 has a count, so it moves to the front; the casks without one follow in catalogue
    // order.
    QCOMPARE(tokensOf(sections[0].casks), (QStringList{"c2", "c0", "c1", "c3"}));
    QCOMPARE(sections[1].destination, SidebarSelection::discover(DiscoverItem::recentlyAdded));
    // Its primary repeated among the secondary ids files a cask once.
    QCOMPARE(tokensOf(sections[2].casks), (QStringList{"c2", "c1"}));
    // A category section leads to the category by its id, "games", not by its title.
    QCOMPARE(sections[2].destination, SidebarSelection::category(QStringLiteral("games")));
}

void tst_CatalogProjectionCache::categorySectionsKeepTheirMostPopular()
{
    const QList<Cask> casks = numbered(10);
    TokenCategoryMappings mappings;
    InstallCounts counts;
    // Stops at 9 of the 10 casks, leaving c9 without category or count, so it may turn up in
    // neither category section.
    for (int i = 0; i < 9; ++i) {
        // Half as secondary, so both ways of naming a category count.
        mappings.insert(casks[i].token, i % 2 ? TokenCategoryMapping{QStringLiteral("games"), {}}
                                              : TokenCategoryMapping{QStringLiteral("browsers"), {QStringLiteral("games")}});
        // c0 and c5 tie at 100, the others get their index as count. c1 ends up with the lowest,
        // 1, and is the one the limit of 8 cuts from Games.
        counts.insert(casks[i].token, i == 0 || i == 5 ? 100 : i);
    }
    const QList<BrowseSection> sections = makeBrowseSections(casks, counts, mappings, categories, {}, {}, false, 8);
    QCOMPARE(titlesOf(sections), (QStringList{"Most Popular", "Browsers", "Games"}));
    // Nine name the category: the eight with the highest counts, equal counts in catalogue order.
    QCOMPARE(tokensOf(sections[2].casks), (QStringList{"c0", "c5", "c8", "c7", "c6", "c4", "c3", "c2"}));
    // Even indexes have "browsers" as primary: c0, c2, c4, c6 and c8. Five is under the limit, so
    // they all stay, ordered by counts 100, 8, 6, 4, 2.
    QCOMPARE(tokensOf(sections[1].casks), (QStringList{"c0", "c8", "c6", "c4", "c2"}));
}

// "recent" holds the tokens known to be new, datesKnown decides whether the test passes its dates
// table, and undatedAreRecent says whether a cask missing from that table counts as new.
void tst_CatalogProjectionCache::recentlyAddedSection_data()
{
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<bool>("datesKnown");
    QTest::addColumn<bool>("undatedAreRecent");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("no dates and no recent tokens: no section") << QStringList{} << false << false << QStringList{};
    // c3 is not among the recent tokens but has no date, so with undatedAreRecent it joins the
    // section and leads it. c2 (December) then precedes c1 (November). c0 is dated and not a
    // recent token, so it stays out.
    QTest::newRow("recent tokens newest first, after what a covering table lacks")
        << QStringList{"c1", "c2"} << true << true << QStringList{"c3", "c2", "c1"};
    // Same table with the flag off: having no date no longer makes c3 recent, and the two recent
    // tokens remain in date order.
    QTest::newRow("a table that tells nothing of what it lacks: recent tokens newest first")
        << QStringList{"c1", "c2"} << true << false << QStringList{"c2", "c1"};
    // With no dates to sort by, c1 and c2 stay in catalogue order.
    QTest::newRow("without a dates table, only recent tokens") << QStringList{"c1", "c2"} << false << false
                                                                << QStringList{"c1", "c2"};
}

void tst_CatalogProjectionCache::recentlyAddedSection()
{
    QFETCH(QStringList, recent);
    QFETCH(bool, datesKnown);
    QFETCH(bool, undatedAreRecent);
    QFETCH(QStringList, tokens);
    // c3 is newer than the dates table, which knows the others.
    const AddedDates dates = datesKnown ? AddedDates{{QStringLiteral("c0"), QStringLiteral("2026-01-01")},
                                                     {QStringLiteral("c1"), QStringLiteral("2026-11-01")},
                                                     {QStringLiteral("c2"), QStringLiteral("2026-12-01")}}
                                        : AddedDates{};
    // The tokens go in as a QSet, which has no order, so the expected order can come just from the
    // dates or the catalogue.
    const QList<BrowseSection> sections
        = makeBrowseSections(numbered(4), {}, {}, {}, QSet<QString>(recent.cbegin(), recent.cend()), dates,
                             undatedAreRecent, browseSectionLimit);
    // Looked up by title because the section may be missing; its absence is then read as an empty
    // list, which is what the first row expects.
    const auto found = std::find_if(sections.cbegin(), sections.cend(),
                                    [](const BrowseSection& s) { return s.title == QLatin1String("Recently Added"); });
    QCOMPARE(found == sections.cend() ? QStringList() : tokensOf(found->casks), tokens);
}

void tst_CatalogProjectionCache::categoryPresentations()
{
    const CategoryDefinitions definitions{{QStringLiteral("dev"), {QStringLiteral("Developer Tools"), QStringLiteral("hammer")}},
                                          {QStringLiteral("ai"), {QStringLiteral("AI"), QStringLiteral("sparkles")}}};
    // The secondary ids repeat the primary "dev" and include one id that has no definition, to pin
    // how both are shown.
    const TokenCategoryMappings mappings{
        {QStringLiteral("cursor"),
         {QStringLiteral("dev"), {QStringLiteral("ai"), QStringLiteral("dev"), QStringLiteral("undefined-id")}}}};
    // Covers "category.ai" but not "category.dev", so one title comes from the table and the other
    // falls back to the definition's "Developer Tools". It has to be in place before the
    // presentation is made.
    LocalizationTable::Override table({{QStringLiteral("category.ai"), QStringLiteral("Artificial Intelligence")}});
    // Secondary titles keep the order of their ids, the primary is not removed from them, and an
    // id without a definition is shown as it is.
    QCOMPARE(makeCaskCategoryPresentation(QStringLiteral("cursor"), mappings, definitions),
             (CaskCategoryPresentation{QStringLiteral("dev"), QStringLiteral("Developer Tools"),
                                       {QStringLiteral("Artificial Intelligence"), QStringLiteral("Developer Tools"),
                                        QStringLiteral("undefined-id")}}));
    // A token without a mapping gives no presentation at all, which is the state the detail table
    // words as "Uncategorized".
    QCOMPARE(makeCaskCategoryPresentation(QStringLiteral("unmapped"), mappings, definitions), std::nullopt);
}

// Each expected list fixes the wording, the order and the presence of rows. Unknown facts are
// handled in two ways: some rows vanish, such as Tap or URL, while others stay with a word such as
// "None", "Unknown" or "No". Later inputs copy earlier ones, so a change to bare or older reaches
// their copies too.
void tst_CatalogProjectionCache::infoRows_data()
{
    QTest::addColumn<CaskInfoProjectionInput>("input");
    QTest::addColumn<QList<Row>>("rows");
    using Source = CaskInstallationSource;

    CaskInfoProjectionInput bare;
    bare.cask = catalogCask(QStringLiteral("bare"));
    // Text that is no address is still shown in its row; infoRows then expects that row to have no
    // link.
    bare.cask.homepage = QStringLiteral("not a web address");
    QTest::newRow("nothing known: nine rows")
        << bare
        << QList<Row>{{"Token", "bare"},          {"Homepage", "not a web address"}, {"Installed Version", "Not installed"},
                      {"Main Category", "Uncategorized"}, {"Subcategories", "None"},  {"Auto Updates", "Unknown"},
                      {"Outdated", "No"},         {"Deprecated", "No"},              {"Disabled", "No"}};

    CaskInfoProjectionInput full;
    full.cask = catalogCask(QStringLiteral("full"));
    // Equal to the token on purpose: the Full Token row is expected even when it repeats the Token
    // row.
    full.cask.fullToken = QStringLiteral("full");
    full.cask.tap = QStringLiteral("homebrew/cask");
    full.cask.url = QStringLiteral("https://example.com/full.dmg");
    // Lower-case no_check is given a longer wording in the SHA row. The external case below uses
    // capitals and expects the text unchanged, so the match depends on case.
    full.cask.sha256 = QStringLiteral("no_check");
    full.cask.bundleVersion = QStringLiteral("4021");
    full.cask.bundleShortVersion = QStringLiteral("4.2");
    full.cask.autoUpdates = true;
    full.cask.outdated = true;
    full.cask.disabled = true;
    full.category = CaskCategoryPresentation{QStringLiteral("dev"), QStringLiteral("Developer Tools"),
                                             {QStringLiteral("AI"), QStringLiteral("Utilities")}};
    // Sizes use decimal units: 12,345,678 bytes is 12.3 million and reads "12.3 MB".
    full.downloadSize = DownloadSizeResult::known(12'345'678);
    full.actionPresentation = presentationFrom(Source::homebrew, QStringLiteral("1.2.3"));
    full.actionPresentation.localState.hasAvailableUpdate = true;
    // Competes with the Caskroom version 1.2.3 set above. The row expects 1.2.3, so this value
    // must lose when both are present.
    full.externalVersion = QStringLiteral("9.9");
    // The basis picks the labels: Homebrew metadata gives "Installed" and "Last Updated", while
    // bundle attributes give "Bundle Created" in the external case.
    full.installationDates = CaskInstallationDates{at(5, 15), at(6, 9), CaskInstallationDateBasis::homebrewMetadata};
    QTest::newRow("everything known: nineteen rows, the Caskroom version")
        << full
        << QList<Row>{{"Token", "full"},
                      {"Full Token", "full"},
                      {"Tap", "homebrew/cask"},
                      {"Homepage", "https://example.com/full"},
                      {"URL", "https://example.com/full.dmg"},
                      {"SHA", "sha256 :no_check (rolling download URL)"},
                      {"Download Size", "12.3 MB"},
                      {"Installed Version", "1.2.3"},
                      {"Installed Via", "Homebrew"},
                      {"Installed", QStringLiteral("Jan 5, 2024, 3:04\u202FPM")},
                      {"Last Updated", QStringLiteral("Jan 6, 2024, 9:04\u202FAM")},
                      {"Bundle Version", "4021"},
                      {"Bundle Short Version", "4.2"},
                      {"Main Category", "Developer Tools"},
                      {"Subcategories", "AI, Utilities"},
                      {"Auto Updates", "Yes"},
                      {"Outdated", "Yes"},
                      {"Deprecated", "No"},
                      {"Disabled", "Yes"}};

    CaskInfoProjectionInput external = bare;
    external.cask.homepage = QStringLiteral("https://example.com/");
    external.cask.url = QStringLiteral("https://example.com/app.zip");
    // Capitals, so the SHA row shows the text as written and not the rolling download wording.
    external.cask.sha256 = QStringLiteral("NO_CHECK");
    // An explicit false reads "No"; bare leaves the value unset and reads "Unknown".
    external.cask.autoUpdates = false;
    external.category = CaskCategoryPresentation{QStringLiteral("games"), QStringLiteral("Games"), {}};
    // A size that was asked for and not found reads "Unknown", unlike a size with no result yet,
    // which reads "Loading…" in the App Store case.
    external.downloadSize = DownloadSizeResult::unknown();
    external.actionPresentation = presentationFrom(Source::externalApplication);
    external.externalVersion = QStringLiteral("4.0");
    // The second date is absent, so its row is left out and not shown blank.
    external.installationDates
        = CaskInstallationDates{at(5, 15), std::nullopt, CaskInstallationDateBasis::applicationBundleAttributes};
    QTest::newRow("placed by hand: its version and the bundle's dates")
        << external
        << QList<Row>{{"Token", "bare"},
                      {"Homepage", "https://example.com/"},
                      {"URL", "https://example.com/app.zip"},
                      {"SHA", "NO_CHECK"},
                      {"Download Size", "Unknown"},
                      {"Installed Version", "4.0"},
                      {"Installed Via", "External application"},
                      {"Bundle Created", QStringLiteral("Jan 5, 2024, 3:04\u202FPM")},
                      {"Main Category", "Games"},
                      {"Subcategories", "None"},
                      {"Auto Updates", "No"},
                      {"Outdated", "No"},
                      {"Deprecated", "No"},
                      {"Disabled", "No"}};

    // "Outdated" says what the card says: Update on offer, whatever the catalogue's flag.
    CaskInfoProjectionInput older;
    older.cask = catalogCask(QStringLiteral("opera"));
    older.cask.version = QStringLiteral("117.0.5408.93");
    // The installed 0.1.0 is what the version row shows, not the catalogue's 117.0.5408.93.
    older.actionPresentation = presentationFrom(Source::homebrew, QStringLiteral("0.1.0"));
    older.actionPresentation.localState.hasAvailableUpdate = true;
    // Kept in a variable because the next two cases expect the same rows but for one value.
    const QList<Row> olderRows{{"Token", "opera"},
                               {"Homepage", "https://example.com/opera"},
                               {"Installed Version", "0.1.0"},
                               {"Installed Via", "Homebrew"},
                               {"Main Category", "Uncategorized"},
                               {"Subcategories", "None"},
                               {"Auto Updates", "Unknown"},
                               {"Outdated", "Yes"},
                               {"Deprecated", "No"},
                               {"Disabled", "No"}};
    QTest::newRow("an older copy in the Caskroom: outdated, as its card offers Update") << older << olderRows;

    CaskInfoProjectionInput flagged = older;
    // The two signals are set against each other: the catalogue says outdated, the local state has
    // no update. "No" is expected, so the local state decides.
    flagged.cask.outdated = true;
    flagged.actionPresentation.localState.hasAvailableUpdate = false;
    QList<Row> flaggedRows = olderRows;
    // Index 7 is the Outdated row of olderRows, counting from 0. Adding or removing a row above it
    // means changing this index.
    flaggedRows[7].second = QStringLiteral("No");
    QTest::newRow("flagged by the catalogue, no Update on offer: not outdated") << flagged << flaggedRows;

    CaskInfoProjectionInput leftOver = older;
    // hasAvailableUpdate is still true from the copy, so this checks that a left-over overrides an
    // available update.
    leftOver.actionPresentation.localState.isZombie = true;
    QTest::newRow("a left-over offers clean-up, not Update: not outdated") << leftOver << flaggedRows;

    CaskInfoProjectionInput store = bare;
    // With an address but no size result the Download Size row appears as loading; bare has no
    // address and gets no such row.
    store.cask.url = QStringLiteral("https://example.com/app.zip");
    store.actionPresentation = presentationFrom(Source::macAppStore);
    // A dates value that is present but holds no dates adds no rows.
    store.installationDates = CaskInstallationDates{};
    QTest::newRow("from the App Store without a version, size loading")
        << store
        << QList<Row>{{"Token", "bare"},
                      {"Homepage", "not a web address"},
                      {"URL", "https://example.com/app.zip"},
                      {"Download Size", QStringLiteral("Loading\u2026")},
                      {"Installed Version", "Installed"},
                      {"Installed Via", "Mac App Store"},
                      {"Main Category", "Uncategorized"},
                      {"Subcategories", "None"},
                      {"Auto Updates", "Unknown"},
                      {"Outdated", "No"},
                      {"Deprecated", "No"},
                      {"Disabled", "No"}};
}

void tst_CatalogProjectionCache::infoRows()
{
    QFETCH(CaskInfoProjectionInput, input);
    QFETCH(QList<Row>, rows);
    const QList<CaskInfoRow> made = CaskInfoRow::rows(input);
    // Compared as a whole list, so a missing, extra or misplaced row fails as well as a wrong
    // text.
    QCOMPARE(pairsOf(made), rows);
    // Only the homepage and the download address carry links, and only real ones.
    for (const CaskInfoRow& row : made) {
        const bool linked = (row.property == QLatin1String("Homepage") || row.property == QLatin1String("URL"))
            && row.value.startsWith(QLatin1String("https://"));
        // Has to come before the dereference below: on a mismatch QCOMPARE returns, so an empty
        // link is not read.
        QCOMPARE(row.link.has_value(), linked);
        if (linked)
            QCOMPARE(*row.link, QUrl(row.value));
    }
}

// The scheme and the form of the address both matter: http and https pass, and an escaped blank
// (%20) passes where a raw one does not. file: and vscode: addresses are well formed but still get
// no link.
void tst_CatalogProjectionCache::linksOnlyForWebAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("linked");
    QTest::newRow("https") << "https://www.mozilla.org/firefox/" << true;
    QTest::newRow("http") << "http://example.com/a%20b.dmg" << true;
    QTest::newRow("spaces") << "https://example.com/a b" << false;
    QTest::newRow("no scheme") << "example.com" << false;
    QTest::newRow("a local file") << "file:///Applications/Calculator.app" << false;
    QTest::newRow("another program's scheme") << "vscode://open?file=/etc/passwd" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_CatalogProjectionCache::linksOnlyForWebAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, linked);
    QCOMPARE(CaskInfoRow::webLink(text).has_value(), linked);
}

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_CatalogProjectionCache)
#include "tst_CatalogProjectionCache.moc"

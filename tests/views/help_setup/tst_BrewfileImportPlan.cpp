/*
 * Checks how the tokens of a Brewfile are sorted before an import into casks already present,
 * casks to install and entries that cannot be imported. A plan is built from a file name, the
 * tokens, a catalogue and a function that says how a cask is present; a small fixed catalogue and
 * a presence table stand in for the last two. Helpers flatten the groups into string lists, so
 * table rows can state the expected result as text. The last test runs the Brewfile writer and
 * reader in front of the plan, which ties the three together.
 */
#include "views/help_setup/BrewfileFormat.h"
#include "views/help_setup/BrewfileImportPlan.h"

#include "support/Localizable.h"

#include <QtTest>

using namespace tarnova;

namespace {

// Without names the cask's display name falls back to its token, which the expected "slack →
// slack" relies on.
Cask catalogCask(const QString& token, QStringList names = {}, const QString& version = QStringLiteral("1.0"))
{
    Cask cask;
    cask.token = token;
    cask.name = std::move(names);
    cask.version = version;
    cask.tap = QStringLiteral("homebrew/cask");
    return cask;
}

// The catalogue of every case; the second "firefox" must never be chosen.
QList<Cask> catalog()
{
    // A lookup table filled in this order, with later entries overwriting earlier ones, would pick
    // "Another Firefox". described() prints the name, so that mistake would show in the rows.
    return {catalogCask(QStringLiteral("firefox"), {QStringLiteral("Mozilla Firefox")}),
            catalogCask(QStringLiteral("docker"), {QStringLiteral("Docker Desktop")}),
            catalogCask(QStringLiteral("slack")),
            catalogCask(QStringLiteral("zoom")),
            catalogCask(QStringLiteral("tunnelblick")),
            catalogCask(QStringLiteral("gcloud-cli")),
            catalogCask(QStringLiteral("firefox"), {QStringLiteral("Another Firefox")})};
}

// Gives each of five casks a different source, so that every one of these kinds of presence is
// seen to cause a skip. firefox is the only catalogue token not in the table and therefore the
// only one left to install.
std::optional<CaskInstallationSource> presence(const Cask& cask)
{
    static const QHash<QString, CaskInstallationSource> sources{
        {QStringLiteral("docker"), CaskInstallationSource::homebrew},
        {QStringLiteral("slack"), CaskInstallationSource::macAppStore},
        {QStringLiteral("zoom"), CaskInstallationSource::externalApplication},
        {QStringLiteral("tunnelblick"), CaskInstallationSource::packageInstaller},
        {QStringLiteral("gcloud-cli"), CaskInstallationSource::externalExecutable},
    };
    const auto found = sources.constFind(cask.token);
    // The iterator is dereferenced only on a hit; the end iterator must not be.
    return found == sources.constEnd() ? std::nullopt : std::optional(*found);
}

// "token → first name" for an entry with a cask, the token alone otherwise.
QStringList described(const QList<BrewfileImportPlan::Entry>& entries)
{
    QStringList result;
    for (const BrewfileImportPlan::Entry& entry : entries)
        result.append(entry.cask ? entry.token + QStringLiteral(" → ") + entry.cask->displayName() : entry.token);
    return result;
}

// Leaves out the reasons, which unimportableEntriesSayWhy() checks.
QStringList tokensOf(const QList<BrewfileImportPlan::UnimportableEntry>& entries)
{
    QStringList result;
    for (const auto& entry : entries)
        result.append(entry.token);
    return result;
}

} // namespace

class tst_BrewfileImportPlan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sortsTokens_data();
    void sortsTokens();
    void unimportableEntriesSayWhy();
    void displayName_data();
    void displayName();
    void everyPlanIsNew();
    void reimportingAnExportSkipsEverything();
};

// In each row every token ends up in exactly one of the three expected lists, and each list keeps
// the order of the file.
void tst_BrewfileImportPlan::sortsTokens_data()
{
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<bool>("catalogLoaded");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QStringList>("fresh");
    QTest::addColumn<QStringList>("unimportable");

    // With an empty catalogue there is no cask whose presence could be asked about, so docker
    // counts as new although the presence table lists it. Both entries also lack a name.
    QTest::newRow("catalogue not loaded yet")
        << QStringList{"docker", "firefox"} << false << QStringList{} << QStringList{"docker", "firefox"}
        << QStringList{};
    // A token missing from the catalogue is still new rather than refused, and is shown without a
    // cask. The skipped ones follow the file, not the catalogue, where docker would come first.
    QTest::newRow("present in any way is skipped, file order kept")
        << QStringList{"firefox", "gcloud-cli", "zoom", "not-in-catalogue", "slack", "tunnelblick", "docker"} << true
        << QStringList{"gcloud-cli → gcloud-cli", "zoom → zoom", "slack → slack", "tunnelblick → tunnelblick",
                       "docker → Docker Desktop"}
        << QStringList{"firefox → Mozilla Firefox", "not-in-catalogue"} << QStringList{};
    // The prefix is ignored for the lookup only, so Homebrew/Cask/docker finds docker while the
    // entry keeps its spelling. Two spellings of firefox stay two entries, as the plan does not
    // merge them.
    QTest::newRow("Homebrew's own taps name the catalogue cask, in any letter case")
        << QStringList{"homebrew/cask/firefox", "firefox", "Homebrew/Cask/docker", "homebrew/cask-versions/zoom"}
        << true << QStringList{"Homebrew/Cask/docker → Docker Desktop", "homebrew/cask-versions/zoom → zoom"}
        << QStringList{"homebrew/cask/firefox → Mozilla Firefox", "firefox → Mozilla Firefox"} << QStringList{};
    // Matching on the last part alone would skip acme/tools/docker because of the catalogue's
    // docker. homebrewer/cask/docker catches a prefix test that stops before the slash.
    QTest::newRow("another tap's cask borrows no identity and is not skipped")
        << QStringList{"acme/tools/firefox", "acme/tools/docker", "homebrewer/cask/docker"} << true
        << QStringList{} << QStringList{"acme/tools/firefox", "acme/tools/docker", "homebrewer/cask/docker"}
        << QStringList{};
    // A plain token or three parts joined by slashes can pass. tap/firefox has two parts,
    // a/b/c/firefox has four, and acme/tools/ has an empty third one. The valid firefox at the end
    // shows that refused entries do not stop the sorting.
    QTest::newRow("entries brew could read as options or paths")
        << QStringList{"--force", "-firefox", "fire fox", "firefox;ls", "$(id)", "../firefox", "a/b/c/firefox",
                       "tap/firefox", "///", "acme/tools/", "firefox.rb", "caf\u00E9", "firefox"}
        << true << QStringList{} << QStringList{"firefox → Mozilla Firefox"}
        << QStringList{"--force", "-firefox", "fire fox", "firefox;ls", "$(id)", "../firefox", "a/b/c/firefox",
                       "tap/firefox", "///", "acme/tools/", "firefox.rb", "caf\u00E9"};
}

void tst_BrewfileImportPlan::sortsTokens()
{
    QFETCH(QStringList, tokens);
    QFETCH(bool, catalogLoaded);
    QFETCH(QStringList, skipped);
    QFETCH(QStringList, fresh);
    QFETCH(QStringList, unimportable);

    // An empty list stands for a catalogue that has not been loaded.
    const BrewfileImportPlan plan = makeBrewfileImportPlan(QStringLiteral("~/Brewfile"), tokens,
                                                           catalogLoaded ? catalog() : QList<Cask>{}, presence);
    QCOMPARE(described(plan.skippedEntries), skipped);
    QCOMPARE(described(plan.newEntries), fresh);
    QCOMPARE(tokensOf(plan.unimportableEntries), unimportable);
}

void tst_BrewfileImportPlan::unimportableEntriesSayWhy()
{
    // "--appdir=/tmp" also contains a slash, yet the reason given is the one for options, so the
    // leading dash takes precedence over the form.
    const BrewfileImportPlan plan = makeBrewfileImportPlan(
        {}, {QStringLiteral("--appdir=/tmp"), QStringLiteral("a/b")}, catalog(), presence);
    // Guards the indexing below, since QCOMPARE leaves the test when the size differs.
    QCOMPARE(plan.unimportableEntries.size(), 2);
    QCOMPARE(plan.unimportableEntries[0].reason, localized(QStringLiteral("shelfSetup.brewfile.sheet.unimportable.option")));
    QCOMPARE(plan.unimportableEntries[1].reason, localized(QStringLiteral("shelfSetup.brewfile.sheet.unimportable.form")));
    // If localized() gave back the key for a text it lacks, both sides above would still match;
    // this catches that case.
    QVERIFY(!plan.unimportableEntries[0].reason.startsWith(QStringLiteral("shelfSetup.")));
}

void tst_BrewfileImportPlan::displayName_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<std::optional<Cask>>("cask");
    QTest::addColumn<QString>("expected");
    // The first of the two names is used, and the tap prefix written in the file does not show.
    QTest::newRow("the cask's first name")
        << QStringLiteral("homebrew/cask/firefox")
        << std::optional(catalogCask(QStringLiteral("firefox"), {QStringLiteral("Firefox"), QStringLiteral("Fx")}))
        << QStringLiteral("Firefox");
    QTest::newRow("the cask's token when it has no name")
        << QStringLiteral("homebrew/cask/zoom") << std::optional(catalogCask(QStringLiteral("zoom")))
        << QStringLiteral("zoom");
    // Keeping the tap tells this entry apart from the catalogue's own zoom.
    QTest::newRow("the entry's full token without a cask")
        << QStringLiteral("acme/tools/zoom") << std::optional<Cask>() << QStringLiteral("acme/tools/zoom");
}

void tst_BrewfileImportPlan::displayName()
{
    QFETCH(QString, token);
    QFETCH(std::optional<Cask>, cask);
    QFETCH(QString, expected);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE((BrewfileImportPlan::Entry{token, cask}.displayName()), expected);
}

// The same input gives a new id each time, so two plans can be told apart even when their contents
// are equal.
void tst_BrewfileImportPlan::everyPlanIsNew()
{
    const QStringList tokens{QStringLiteral("firefox")};
    const BrewfileImportPlan first = makeBrewfileImportPlan(QStringLiteral("~/Brewfile"), tokens, catalog(), presence);
    const BrewfileImportPlan second = makeBrewfileImportPlan(QStringLiteral("~/Brewfile"), tokens, catalog(), presence);
    QVERIFY(!first.id.isNull());
    QVERIFY(first.id != second.id);
    QCOMPARE(second.fileName, QStringLiteral("~/Brewfile"));
}

// Exports every present cask and imports the result again; nothing may be left to install or be
// refused.
void tst_BrewfileImportPlan::reimportingAnExportSkipsEverything()
{
    QStringList present;
    for (const Cask& cask : catalog()) {
        // Passes docker, slack, zoom, tunnelblick and gcloud-cli; both firefox entries drop out.
        if (presence(cask))
            present.append(cask.token);
    }
    const QStringList tokens = parseBrewfileCaskTokens(makeBrewfileText(present));
    const BrewfileImportPlan plan = makeBrewfileImportPlan({}, tokens, catalog(), presence);
    // Sizes are compared because the export sorts its tokens. The five are all different, so the
    // reader drops none of them and the counts must agree.
    QCOMPARE(plan.skippedEntries.size(), present.size());
    QVERIFY(plan.newEntries.isEmpty());
    QVERIFY(plan.unimportableEntries.isEmpty());
}

QTEST_GUILESS_MAIN(tst_BrewfileImportPlan)
#include "tst_BrewfileImportPlan.moc"

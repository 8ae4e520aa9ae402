/*
 * Checks how a service takes in a document of software categories: decoding it, deciding whether
 * it replaces the one held, and deriving sorted names and bundle identifiers from it. Small JSON
 * documents are built by the helpers, turned into bytes and passed through the real decoder, then
 * applied directly, read from a temporary file or fetched from a local HTTP server. A fetch hands
 * its document back without applying it, so the download test applies the result itself. Effects
 * are mostly read from the revision counter, which goes up with every document applied, and from
 * the property change signals.
 */
#include "catalog/CategoryService.h"

#include "EndlessBodyServer.h"
#include "MetadataReleaseServer.h"
#include "TestSupport.h"
#include "catalog/RemoteSources.h"
#include "support/Localizable.h"
#include "support/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

// Lets these types travel through QVariant, which is how a test table stores its columns. The
// macro specialises a template of the global namespace, so it has to stay outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(tarnova::test::EndlessBodyServer::Body)
Q_DECLARE_METATYPE(tarnova::ResponseLimits)

namespace {

QJsonObject category(const char* name, const char* icon)
{
    return {{"displayName", name}, {"icon", icon}};
}

// With no second argument the key is still written, as an empty list, so the mapping is complete
// for the decoder.
QJsonObject mapping(const char* primary, QJsonArray secondary = {})
{
    return {{"primary", primary}, {"secondary", secondary}};
}

// A small valid document; callers add or drop keys.
QJsonObject document(qint64 version = 1, const QString& generatedDate = QStringLiteral("2024-05-01T00:00:00Z"))
{
    // Inserting a key that is already here replaces its whole value. A row that sets "categories"
    // therefore loses "browsers", while the mapping of "firefox" to it stays.
    return {{"version", version},
            {"generatedDate", generatedDate},
            {"categories", QJsonObject{{"browsers", category("Browsers", "globe")}}},
            {"tokenToCategory", QJsonObject{{"firefox", mapping("browsers")}}}};
}

// Compact output has no trailing newline, so cutting bytes off the end removes JSON and not white
// space.
QByteArray bytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Takes the same route through bytes and decoder as a real document, so a test cannot apply
// something the decoder would refuse. A document that does not decode ends the whole program, so
// pass only valid ones; rows that expect a refusal use the raw bytes instead.
CaskCategoryData data(const QJsonObject& object)
{
    std::optional<CaskCategoryData> decoded = CaskCategoryData::fromJson(bytes(object));
    if (!decoded)
        qFatal("test document does not decode");
    return *decoded;
}

// An undefined stamp leaves the key out, whereas a null one would be written as an explicit null.
QJsonObject withStamps(QJsonObject object, const QJsonValue& metadataUpdatedAt)
{
    if (!metadataUpdatedAt.isUndefined())
        object.insert("metadataUpdatedAt", metadataUpdatedAt);
    return object;
}

// The single stanza carries the application names, and the display name equals the token. Tests
// that need other kinds of stanza build their cask by hand.
Cask caskWithApps(const QString& token, const QStringList& appNames)
{
    ArtifactStanza app;
    app.keys = {QStringLiteral("app")};
    app.appNames = appNames;
    Cask cask;
    cask.token = token;
    cask.name = {token};
    cask.artifacts = QList<ArtifactStanza>{app};
    return cask;
}

// Every change signal of the service, by property name.
struct ServiceSpies {
    // Finds the signals through the meta-object, so a property added to the service is watched
    // without a change here, and the exact lists expected below then have to name it if it
    // changes. Starting at propertyOffset() skips inherited properties such as objectName. Create
    // it before the change to be observed, since earlier signals are not recorded.
    explicit ServiceSpies(CategoryService& service)
    {
        const QMetaObject* meta = service.metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            spies.emplace(QString::fromLatin1(property.name()),
                          std::make_unique<QSignalSpy>(&service, property.notifySignal()));
        }
    }
    // Tells which properties signalled since construction or the last clear(), not how often: two
    // signals for one property give its name once. The result is sorted, so expected lists must be
    // written in alphabetical order.
    QStringList changed() const
    {
        QStringList names;
        for (const auto& [name, spy] : spies)
            if (!spy->isEmpty())
                names.append(name);
        names.sort();
        return names;
    }
    void clear()
    {
        for (auto& [name, spy] : spies)
            spy->clear();
    }
    // QSignalSpy is a QObject and can be neither copied nor moved, so the map owns each one
    // through a pointer.
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
};

} // namespace

// Qt Test runs the slots in the order declared. One with a partner ending in _data runs once for
// each row that partner adds, with a fresh service each time, so no state passes between rows.
class tst_CategoryService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInCopy();
    void overlappingBuiltInLoadsApplyOnce();
    void builtInDecoding_data();
    void builtInDecoding();
    void applyReplacesStateAndReportsChanges();
    void newerDocument_data();
    void newerDocument();
    void sortedCategories();
    void attachCatalogBundleIdentifiers_data();
    void attachCatalogBundleIdentifiers();
    void localizedCategoryNameFallsBack();
    void remoteDownload_data();
    void remoteDownload();
    void remoteRequiresHttp();
    void unsetReleaseFolderAsksNobody();
    void endlessReleaseFileGivesNothing_data();
    void endlessReleaseFileGivesNothing();
};

void tst_CategoryService::builtInCopy()
{
    CategoryService service;
    // Connected before the load, so it counts the first application as well as anything the second
    // load might cause.
    QSignalSpy revisions(&service, &CategoryService::catalogStateRevisionChanged);
    QCoro::waitFor(service.loadBundledCategories());

    QCOMPARE(service.catalogStateRevision(), 1);
    QVERIFY(service.version() != 0);
    QVERIFY(!service.generatedDate().isEmpty());
    QVERIFY(service.releaseTag().has_value());
    // A floor rather than an exact count, so the shipped document can grow or lose a few entries
    // without breaking the test.
    QVERIFY(service.tokenMappings().size() >= 400);

    // The shipped copy must hang together: every mapping names a defined
    // category, every category has an English name, every identity is usable.
    const CategoryDefinitions& categories = service.categoryDefinitions();
    // "other" is the category that sorting puts last, so the shipped copy has to define it.
    QVERIFY(categories.contains(QStringLiteral("other")));
    for (auto it = service.tokenMappings().cbegin(); it != service.tokenMappings().cend(); ++it) {
        QVERIFY2(categories.contains(it->primary), qPrintable(it.key()));
        for (const QString& secondary : it->secondary)
            QVERIFY2(categories.contains(secondary) && secondary != it->primary, qPrintable(it.key()));
    }
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        QVERIFY2(!it->icon.isEmpty(), qPrintable(it.key()));
        // With an empty fallback, a category missing from the localisation table comes back as its
        // key, for example "category.maps", and fails the comparison. This keeps the table and the
        // shipped document in step.
        QCOMPARE(localizedCategoryName(it.key(), QString()), it->displayName);
    }
    // Asks for at least two parts of letters, digits or hyphens, joined by single dots:
    // "com.example" matches, while "example" and "com..example" do not.
    const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)+$"));
    for (auto it = service.appIdentities().cbegin(); it != service.appIdentities().cend(); ++it) {
        QVERIFY2(service.tokenMappings().contains(it.key()), qPrintable(it.key()));
        for (const CaskAppIdentity& identity : *it) {
            QVERIFY2(identity.bundleName.endsWith(QLatin1String(".app")), qPrintable(it.key()));
            QVERIFY2(identifier.match(identity.bundleIdentifier).hasMatch(), qPrintable(it.key()));
        }
    }

    // Once a document is held, the built-in copy is not read again.
    QCoro::waitFor(service.loadBundledCategories());
    // Still one, although two loads were made: the second returned without applying anything.
    QCOMPARE(revisions.count(), 1);
}

void tst_CategoryService::overlappingBuiltInLoadsApplyOnce()
{
    CategoryService service;
    // A QCoro task starts running when it is created, so both loads are under way before either is
    // waited for. The second cannot rely on the first having stored its document, yet the revision
    // must reach 1 and not 2.
    QCoro::Task<> first = service.loadBundledCategories();
    QCoro::Task<> second = service.loadBundledCategories();
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    QCOMPARE(service.catalogStateRevision(), 1);
}

void tst_CategoryService::builtInDecoding_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addColumn<bool>("applied");

    QJsonObject complete = document();
    complete.insert("releaseTag", "v2024.05.01");
    // The repeated token is deliberate: a list with duplicates still decodes.
    complete.insert("iconTokens", QJsonArray{"firefox", "firefox"});
    complete.insert("appIdentities",
                    QJsonObject{{"firefox", QJsonArray{QJsonObject{{"bundleName", "Firefox.app"},
                                                                   {"bundleIdentifier", "org.mozilla.firefox"}}}}});
    complete.insert("metadataUpdatedAt", "2024-05-02");
    // Unknown keys are ignored, so a document may carry additions this decoder does not know.
    complete.insert("unknownKey", 42);
    QTest::newRow("complete") << bytes(complete) << true;

    QJsonObject nulls = document();
    // An explicit null in an optional key counts as the key being absent. The required
    // generatedDate gets no such leniency, as a row further down shows.
    for (const char* key : {"releaseTag", "iconTokens", "appIdentities", "metadataUpdatedAt"})
        nulls.insert(key, QJsonValue::Null);
    QTest::newRow("optional keys null") << bytes(nulls) << true;

    const auto without = [](const char* key) {
        QJsonObject object = document();
        object.remove(key);
        return bytes(object);
    };
    QTest::newRow("no tokenToCategory") << without("tokenToCategory") << false;
    QTest::newRow("no categories") << without("categories") << false;
    QTest::newRow("no generatedDate") << without("generatedDate") << false;

    const auto with = [](const char* key, const QJsonValue& value) {
        QJsonObject object = document();
        object.insert(key, value);
        return bytes(object);
    };
    QTest::newRow("version as text") << with("version", "1") << false;
    // A number alone is not enough; the version has to be whole, so 1.5 is refused rather than
    // rounded.
    QTest::newRow("fractional version") << with("version", 1.5) << false;
    QTest::newRow("null generatedDate") << with("generatedDate", QJsonValue::Null) << false;
    QTest::newRow("secondary holds a number")
        << with("tokenToCategory", QJsonObject{{"firefox", mapping("browsers", {3})}}) << false;
    QTest::newRow("category without icon")
        << with("categories", QJsonObject{{"browsers", QJsonObject{{"displayName", "Browsers"}}}}) << false;
    QTest::newRow("identity without identifier")
        << with("appIdentities", QJsonObject{{"firefox", QJsonArray{QJsonObject{{"bundleName", "Firefox.app"}}}}})
        << false;
    // A wrong type in an optional key refuses the whole document instead of just dropping that
    // key.
    QTest::newRow("iconTokens not a list") << with("iconTokens", "firefox") << false;
    QTest::newRow("releaseTag a number") << with("releaseTag", 7) << false;
    // QJsonObject keeps its keys sorted, so the text ends in "version":1} and cutting two bytes
    // leaves the version without a value.
    QTest::newRow("truncated") << bytes(document()).chopped(2) << false;
    QTest::newRow("top level list") << QByteArray("[]") << false;
    QTest::newRow("missing file") << QByteArray() << false;
}

void tst_CategoryService::builtInDecoding()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, applied);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("categories.json"));
    // Empty contents stand for a missing file, so nothing is created and the service gets a path
    // that does not exist. Otherwise the file is closed, and so flushed, when this block ends,
    // before the service reads it.
    if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    CategoryService service(path, QString(), nullptr);
    QCoro::waitFor(service.loadBundledCategories());

    // A refused document leaves the service as it was constructed: revision 0, version 0 and no
    // categories. Every accepted row is built on the default document, hence version 1.
    QCOMPARE(service.catalogStateRevision(), applied ? 1 : 0);
    QCOMPARE(service.version(), applied ? 1 : 0);
    QCOMPARE(service.categoryDefinitions().isEmpty(), !applied);
}

void tst_CategoryService::applyReplacesStateAndReportsChanges()
{
    CategoryService service(QString(), QString(), nullptr);
    ServiceSpies spies(service);

    QJsonObject first = document();
    first.insert("releaseTag", "v1");
    first.insert("iconTokens", QJsonArray{"firefox", "firefox", "zed"});
    first.insert("appIdentities",
                 QJsonObject{{"firefox", QJsonArray{QJsonObject{{"bundleName", "Firefox.app"},
                                                                {"bundleIdentifier", "org.mozilla.firefox"}}}}});
    first.insert("metadataUpdatedAt", "m1");
    service.applyCategoryData(data(first));
    QCOMPARE(spies.changed(),
             QStringList({"appIdentities", "catalogStateRevision", "categoryDefinitions", "generatedDate",
                          "iconTokens", "metadataUpdatedAt", "releaseTag", "tokenMappings", "version"}));
    // Three entries in the document become two, because the tokens are held as a set.
    QCOMPARE(service.iconTokens(), OptionalTokenSet(QSet<QString>{"firefox", "zed"}));
    QCOMPARE(service.releaseTag(), OptionalText(QStringLiteral("v1")));

    // The same document again changes nothing but the revision.
    spies.clear();
    // The revision counts applications, not differences, so it moves to 2 even though no other
    // property signals.
    service.applyCategoryData(data(first));
    QCOMPARE(spies.changed(), QStringList({"catalogStateRevision"}));
    QCOMPARE(service.catalogStateRevision(), 2);

    // A document without the optional keys clears the tag and the icons but
    // keeps the identities and the metadata stamp it already had.
    spies.clear();
    // The default document has the same version, date, categories and mappings as the first one,
    // so those stay silent and just the two cleared keys signal beside the revision.
    service.applyCategoryData(data(document()));
    QCOMPARE(spies.changed(), QStringList({"catalogStateRevision", "iconTokens", "releaseTag"}));
    QVERIFY(!service.releaseTag());
    QVERIFY(!service.iconTokens());
    QCOMPARE(service.appIdentities().value(QStringLiteral("firefox")).size(), 1);
    QCOMPARE(service.metadataUpdatedAt(), OptionalText(QStringLiteral("m1")));
}

// The rows spell out the rule. The incoming version must equal the held one, which is 0 when
// nothing is held. After that a later generatedDate wins, and on equal dates a later metadata
// stamp does, with an absent stamp sorting before any present one. A full tie is refused, so the
// same document is not applied twice.
void tst_CategoryService::newerDocument_data()
{
    QTest::addColumn<bool>("holdDocument");
    QTest::addColumn<QString>("heldGenerated");
    QTest::addColumn<QJsonValue>("heldMetadata"); // undefined: absent
    QTest::addColumn<qint64>("version");
    QTest::addColumn<QString>("generated");
    QTest::addColumn<QJsonValue>("metadata");
    QTest::addColumn<bool>("applied");

    const QString may1 = QStringLiteral("2024-05-01T00:00:00Z");
    const QString may2 = QStringLiteral("2024-05-02T00:00:00Z");
    const QJsonValue absent(QJsonValue::Undefined);
    QTest::newRow("later generation") << true << may1 << absent << qint64(1) << may2 << absent << true;
    QTest::newRow("earlier generation") << true << may2 << absent << qint64(1) << may1 << absent << false;
    QTest::newRow("higher version") << true << may1 << absent << qint64(2) << may2 << absent << false;
    QTest::newRow("lower version") << true << may1 << absent << qint64(0) << may2 << absent << false;
    // An empty service is at version 0, so a version 1 document is turned away here; the next row
    // shows that version 0 gets in.
    QTest::newRow("nothing held, version 1") << false << QString() << absent << qint64(1) << may2 << absent << false;
    QTest::newRow("nothing held, version 0") << false << QString() << absent << qint64(0) << may2 << absent << true;
    QTest::newRow("same generation, later metadata")
        << true << may1 << QJsonValue("a") << qint64(1) << may1 << QJsonValue("b") << true;
    QTest::newRow("same generation, metadata now present")
        << true << may1 << absent << qint64(1) << may1 << QJsonValue("a") << true;
    QTest::newRow("same generation, metadata now absent")
        << true << may1 << QJsonValue("a") << qint64(1) << may1 << absent << false;
    QTest::newRow("same generation, both absent") << true << may1 << absent << qint64(1) << may1 << absent << false;
    QTest::newRow("same generation, equal metadata")
        << true << may1 << QJsonValue("a") << qint64(1) << may1 << QJsonValue("a") << false;
    // Text, not dates: '5' sorts after '0'.
    QTest::newRow("compared as text") << true << may1 << absent << qint64(1) << QStringLiteral("2024-5-1") << absent
                                      << true;
    // By code point U+1F600 follows U+FFFF, although its first UTF-16 unit does not.
    QTest::newRow("beyond the basic plane") << true << QStringLiteral("2024\uFFFF") << absent << qint64(1)
                                            << QStringLiteral("2024\U0001F600") << absent << true;
}

void tst_CategoryService::newerDocument()
{
    QFETCH(bool, holdDocument);
    QFETCH(QString, heldGenerated);
    QFETCH(QJsonValue, heldMetadata);
    QFETCH(qint64, version);
    QFETCH(QString, generated);
    QFETCH(QJsonValue, metadata);
    QFETCH(bool, applied);

    CategoryService service(QString(), QString(), nullptr);
    // The held document goes in through the unconditional call, so the comparison under test plays
    // no part in the setup.
    if (holdDocument)
        service.applyCategoryData(data(withStamps(document(1, heldGenerated), heldMetadata)));
    const qint64 revision = service.catalogStateRevision();

    QJsonObject incoming = withStamps(document(version, generated), metadata);
    // The held document has no tag, so finding this one afterwards proves that the incoming
    // content was stored, and not just that the revision moved.
    incoming.insert("releaseTag", "incoming");
    service.applyCategoryDataIfNewer(data(incoming));

    QCOMPARE(service.catalogStateRevision(), revision + (applied ? 1 : 0));
    QCOMPARE(service.releaseTag() == OptionalText(QStringLiteral("incoming")), applied);
}

void tst_CategoryService::sortedCategories()
{
    // The override is in force while this object lives, so it must stay in scope until the sorted
    // names have been read.
    LocalizationTable::Override table({{QStringLiteral("category.zeta"), QStringLiteral("Audio")}});
    QJsonObject object = document();
    // By displayName alone "Aardvark" would come first. The names compared are Audio (zeta),
    // browsers and Utilities, with "other" put at the end whatever it is called.
    object.insert("categories", QJsonObject{{"utilities", category("Utilities", "wrench")},
                                            {"other", category("Aardvark", "square")},
                                            {"browsers", category("browsers", "globe")},
                                            {"zeta", category("Zeta", "music.note")}});
    CategoryService service(QString(), QString(), nullptr);
    QVERIFY(service.sortedCategories().isEmpty());
    service.applyCategoryData(data(object));

    QStringList ids;
    for (const SortedCategory& entry : service.sortedCategories())
        ids.append(entry.id);
    // Localised names decide ("zeta" reads "Audio"), case is ignored, "other" is last.
    QCOMPARE(ids, QStringList({"zeta", "browsers", "utilities", "other"}));
    // Localisation affects the order and not the data: the entry still carries "Zeta" from the
    // document, not "Audio".
    QCOMPARE(service.sortedCategories().constFirst().definition, CategoryDefinition({"Zeta", "music.note"}));
}

void tst_CategoryService::attachCatalogBundleIdentifiers_data()
{
    QTest::addColumn<Cask>("cask");
    QTest::addColumn<QJsonArray>("identities");
    QTest::addColumn<QStringList>("expected");

    const auto identity = [](const char* name, const char* identifier) {
        return QJsonObject{{"bundleName", name}, {"bundleIdentifier", identifier}};
    };
    const Cask foo = caskWithApps(QStringLiteral("foo"), {QStringLiteral("Foo.app")});

    QJsonArray shapes;
    // The first two pass and the other seven are dropped one by one, without spoiling the rest of
    // the list. They fail for a single part, an empty part in the middle, at the end or at the
    // start, an underscore, a space and a trailing newline.
    for (const char* identifier : {"com.example.app", "org.foo-bar.baz", "example", "com..example", "com.example.",
                                   "com.example_app", "com.exa mple", ".com.example", "com.example\n"})
        shapes.append(identity("Foo.app", identifier));
    QTest::newRow("identifier shapes") << foo << shapes << QStringList({"com.example.app", "org.foo-bar.baz"});
    // The result follows the document's order, neither sorted nor made unique.
    QTest::newRow("order and repeats kept")
        << foo << QJsonArray{identity("Foo.app", "b.two"), identity("Foo.app", "a.one"), identity("Foo.app", "b.two")}
        << QStringList({"b.two", "a.one", "b.two"});
    QTest::newRow("name differs in case") << foo << QJsonArray{identity("foo.app", "com.example.foo")} << QStringList();
    QTest::newRow("other application") << foo << QJsonArray{identity("Bar.app", "com.example.bar")} << QStringList();

    Cask replaced = foo;
    // An earlier value is overwritten, not merged: with no identities in the document the stale
    // entry gives way to an empty list.
    replaced.catalogBundleIdentifiers = QStringList{QStringLiteral("stale.identifier")};
    QTest::newRow("previous value replaced") << replaced << QJsonArray() << QStringList();

    Cask package;
    package.token = QStringLiteral("foo");
    package.name = {QStringLiteral("Foo Suite")};
    ArtifactStanza pkg;
    pkg.keys = {QStringLiteral("pkg")};
    pkg.deletedAppNames = {QStringLiteral("Foo Helper.app")};
    package.artifacts = QList<ArtifactStanza>{pkg};
    // Without an app stanza, the candidates come from the display name with ".app" added and from
    // the deleted application names. "Foo.app" matches neither, and the token "foo" does not stand
    // in for it, so its identifier is left out.
    QTest::newRow("package candidates")
        << package
        << QJsonArray{identity("Foo Suite.app", "com.example.suite"), identity("Foo Helper.app", "com.example.helper"),
                      identity("Foo.app", "com.example.foo")}
        << QStringList({"com.example.suite", "com.example.helper"});

    Cask commandLine;
    commandLine.token = QStringLiteral("foo");
    ArtifactStanza binary;
    binary.keys = {QStringLiteral("binary")};
    binary.binaryNames = {QStringLiteral("foo")};
    commandLine.artifacts = QList<ArtifactStanza>{binary};
    // A cask that installs just a binary yields no application names, so neither the binary's name
    // nor the token with ".app" added may match.
    QTest::newRow("no application names")
        << commandLine << QJsonArray{identity("foo", "com.example.foo"), identity("foo.app", "com.example.foo")}
        << QStringList();
}

void tst_CategoryService::attachCatalogBundleIdentifiers()
{
    QFETCH(Cask, cask);
    QFETCH(QJsonArray, identities);
    QFETCH(QStringList, expected);

    QJsonObject object = document();
    object.insert("appIdentities", QJsonObject{{"foo", identities}});
    CategoryService service(QString(), QString(), nullptr);
    service.applyCategoryData(data(object));

    // Has the same application name as most of the rows but a token the document does not list. It
    // must gain nothing, which shows that identities are looked up by token first.
    const Cask unknown = caskWithApps(QStringLiteral("unknown"), {QStringLiteral("Foo.app")});
    QList<Cask> result{unknown, cask};
    QVERIFY(service.attachCatalogBundleIdentifiers(result));
    QCOMPARE(result.size(), 2);
    QCOMPARE(result[0].token, unknown.token);
    // Looked up without a match gives an empty list, which is distinct from the unset optional of
    // a cask that was never looked up.
    QCOMPARE(result[0].catalogBundleIdentifiers, std::optional<QStringList>(QStringList()));
    QCOMPARE(result[1].catalogBundleIdentifiers, std::optional<QStringList>(expected));
    // Putting the old identifiers back must restore the original cask, which proves that no other
    // field was touched.
    Cask withoutIdentifiers = result[1];
    withoutIdentifiers.catalogBundleIdentifiers = cask.catalogBundleIdentifiers;
    QCOMPARE(withoutIdentifiers, cask);

    // Attached again, nothing changes, and a list shared with another is left shared.
    const QList<Cask> held = result;
    // The copy above shares its storage with the result, and any write would detach it. Returning
    // false while still shared shows that the second pass did not write, so repeating the call
    // costs no copy of the list.
    QVERIFY(!service.attachCatalogBundleIdentifiers(result));
    QVERIFY(result.isSharedWith(held));
}

void tst_CategoryService::localizedCategoryNameFallsBack()
{
    // Three steps are tried in order: the table entry, then the given name, then the key itself,
    // so a missing translation stays visible instead of blank.
    LocalizationTable::Override table({{QStringLiteral("category.games"), QStringLiteral("Spiele")}});
    QCOMPARE(localizedCategoryName(QStringLiteral("games"), QStringLiteral("Games")), QStringLiteral("Spiele"));
    QCOMPARE(localizedCategoryName(QStringLiteral("maps"), QStringLiteral("Maps")), QStringLiteral("Maps"));
    QCOMPARE(localizedCategoryName(QStringLiteral("maps"), QString()), QStringLiteral("category.maps"));
}

// "received" means that the fetch yields a document, "applied" that the document then replaces the
// held one, dated 2024-05-01. An older document or one of another version is received but not
// applied.
void tst_CategoryService::remoteDownload_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<bool>("received");
    QTest::addColumn<bool>("applied");

    QJsonObject newer = document(1, QStringLiteral("2024-06-01T00:00:00Z"));
    newer.insert("releaseTag", "v2024.06.01");
    const QByteArray older = bytes(document(1, QStringLiteral("2024-04-01T00:00:00Z")));
    QTest::newRow("newer") << 200 << bytes(newer) << true << true << true;
    QTest::newRow("folder without trailing slash") << 200 << bytes(newer) << false << true << true;
    QTest::newRow("older") << 200 << older << true << true << false;
    QTest::newRow("other version") << 200 << bytes(document(2, QStringLiteral("2025-01-01"))) << true << true << false;
    QTest::newRow("not modified") << 304 << QByteArray() << true << false << false;
    // The body is valid on purpose, here and in the server error row, so the status alone must be
    // what makes the fetch give nothing.
    QTest::newRow("not found") << 404 << bytes(newer) << true << false << false;
    QTest::newRow("server error") << 500 << bytes(newer) << true << false << false;
    QTest::newRow("malformed") << 200 << QByteArray("{\"version\": 1,") << true << false << false;
}

void tst_CategoryService::remoteDownload()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, trailingSlash);
    QFETCH(bool, received);
    QFETCH(bool, applied);

    MetadataReleaseServer server;
    QVERIFY(server.isListening());
    server.serve(QStringLiteral("categories.json"), body, status);
    // The server's address ends in a slash. Without it, plain URL resolution would replace the
    // last path segment instead of adding to it, so the row without the slash checks that the
    // folder is kept.
    QString base = server.baseURL();
    if (!trailingSlash)
        base.chop(1);

    CategoryService service(QString(), base, nullptr);
    service.applyCategoryData(data(document()));
    const CategoryDefinitions held = service.categoryDefinitions();

    const std::optional<CaskCategoryData> remote = QCoro::waitFor(service.fetchRemoteCategories());
    // Exactly one request in every row, so a failed status or a malformed body is not tried again.
    QCOMPARE(server.requests(QStringLiteral("categories.json")), 1);
    QCOMPARE(remote.has_value(), received);
    if (remote)
        service.applyCategoryDataIfNewer(*remote);

    // The held document accounts for revision 1, and an accepted download makes it 2.
    QCOMPARE(service.catalogStateRevision(), applied ? 2 : 1);
    QCOMPARE(service.releaseTag().has_value(), applied);
    // Holds in the applied rows too, because the newer document repeats the same categories.
    QCOMPARE(service.categoryDefinitions(), held);
}

void tst_CategoryService::remoteRequiresHttp()
{
    // A release folder that is not served over HTTP gives nothing, even when
    // the file is there and valid.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("categories.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes(document()));
    file.close();

    // Calls the fetch function directly, since the folder is a file URL. The closing slash makes
    // the path a folder, so the name resolves to the file just written and a refusal cannot be put
    // down to a missing file.
    const std::optional<CaskCategoryData> remote = QCoro::waitFor(fetchRemoteMetadata<CaskCategoryData>(
        QStringLiteral("categories.json"), QUrl::fromLocalFile(dir.path() + QLatin1Char('/'))));
    QVERIFY(!remote);
}

void tst_CategoryService::unsetReleaseFolderAsksNobody()
{
    // Kept for the whole test, because the release folder is written into the standard defaults
    // further down.
    const test::ScopedStandardDefaults defaults;
    QNetworkAccessManager network;
    // The service gets this manager so that its traffic can be watched: a request that had been
    // sent would show up as a finished reply.
    QSignalSpy requests(&network, &QNetworkAccessManager::finished);
    CategoryService service(QString(), QString(), &network);
    QVERIFY(!QCoro::waitFor(service.fetchRemoteCategories()));
    QCOMPARE(requests.size(), 0);

    // A deployment that hosts the metadata names its release folder.
    MetadataReleaseServer server;
    server.serve(QStringLiteral("categories.json"), bytes(document()));
    // The service built above with an empty folder picks this up, so the setting is read at each
    // fetch and not fixed at construction.
    UserDefaults::standard().setValue(RemoteSources::metadataReleaseAssetBaseURLKey, server.baseURL());
    QVERIFY(QCoro::waitFor(service.fetchRemoteCategories()));
    QCOMPARE(server.requests(QStringLiteral("categories.json")), 1);
}

// Supplies a main() with a QCoreApplication, whose event loop the waits rely on, and needs no
// display. The slots defined after it still run, since the class already declares them.
QTEST_GUILESS_MAIN(tst_CategoryService)
void tst_CategoryService::endlessReleaseFileGivesNothing_data()
{
    using Body = test::EndlessBodyServer::Body;
    QTest::addColumn<Body>("body");
    QTest::addColumn<ResponseLimits>("limits");
    // Each row leaves one limit within reach. The first two pair a small size with ten minutes, so
    // the size has to stop them; the last allows 1 MiB but just 300 ms, so the time has to.
    QTest::newRow("endless body") << Body::flood << ResponseLimits{64 * 1024, std::chrono::minutes(10)};
    QTest::newRow("gzip bomb") << Body::gzipBomb << ResponseLimits{64 * 1024, std::chrono::minutes(10)};
    QTest::newRow("a byte at a time") << Body::drip << ResponseLimits{1024 * 1024, std::chrono::milliseconds(300)};
}

void tst_CategoryService::endlessReleaseFileGivesNothing()
{
    QFETCH(test::EndlessBodyServer::Body, body);
    QFETCH(ResponseLimits, limits);
    test::EndlessBodyServer endless(body);
    const std::optional<CaskCategoryData> remote = QCoro::waitFor(fetchRemoteMetadata<CaskCategoryData>(
        QStringLiteral("categories.json"), endless.baseUrl(), nullptr, limits));
    QVERIFY(!remote);
    // One connection means that giving up is final and not followed by another try. Bytes having
    // been sent shows that the fetch ended during a response and not because the server was out of
    // reach.
    QCOMPARE(endless.connections(), 1);
    QVERIFY(endless.bytesSent() > 0);
}

#include "tst_CategoryService.moc"

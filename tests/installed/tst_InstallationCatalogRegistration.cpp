/*
 * Checks what InstallationCatalogRegistration::build() derives from a list of casks: display
 * names, and the signatures by which applications, packages and command-line tools can be matched
 * to a cask. Each test builds casks from artifact stanzas and compares the resulting collections,
 * both those of the registration itself and those of the installationCatalog inside it. Several
 * collections describe the same cask in different ways, and the tests pin down where duplicates
 * are kept, where they are merged, and which kinds of cask are left out.
 */
#include "installed/InstallationCatalogRegistration.h"

#include "CaskBuilders.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Sets compare without regard to order or repetition, so expectations written with this say
// nothing about either; the plain lists below do.
QSet<QString> set(std::initializer_list<QString> values) { return QSet<QString>(values); }

} // namespace

class tst_InstallationCatalogRegistration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyCatalogue();
    void applicationCask();
    void caskWithoutArtifacts();
    void packageCask();
    void packageCaskWithoutReceiptIdentifiers();
    void commandLineCask();
    void repeatedToken();
};

void tst_InstallationCatalogRegistration::emptyCatalogue()
{
    // With no casks the result must equal a default registration, so callers need no special case
    // for an empty catalogue.
    const auto registration = InstallationCatalogRegistration::build({});
    QCOMPARE(registration, InstallationCatalogRegistration());
    QCOMPARE(registration.installationCatalog, CaskInstallationCatalog::empty());
}

void tst_InstallationCatalogRegistration::applicationCask()
{
    // The repetition is deliberate: Firefox.app appears in two stanzas, and org.mozilla.firefox
    // both in the uninstall stanza and in the catalogue identifiers set below. The expectations
    // show which collections merge them.
    Cask firefox = cask(QStringLiteral("firefox"), {QStringLiteral("Mozilla Firefox"), QStringLiteral("Firefox")},
                        QList<ArtifactStanza>{appStanza({QStringLiteral("Firefox.app")}),
                                              uninstallStanza({}, {QStringLiteral("org.mozilla.firefox")}),
                                              appStanza({QStringLiteral("Firefox.app")})});
    firefox.catalogBundleIdentifiers = QStringList{QStringLiteral("org.mozilla.firefox"),
                                                   QStringLiteral("org.mozilla.nightly")};
    const auto registration = InstallationCatalogRegistration::build({firefox});

    // Of the two names, the first becomes the display name.
    QCOMPARE(registration.displayNames,
             (QHash<QString, QString>{{QStringLiteral("firefox"), QStringLiteral("Mozilla Firefox")}}));
    // Here the identifiers from the uninstall stanza and the catalogue are merged into one set, so
    // org.mozilla.firefox counts once.
    const QList<ApplicationCaskSignature> applications{
        {QStringLiteral("firefox"), set({QStringLiteral("Firefox.app")}),
         set({QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.nightly")})}};
    QCOMPARE(registration.applicationSignatures, applications);

    const CaskInstallationCatalog& catalog = registration.installationCatalog;
    QCOMPARE(catalog.tokens, set({QStringLiteral("firefox")}));
    // The same identifiers form a list here: the one from the uninstall stanza first, then the two
    // from the catalogue. org.mozilla.firefox therefore appears twice. The flag is false because
    // the cask has no package installer; packageCask() expects true.
    const QList<MacAppStoreCaskSignature> store{
        {QStringLiteral("firefox"), set({QStringLiteral("Firefox.app")}), false,
         {QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.nightly")},
         {}}};
    QCOMPARE(catalog.macAppStoreSignatures, store);
    QVERIFY(catalog.binarySignatures.isEmpty());
    // Both sets agree because the application artifact supplies the name. They differ for a
    // package cask, where the first set is empty.
    const QList<CaskApplicationSignature> launchable{
        {QStringLiteral("firefox"), set({QStringLiteral("Firefox.app")}), set({QStringLiteral("Firefox.app")})}};
    QCOMPARE(catalog.applicationSignatures, launchable);
    QVERIFY(registration.packageSignatures.isEmpty());
}

void tst_InstallationCatalogRegistration::caskWithoutArtifacts()
{
    // A missing artifact list and an empty one must give the same result.
    for (const auto& artifacts : {std::optional<QList<ArtifactStanza>>(), std::optional(QList<ArtifactStanza>())}) {
        const auto registration = InstallationCatalogRegistration::build({cask(QStringLiteral("bare"), {}, artifacts)});
        // Without any names the token takes the place of the display name.
        QCOMPARE(registration.displayNames, (QHash<QString, QString>{{QStringLiteral("bare"), QStringLiteral("bare")}}));
        CaskInstallationCatalog expected;
        // The token is registered even though no signature can be derived, so everything else in
        // the expected catalogue keeps its default.
        expected.tokens = set({QStringLiteral("bare")});
        QCOMPARE(registration.installationCatalog, expected);
        QVERIFY(registration.applicationSignatures.isEmpty());
        QVERIFY(registration.packageSignatures.isEmpty());
    }
}

void tst_InstallationCatalogRegistration::packageCask()
{
    // A package installer without an application artifact and without a name.
    const Cask tool = cask(QStringLiteral("foo-tool"), {},
                           QList<ArtifactStanza>{pkgStanza(),
                                                 uninstallStanza({QStringLiteral("com.foo.pkg.*"), QStringLiteral("com.foo.helper")},
                                                                 {}, {QStringLiteral("Foo.app")})});
    const auto registration = InstallationCatalogRegistration::build({tool});

    QVERIFY(registration.applicationSignatures.isEmpty());
    // The cask has no name, so its token "foo-tool" serves as the display name, and adding ".app"
    // gives the second expected application name. "Foo.app" comes from the uninstall stanza. The
    // pattern "com.foo.pkg.*" is carried over as written, not expanded.
    const QList<PackageCaskSignature> packages{
        {QStringLiteral("foo-tool"), QStringLiteral("foo-tool"),
         {QStringLiteral("com.foo.pkg.*"), QStringLiteral("com.foo.helper")},
         {QStringLiteral("Foo.app"), QStringLiteral("foo-tool.app")}}};
    QCOMPARE(registration.packageSignatures, packages);

    const CaskInstallationCatalog& catalog = registration.installationCatalog;
    const QSet<QString> expectedNames = set({QStringLiteral("Foo.app"), QStringLiteral("foo-tool.app")});
    const QList<MacAppStoreCaskSignature> store{
        {QStringLiteral("foo-tool"), expectedNames, true, {}, {QStringLiteral("com.foo.pkg.*"), QStringLiteral("com.foo.helper")}}};
    QCOMPARE(catalog.macAppStoreSignatures, store);
    // The first set stays empty because no application artifact declares a name; the names in the
    // second are only inferred from the uninstall stanza and the display name.
    const QList<CaskApplicationSignature> launchable{{QStringLiteral("foo-tool"), {}, expectedNames}};
    QCOMPARE(catalog.applicationSignatures, launchable);
}

void tst_InstallationCatalogRegistration::packageCaskWithoutReceiptIdentifiers()
{
    // The uninstall stanza lists no receipt identifiers, so there is nothing to recognise the
    // package by.
    const Cask suite = cask(QStringLiteral("suite"), {QStringLiteral("Suite")},
                            QList<ArtifactStanza>{pkgStanza(), uninstallStanza({})});
    const auto registration = InstallationCatalogRegistration::build({suite});

    // Only the package signature is dropped. The cask still gets its other two signatures, under
    // the name "Suite.app" formed from the display name "Suite".
    QVERIFY(registration.packageSignatures.isEmpty());
    QCOMPARE(registration.installationCatalog.macAppStoreSignatures.size(), 1);
    QCOMPARE(registration.installationCatalog.macAppStoreSignatures.first().bundleNames,
             set({QStringLiteral("Suite.app")}));
    QCOMPARE(registration.installationCatalog.applicationSignatures.size(), 1);
}

void tst_InstallationCatalogRegistration::commandLineCask()
{
    const Cask cli = cask(QStringLiteral("cli"), {QStringLiteral("CLI")},
                          QList<ArtifactStanza>{binaryStanza({QStringLiteral("cli"), QStringLiteral("cli-helper")}),
                                                binaryStanza({QStringLiteral("cli")})});
    const auto registration = InstallationCatalogRegistration::build({cli});

    // Both binary stanzas end up in one signature, in stanza order, and the second "cli" is kept
    // rather than merged.
    const QList<BinaryCaskSignature> binaries{
        {QStringLiteral("cli"), {QStringLiteral("cli"), QStringLiteral("cli-helper"), QStringLiteral("cli")}}};
    QCOMPARE(registration.installationCatalog.binarySignatures, binaries);
    // Command-line tools alone yield no application signatures, not even a guessed "CLI.app",
    // unlike a package cask.
    QVERIFY(registration.installationCatalog.macAppStoreSignatures.isEmpty());
    QVERIFY(registration.installationCatalog.applicationSignatures.isEmpty());
    QVERIFY(registration.applicationSignatures.isEmpty());
}

void tst_InstallationCatalogRegistration::repeatedToken()
{
    // Both casks named "dup" share these artifacts, so only their display names tell them apart.
    const auto artifacts = QList<ArtifactStanza>{appStanza({QStringLiteral("Dup.app")}), binaryStanza({QStringLiteral("dup")})};
    const auto registration = InstallationCatalogRegistration::build(
        {cask(QStringLiteral("dup"), {QStringLiteral("First")}, artifacts),
         cask(QStringLiteral("other"), {QStringLiteral("Other")}, std::nullopt),
         cask(QStringLiteral("dup"), {QStringLiteral("Second")}, artifacts)});

    // Collections keyed by token merge the two: the later cask's name replaces "First", and the
    // token set holds two entries for three casks.
    QCOMPARE(registration.displayNames.value(QStringLiteral("dup")), QStringLiteral("Second"));
    QCOMPARE(registration.installationCatalog.tokens, set({QStringLiteral("dup"), QStringLiteral("other")}));
    // The signature lists do not merge by token. Each "dup" cask adds one entry to every list, and
    // "other", having no artifacts, adds none, which makes two.
    QCOMPARE(registration.applicationSignatures.size(), 2);
    QCOMPARE(registration.installationCatalog.macAppStoreSignatures.size(), 2);
    QCOMPARE(registration.installationCatalog.binarySignatures.size(), 2);
    QCOMPARE(registration.installationCatalog.applicationSignatures.size(), 2);
}

// Supplies main() without needing a display. The moc include after it is required because the
// Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(tst_InstallationCatalogRegistration)
#include "tst_InstallationCatalogRegistration.moc"

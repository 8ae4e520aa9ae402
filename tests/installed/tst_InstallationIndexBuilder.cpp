/*
 * Checks how InstallationIndexBuilder joins cask descriptions with applications, command line
 * tools, packages and Homebrew records, and which source wins when several fit. The helpers build
 * small records in memory, the builder turns them into maps or sets keyed by cask token, and the
 * result is compared whole, so an extra token fails a test just as a missing one does. Table rows
 * mostly change one input from a matching case, which shows the rule that decides. A new builder
 * is made for each call and the tests share no state, so they can run in any order.
 */
#include "installed/InstallationIndexBuilder.h"

#include "DetectedApplications.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

using Applications = QList<DetectedApplication>;
using Installed = QHash<QString, LocalCaskInstallation>;
using Packages = QHash<QString, ExternalPackageInstallation>;
using Tokens = QSet<QString>;
// Token to the path of the application stored under it.
using Paths = QHash<QString, QString>;

namespace {

// The two empty values are the dates of the Homebrew record. A test that needs dates, such as
// installationDates, has to write the record out itself.
LocalCaskInstallation installation(const QString& token, const QStringList& names = {}, bool zombie = false)
{
    return {token, QStringLiteral("1.0"), std::nullopt, std::nullopt, names, zombie};
}

// The key is taken from the record, so key and token cannot disagree. Of two records with the same
// token the later one stays.
Installed installedOf(const QList<LocalCaskInstallation>& installations)
{
    Installed installed;
    for (const LocalCaskInstallation& item : installations)
        installed.insert(item.token, item);
    return installed;
}

QSet<QString> set(const QStringList& names)
{
    return QSet<QString>(names.begin(), names.end());
}

// Reduces each application to its path, so a comparison tells which copy was chosen and ignores
// the other fields.
Paths paths(const QHash<QString, DetectedApplication>& applications)
{
    Paths result;
    for (auto it = applications.cbegin(); it != applications.cend(); ++it)
        result.insert(it.key(), it->url);
    return result;
}

// The argument order differs from the field order: here the identifiers come before hasPackage, in
// the record after it. The last two arguments can be left out for casks that are matched by
// identifier.
MacAppStoreCaskSignature storeSignature(const QString& token, const QStringList& names, const QStringList& identifiers,
                                        bool hasPackage = false, const QStringList& packages = {})
{
    return {token, set(names), hasPackage, identifiers, packages};
}

// Noon UTC on a day of January 2025. Valid for 1 to 31; other numbers give an invalid date. Using
// a different day for each source shows in the result where a date came from.
QDateTime day(int d)
{
    return QDateTime(QDate(2025, 1, d), QTime(12, 0), Qt::UTC);
}

} // namespace

// Qt Test finds the tests through the private slots, and a slot ending in _data fills the table
// for the slot of the same name without that ending. A test not declared here as a slot is not
// run.
class tst_InstallationIndexBuilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void macAppStoreMatch_data();
    void macAppStoreMatch();
    void macAppStoreApplications_data();
    void macAppStoreApplications();
    void externalCLIPaths();
    void applicationTokenSets_data();
    void applicationTokenSets();
    void packageApplicationPrefersTheApplicationFolder();
    void installationDates();
};

void tst_InstallationIndexBuilder::macAppStoreMatch_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QStringList>("caskIdentifiers");
    QTest::addColumn<bool>("hasPackage");
    QTest::addColumn<QStringList>("packageIdentifiers");
    QTest::addColumn<bool>("matches");

    const QStringList vendorApp{u"com.vendor.app"_qs};
    const QStringList vendorPackage{u"com.vendor.pkg.core"_qs};
    // Identifiers are compared without regard to case, unlike application names further down.
    QTest::newRow("identifier, case aside") << "COM.Vendor.App" << vendorApp << false << QStringList() << true;
    // The package com.vendor.pkg.core would fit the vendor of com.vendor.other, yet the answer is
    // no: once a cask lists identifiers, the package rule is not consulted.
    QTest::newRow("listed identifiers decide alone")
        << "com.vendor.other" << vendorApp << true << vendorPackage << false;
    // An empty identifier must not match even a list that holds an empty string, or applications
    // without an identifier would fit such a cask.
    QTest::newRow("empty identifier") << "" << QStringList{QString()} << false << QStringList() << false;
    // With no identifiers listed, the leading com.vendor shared by com.vendor.editor and
    // com.vendor.pkg.core is enough.
    QTest::newRow("package vendor") << "com.vendor.editor" << QStringList() << true << vendorPackage << true;
    // A single piece does not make a vendor, although the word also occurs inside the package
    // identifier.
    QTest::newRow("one-piece identifier") << "vendor" << QStringList() << true << vendorPackage << false;
    // Same values as the package vendor row apart from the flag, so the package identifiers count
    // only for a cask that has a package.
    QTest::newRow("no package artifact") << "com.vendor.editor" << QStringList() << false << vendorPackage << false;
}

void tst_InstallationIndexBuilder::macAppStoreMatch()
{
    QFETCH(QString, identifier);
    QFETCH(QStringList, caskIdentifiers);
    QFETCH(bool, hasPackage);
    QFETCH(QStringList, packageIdentifiers);
    QFETCH(bool, matches);
    QCOMPARE(matchesMacAppStoreCask(identifier, caskIdentifiers, hasPackage, packageIdentifiers), matches);
}

void tst_InstallationIndexBuilder::macAppStoreApplications_data()
{
    QTest::addColumn<QList<MacAppStoreCaskSignature>>("signatures");
    QTest::addColumn<Applications>("applications");
    QTest::addColumn<Installed>("installed");
    QTest::addColumn<Paths>("expected");

    const QString id = u"com.vendor.app"_qs;
    const QList<MacAppStoreCaskSignature> one{storeSignature(u"app"_qs, {u"App.app"_qs}, {id})};
    // An application from the store, directly in the application folder, with the identifier that
    // the cask lists. Rows that need a mismatch write out their own options.
    const AppOptions store{id, std::nullopt, true, true};

    // The copy in the subfolder is listed first and wins over the one directly in the folder.
    // Order alone decides here, unlike for package applications, where the folder matters.
    QTest::newRow("first matching copy in discovery order")
        << one << Applications{app(u"/A/Sub/App.app"_qs, {id, std::nullopt, false, true}), app(u"/A/App.app"_qs, store)}
        << Installed() << Paths{{u"app"_qs, u"/A/Sub/App.app"_qs}};
    // An application is not used up by the first cask that matches it; both tokens get the same
    // path.
    QTest::newRow("one application, two casks")
        << QList<MacAppStoreCaskSignature>{one.first(), storeSignature(u"app-pro"_qs, {u"App.app"_qs}, {id})}
        << Applications{app(u"/A/App.app"_qs, store)} << Installed()
        << Paths{{u"app"_qs, u"/A/App.app"_qs}, {u"app-pro"_qs, u"/A/App.app"_qs}};
    // The application matches, but a token already in the Homebrew records is left out of the
    // store results.
    QTest::newRow("cask installed by Homebrew")
        << one << Applications{app(u"/A/App.app"_qs, store)} << installedOf({installation(u"app"_qs)}) << Paths();
    QTest::newRow("no identifier") << one << Applications{app(u"/A/App.app"_qs, {std::nullopt, std::nullopt, true, true})}
                                   << Installed() << Paths();
    // The options stop after the identifier, so the application is not marked as coming from the
    // store, and a matching name and identifier do not make up for that.
    QTest::newRow("not from the store") << one << Applications{app(u"/A/App.app"_qs, {id, std::nullopt})} << Installed() << Paths();
    // app.app is not App.app, even though the identifier matches.
    QTest::newRow("name compared exactly") << one << Applications{app(u"/A/app.app"_qs, store)} << Installed()
                                           << Paths();
    // The cask lists no identifiers, so com.vendor.suite is matched through the vendor of
    // com.vendor.pkg.
    QTest::newRow("by package vendor")
        << QList<MacAppStoreCaskSignature>{storeSignature(u"suite"_qs, {u"Suite.app"_qs}, {}, true,
                                                          {u"com.vendor.pkg"_qs})}
        << Applications{app(u"/A/Suite.app"_qs, {u"com.vendor.suite"_qs, std::nullopt, true, true})} << Installed()
        << Paths{{u"suite"_qs, u"/A/Suite.app"_qs}};
}

void tst_InstallationIndexBuilder::macAppStoreApplications()
{
    QFETCH(QList<MacAppStoreCaskSignature>, signatures);
    QFETCH(Applications, applications);
    QFETCH(Installed, installed);
    QFETCH(Paths, expected);
    QCOMPARE(paths(InstallationIndexBuilder().macAppStoreApplications(signatures, applications, installed)), expected);
}

void tst_InstallationIndexBuilder::externalCLIPaths()
{
    const QHash<QString, QString> tools{{u"b"_qs, u"/bin/b"_qs}, {u"c"_qs, u"/bin/c"_qs}};
    // One name found among a cask's binaries is enough: ab lacks a but gets the path of b. The
    // tool c exists, yet the token installed is skipped because Homebrew already has it, and x is
    // not among the tools.
    const QList<BinaryCaskSignature> signatures{
        {u"ab"_qs, {u"a"_qs, u"b"_qs}},
        {u"installed"_qs, {u"c"_qs}},
        {u"missing"_qs, {u"x"_qs}},
        {u"twice"_qs, {u"b"_qs}},
        {u"twice"_qs, {u"c"_qs}},
    };
    // The token twice is described two times, first with b and then with c; the later entry
    // replaces the earlier, which leaves /bin/c. The tool b still serves ab, so tools can be
    // shared between casks.
    const QHash<QString, QString> expected{{u"ab"_qs, u"/bin/b"_qs}, {u"twice"_qs, u"/bin/c"_qs}};
    QCOMPARE(InstallationIndexBuilder().externalCLIPaths(signatures, tools, installedOf({installation(u"installed"_qs)})),
             expected);
}

void tst_InstallationIndexBuilder::applicationTokenSets_data()
{
    QTest::addColumn<QList<CaskApplicationSignature>>("signatures");
    QTest::addColumn<Applications>("applications");
    QTest::addColumn<Installed>("installed");
    QTest::addColumn<Packages>("packages");
    QTest::addColumn<Tokens>("launchable");
    QTest::addColumn<Tokens>("zombies");

    // The first list holds the cask's current application names, the second the names expected
    // from its package. Foo Helper.app stands only in the second, so a row can tell which list
    // produced a match.
    const QList<CaskApplicationSignature> foo{{u"foo"_qs, {u"Foo.app"_qs}, {u"Foo.app"_qs, u"Foo Helper.app"_qs}}};
    const Installed zombie = installedOf({installation(u"foo"_qs, {u"Foo.app"_qs}, true)});
    const Tokens fooToken{u"foo"_qs};

    // The record says zombie and no name of the cask is found, so the suspicion is confirmed.
    QTest::newRow("zombie with nothing found") << foo << Applications{app(u"/A/Bar.app"_qs)} << zombie << Packages()
                                               << Tokens() << fooToken;
    // A zombie flag does not outweigh an application that is present. One in a subfolder is enough
    // to make the token launchable and clear it.
    QTest::newRow("zombie whose application lies in a subfolder")
        << foo << Applications{app(u"/A/Sub/Foo.app"_qs, {std::nullopt, std::nullopt, false})} << zombie << Packages() << fooToken
        << Tokens();
    // A store copy counts as well, although it does not come from Homebrew.
    QTest::newRow("zombie whose application came from the store")
        << foo << Applications{app(u"/A/Foo.app"_qs, {u"x.y"_qs, std::nullopt, true, true})} << zombie << Packages() << fooToken
        << Tokens();
    // Without current names there is nothing to verify the zombie flag against, so the token ends
    // up in neither set, even with no applications at all.
    QTest::newRow("zombie of a cask without current names")
        << QList<CaskApplicationSignature>{{u"foo"_qs, {}, {u"Foo.app"_qs}}} << Applications() << zombie << Packages()
        << Tokens() << Tokens();
    // The recorded name Gone.app is not on disk; the match comes from the second list of the
    // signature.
    QTest::newRow("launchable by an expected package name")
        << foo << Applications{app(u"/A/Foo Helper.app"_qs)} << installedOf({installation(u"foo"_qs, {u"Gone.app"_qs})})
        << Packages() << fooToken << Tokens();
    // Neither the record nor the signature knows Renamed.app. The name comes from the package
    // entry stored under the same token.
    QTest::newRow("launchable by the package installation's names")
        << foo << Applications{app(u"/A/Renamed.app"_qs)} << installedOf({installation(u"foo"_qs, {u"Gone.app"_qs})})
        << Packages{{u"foo"_qs, {{u"Renamed.app"_qs}}}} << fooToken << Tokens();
    QTest::newRow("names compared exactly") << foo << Applications{app(u"/A/foo.app"_qs)} << zombie << Packages()
                                            << Tokens() << fooToken;
    // The tokens examined are those of the signatures. Bar.app is present and baz is flagged as a
    // zombie, but neither token has a signature, so both stay out.
    QTest::newRow("installation outside the catalogue")
        << foo << Applications{app(u"/A/Bar.app"_qs)}
        << installedOf({installation(u"bar"_qs, {u"Bar.app"_qs}), installation(u"baz"_qs, {}, true)}) << Packages()
        << Tokens() << Tokens();
}

void tst_InstallationIndexBuilder::applicationTokenSets()
{
    QFETCH(QList<CaskApplicationSignature>, signatures);
    QFETCH(Applications, applications);
    QFETCH(Installed, installed);
    QFETCH(Packages, packages);
    QFETCH(Tokens, launchable);
    QFETCH(Tokens, zombies);
    const InstallationIndexBuilder::ApplicationTokenSets sets =
        InstallationIndexBuilder().applicationTokenSets(signatures, applications, installed, packages);
    QCOMPARE(sets.launchableHomebrewTokens, launchable);
    QCOMPARE(sets.verifiedZombieTokens, zombies);
}

void tst_InstallationIndexBuilder::packageApplicationPrefersTheApplicationFolder()
{
    // The store copy of Foo.app stands first and directly in the folder, yet it is passed over. Of
    // the other two, /B/Foo.app wins over the earlier copy in a subfolder.
    const Applications applications{
        app(u"/A/Foo.app"_qs, {u"x.y"_qs, std::nullopt, true, true}),
        app(u"/A/Sub/Foo.app"_qs, {std::nullopt, std::nullopt, false}),
        app(u"/B/Foo.app"_qs),
        app(u"/A/Sub/Bar.app"_qs, {std::nullopt, std::nullopt, false}),
    };
    // A missing name does not stop the search, so foo goes on to its second name. Bar.app exists
    // only in a subfolder and is accepted there; none finds nothing and gets no entry.
    const Packages packages{
        {u"foo"_qs, {{u"Missing.app"_qs, u"Foo.app"_qs}}},
        {u"bar"_qs, {{u"Bar.app"_qs}}},
        {u"none"_qs, {{u"Missing.app"_qs}}},
    };
    QCOMPARE(paths(InstallationIndexBuilder().externalPackageApplicationOwners(packages, applications)),
             (Paths{{u"foo"_qs, u"/B/Foo.app"_qs}, {u"bar"_qs, u"/A/Sub/Bar.app"_qs}}));
}

void tst_InstallationIndexBuilder::installationDates()
{
    // Each token is found by the sources listed in its name; the first in
    // the order Homebrew, App Store, package, owned gives its dates.
    const Installed installed = installedOf({installation(u"brew-store"_qs), {u"brew-dated"_qs, u"2"_qs, day(1), day(2), {}, false}});
    const QHash<QString, DetectedApplication> store{
        {u"brew-store"_qs, app(u"/A/S1.app"_qs, {std::nullopt, std::nullopt, true, true, day(3)})},
        {u"store-package"_qs, app(u"/A/S2.app"_qs, {std::nullopt, std::nullopt, true, true, day(4)})},
    };
    const Applications detected{app(u"/A/P1.app"_qs, {std::nullopt, std::nullopt, true, false, day(5)}),
                                app(u"/A/P2.app"_qs, {std::nullopt, std::nullopt, true, false, day(6)})};
    // A package entry holds names, not applications. Its date is found by looking up the name
    // among the detected ones: P1.app has day 5 and P2.app day 6.
    const Packages packages{{u"store-package"_qs, {{u"P1.app"_qs}}}, {u"package-owned"_qs, {{u"P2.app"_qs}}}};
    const QHash<QString, DetectedApplication> owned{
        {u"package-owned"_qs, app(u"/A/O1.app"_qs, {std::nullopt, std::nullopt, true, false, day(7)})},
        {u"owned"_qs, app(u"/A/O2.app"_qs, {std::nullopt, std::nullopt, true, false, day(8)})},
    };

    // The owned applications are passed before those from the store, but rank after them. Both
    // maps have the same type, so swapping them would compile.
    const QHash<QString, CaskInstallationDates> dates =
        InstallationIndexBuilder().installationDates(installed, owned, store, packages, detected);
    using Basis = CaskInstallationDateBasis;
    // A source wins by knowing the token, not by having a date: brew-store stays with its empty
    // Homebrew dates instead of taking day 3. In the same way store-package gets day 4 rather than
    // 5, and package-owned day 6 rather than 7. The applications fill only the first of the two
    // dates.
    const QHash<QString, CaskInstallationDates> expected{
        {u"brew-store"_qs, {std::nullopt, std::nullopt, Basis::homebrewMetadata}},
        {u"brew-dated"_qs, {day(1), day(2), Basis::homebrewMetadata}},
        {u"store-package"_qs, {day(4), std::nullopt, Basis::applicationBundleAttributes}},
        {u"package-owned"_qs, {day(6), std::nullopt, Basis::applicationBundleAttributes}},
        {u"owned"_qs, {day(8), std::nullopt, Basis::applicationBundleAttributes}},
    };
    QCOMPARE(dates, expected);
}

// Runs without a graphical session. The moc file is included below because the class with Q_OBJECT
// is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_InstallationIndexBuilder)
#include "tst_InstallationIndexBuilder.moc"

/*
 * Checks which cask the resolver names as owner of an application found on disk, and the name
 * folding and vendor prefix helpers. The checks are table-driven: a _data function adds named
 * rows, and Qt Test then runs the function of the same name once per row. For ownership, small
 * builders make the three inputs of externalApplicationOwners (cask signatures, detected
 * applications, Homebrew receipts), and the result is cut down to token and path before it is
 * compared. The other tables feed one helper call each. Rows share no changing state, so one can
 * be added or removed without touching the rest.
 */
#include "installed/ApplicationOwnershipResolver.h"

#include "DetectedApplications.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

using Signatures = QList<ApplicationCaskSignature>;
using Applications = QList<DetectedApplication>;
using Installed = QHash<QString, LocalCaskInstallation>;
// Token to the path of the application it owns.
using Owners = QHash<QString, QString>;
using OptionalText = std::optional<QString>;

namespace {

// Names and identifiers become sets, so their order and any duplicates in the lists have no effect
// on a row.
ApplicationCaskSignature signature(const QString& token, const QStringList& names, const QStringList& identifiers)
{
    return {token, QSet<QString>(names.begin(), names.end()), QSet<QString>(identifiers.begin(), identifiers.end())};
}

// With the defaults this describes an application lying directly in an application folder and not
// from the store. Rows switch one flag at a time to show that this flag alone takes the ownership
// away.
DetectedApplication application(const QString& path, const OptionalText& identifier, bool direct = true,
                                bool fromStore = false)
{
    // The braces fill the options by position: identifier, version, direct, store. The last two
    // are both bool, so swapping them would still compile. The version stays unset, which means no
    // expected owner here depends on it.
    return app(path, {identifier, std::nullopt, direct, fromStore});
}

// The token is both the key and a field of the receipt, and the two have to agree. Without names
// the receipt itself claims no bundle name.
Installed installed(const QString& token, const QStringList& names = {})
{
    LocalCaskInstallation installation;
    installation.token = token;
    installation.installedVersion = QStringLiteral("1.0");
    installation.appBundleNames = names;
    return {{token, installation}};
}

} // namespace

class tst_ApplicationOwnership : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void owners_data();
    void owners();
    void folding_data();
    void folding();
    void vendorPrefix_data();
    void vendorPrefix();
    void vendorMatch_data();
    void vendorMatch();
};

// Values are streamed in the order of the columns, and each must have exactly the column's type.
// That is why empty inputs are written as Installed() or Owners() instead of bare braces.
void tst_ApplicationOwnership::owners_data()
{
    QTest::addColumn<Signatures>("signatures");
    QTest::addColumn<Applications>("applications");
    QTest::addColumn<Installed>("installedCasks");
    QTest::addColumn<Owners>("expected");

    // The rows below vary this one matching set: a cask listing Editor.app and this identifier,
    // and an application carrying both. Each row that expects no owner breaks a single condition
    // of it.
    const QString id = QStringLiteral("com.example.editor");
    const Signatures editor{signature(QStringLiteral("editor"), {QStringLiteral("Editor.app")}, {id})};
    const DetectedApplication editorApp = application(QStringLiteral("/A/Editor.app"), id);
    const Owners owned{{QStringLiteral("editor"), editorApp.url}};

    QTest::newRow("name and identifier") << editor << Applications{editorApp} << Installed() << owned;
    QTest::newRow("identifier in other case")
        << editor << Applications{application(editorApp.url, QStringLiteral("COM.EXAMPLE.EDITOR"))} << Installed()
        << owned;
    // The accent is on the cask's side and the application has none, so the names meet only after
    // folding. The owner keeps the path as it was found, not a folded form.
    QTest::newRow("name in other case and without accents")
        << Signatures{signature(QStringLiteral("cafe"), {QStringLiteral("Café.app")}, {id})}
        << Applications{application(QStringLiteral("/A/cafe.app"), id)} << Installed()
        << Owners{{QStringLiteral("cafe"), QStringLiteral("/A/cafe.app")}};
    QTest::newRow("no signatures") << Signatures() << Applications{editorApp} << Installed() << Owners();
    // The bundle name still matches here, which shows that a name without the right identifier is
    // not enough.
    QTest::newRow("identifier differs")
        << editor << Applications{application(editorApp.url, QStringLiteral("com.example.other"))} << Installed()
        << Owners();
    QTest::newRow("no identifier") << editor << Applications{application(editorApp.url, std::nullopt)} << Installed()
                                   << Owners();
    // Both sides carry the same null string, so plain set membership would pair them. The expected
    // result is still no owner.
    QTest::newRow("empty identifier")
        << Signatures{signature(QStringLiteral("editor"), {QStringLiteral("Editor.app")}, {QString()})}
        << Applications{application(editorApp.url, QString())} << Installed() << Owners();
    QTest::newRow("App Store copy") << editor << Applications{application(editorApp.url, id, true, true)}
                                    << Installed() << Owners();
    // The path does not decide this by itself: the direct flag passed as false marks the
    // application as lying deeper than the application folder.
    QTest::newRow("in a subfolder") << editor
                                    << Applications{application(QStringLiteral("/A/Sub/Editor.app"), id, false)}
                                    << Installed() << Owners();
    // A cask that Homebrew already manages gets no external owner, even though name and identifier
    // both match.
    QTest::newRow("cask installed by Homebrew")
        << editor << Applications{editorApp} << installed(QStringLiteral("editor")) << Owners();
    // The receipt of a different cask lists Café.app, which folds to the same name as CAFE.app.
    // That claim rules the application out although its identifier fits the cask.
    QTest::newRow("name claimed by a Homebrew receipt, case and accents aside")
        << Signatures{signature(QStringLiteral("cafe"), {QStringLiteral("cafe.app")}, {id})}
        << Applications{application(QStringLiteral("/A/CAFE.app"), id)}
        << installed(QStringLiteral("other"), {QStringLiteral("Café.app")}) << Owners();
    // The receipt of editor-beta lists no names, so the claim on Editor.app comes from its
    // signature. It holds even though that signature has no identifier, and it keeps editor from
    // owning the application.
    QTest::newRow("name claimed by a Homebrew cask's catalogue names")
        << Signatures{signature(QStringLiteral("editor-beta"), {QStringLiteral("Editor.app")}, {}),
                      signature(QStringLiteral("editor"), {QStringLiteral("Editor.app")}, {id})}
        << Applications{editorApp} << installed(QStringLiteral("editor-beta")) << Owners();
    // Both casks fit equally well, and an ambiguous match yields no owner instead of the first or
    // last candidate.
    QTest::newRow("two casks list name and identifier")
        << Signatures{editor.first(), signature(QStringLiteral("editor-nightly"), {QStringLiteral("Editor.app")}, {id})}
        << Applications{editorApp} << Installed() << Owners();
    // The cask that does not fit stands first, so taking the first cask with the right name would
    // fail this row. The identifier settles which one owns the application.
    QTest::newRow("two casks list the name, one the identifier")
        << Signatures{signature(QStringLiteral("editor-nightly"), {QStringLiteral("Editor.app")},
                                {QStringLiteral("com.example.nightly")}),
                      editor.first()}
        << Applications{editorApp} << Installed() << owned;
    // A token has room for one owner, so the order of the application list matters: /B/Editor.app
    // comes second and replaces /A/Editor.app.
    QTest::newRow("two matching applications: the later stays")
        << editor << Applications{editorApp, application(QStringLiteral("/B/Editor.app"), id)} << Installed()
        << Owners{{QStringLiteral("editor"), QStringLiteral("/B/Editor.app")}};
}

void tst_ApplicationOwnership::owners()
{
    QFETCH(Signatures, signatures);
    QFETCH(Applications, applications);
    QFETCH(Installed, installedCasks);
    QFETCH(Owners, expected);
    const QHash<QString, DetectedApplication> owners =
        ApplicationOwnershipResolver().externalApplicationOwners(signatures, applications, installedCasks);
    // Reducing each owner to its path keeps the expected tables short. Hashes compare without
    // regard to order, so the resolver's iteration order is irrelevant.
    Owners paths;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        paths.insert(it.key(), it->url);
    QCOMPARE(paths, expected);
}

// Plain literals streamed into a row are read as UTF-8, so this file has to stay in that encoding
// for the accented rows to mean what they say.
void tst_ApplicationOwnership::folding_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("case") << "Editor.app" << "EDITOR.APP" << true;
    QTest::newRow("acute accent") << "Café.app" << "cafe.app" << true;
    // The first name spells é as e followed by the combining accent U+0301, the second as one
    // capital letter. Both must end as cafe.app.
    QTest::newRow("decomposed against composed") << QStringLiteral("Cafe\u0301.app") << "CAFÉ.app" << true;
    QTest::newRow("ring and umlaut") << "Ångström.app" << "angstrom.app" << true;
    QTest::newRow("other letters") << "Editor.app" << "Editer.app" << false;
    // These characters are surrogate pairs in a QString and share the first half, D83D. A folding
    // that dropped or cut such pairs would make the two names equal.
    QTest::newRow("outside the basic plane kept") << QStringLiteral("\U0001F600.app") << QStringLiteral("\U0001F601.app")
                                                  << false;
}

void tst_ApplicationOwnership::folding()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    // Only equality is pinned, not the folded text, so the folding may change its form as long as
    // the same names still meet.
    QCOMPARE(foldedApplicationName(first) == foldedApplicationName(second), same);
}

void tst_ApplicationOwnership::vendorPrefix_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<OptionalText>("expected");
    QTest::newRow("lower-cased first two pieces") << "Org.Example.Editor.Agent" << OptionalText(u"org.example"_qs);
    // Splitting gives org, an empty piece, example and editor. The empty piece must go before the
    // first two are taken, or the prefix would end in a full stop.
    QTest::newRow("empty pieces dropped") << "org..example.editor" << OptionalText(u"org.example"_qs);
    QTest::newRow("two pieces") << "com.example" << OptionalText(u"com.example"_qs);
    QTest::newRow("one piece") << "example" << OptionalText();
    // Once the empty pieces are dropped only example is left, and a single piece names no vendor.
    QTest::newRow("one piece between dots") << ".example." << OptionalText();
    QTest::newRow("empty") << "" << OptionalText();
}

void tst_ApplicationOwnership::vendorPrefix()
{
    QFETCH(QString, identifier);
    QFETCH(OptionalText, expected);
    QCOMPARE(bundleIdentifierVendorPrefix(identifier), expected);
}

void tst_ApplicationOwnership::vendorMatch_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<bool>("matches");
    // An identifier without a vendor prefix matches nothing, not even a candidate equal to it.
    QTest::newRow("one piece") << "example" << QStringList{u"example"_qs, u"example.tool"_qs} << false;
    QTest::newRow("second candidate in other case")
        << "com.example.tool" << QStringList{u"com.other.app"_qs, u"COM.EXAMPLE.agent"_qs} << true;
    QTest::newRow("no candidates") << "com.example.tool" << QStringList() << false;
    // The candidate com has no prefix of its own. It must be skipped without ending the search and
    // without counting as a match between two missing prefixes.
    QTest::newRow("one-piece candidate passed over") << "com.example.tool" << QStringList{u"com"_qs, u"com.example"_qs}
                                                     << true;
    // Whole pieces are compared: com.examples begins with com.example as text but belongs to
    // another vendor.
    QTest::newRow("other vendor") << "com.example.tool" << QStringList{u"com.examples.tool"_qs} << false;
}

void tst_ApplicationOwnership::vendorMatch()
{
    QFETCH(QString, identifier);
    QFETCH(QStringList, candidates);
    QFETCH(bool, matches);
    QCOMPARE(matchesBundleIdentifierVendor(identifier, candidates), matches);
}

// The guiless main sets up a QCoreApplication, so the test needs no display. The .moc include
// below is required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_ApplicationOwnership)
#include "tst_ApplicationOwnership.moc"

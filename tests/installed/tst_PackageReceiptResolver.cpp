/*
 * Checks how package receipts are turned into application names for casks. The resolver asks a
 * tool for the installed packages, keeps those that fit a cask's patterns, asks for their files,
 * and settles which cask gets a name when several claim it. Most rows replace the tool with a
 * table that records its calls, so the queries are checked along with the result. The rules for
 * words, scores, candidates and patterns are also tested on their own, and the last test runs real
 * scripts to cover exit codes and decoding.
 */
#include "installed/PackageReceiptResolver.h"

#include "InstalledTrees.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarnova;
using namespace tarnova::test;

using Signatures = QList<PackageCaskSignature>;
using Names = QSet<QString>;
using OptionalText = std::optional<QString>;
using FileLists = QHash<QString, QString>;
// Token to the application names attributed to it.
using Attribution = QHash<QString, QStringList>;

namespace {

PackageCaskSignature signature(const QString& token, const QString& displayName, const QStringList& patterns,
                               const QStringList& candidates)
{
    return {token, displayName, patterns, candidates};
}

// Keeps the names in the order the resolver gave them, so comparing attributions also checks the
// sorting. Inside the test class it must be called with a leading ::, because a slot of the same
// name hides it.
Attribution attribution(const QHash<QString, ExternalPackageInstallation>& installations)
{
    Attribution result;
    for (auto it = installations.cbegin(); it != installations.cend(); ++it)
        result.insert(it.key(), it->appBundleNames);
    return result;
}

// The receipt tool as a table: "--pkgs" prints the packages (nothing when
// absent), "--files" prints a package's file list (nothing when it has none).
// Every call is recorded.
struct CannedReceipts {
    // No value means that the tool failed, which is different from an empty text. This field and
    // the next are filled by position, so their order matters.
    OptionalText packages;
    FileLists files;
    // Shared, because the resolver keeps its own copy of the function below. The calls it records
    // would otherwise go into a separate list that the test never sees.
    std::shared_ptr<QList<QStringList>> calls = std::make_shared<QList<QStringList>>();

    PackageReceiptResolver resolver() const
    {
        // Packages and files are captured as copies, so the resolver does not depend on how long
        // this object lives.
        return PackageReceiptResolver([packages = packages, files = files, calls = calls](const QStringList& arguments) {
            calls->append(arguments);
            if (arguments == QStringList{QStringLiteral("--pkgs")})
                return packages;
            // A package without an entry is answered like a failed query. The text is wrapped
            // because the return type of the lambda is deduced, and all its return statements must
            // give the same optional type.
            if (arguments.size() == 2 && arguments.first() == QLatin1String("--files") && files.contains(arguments[1]))
                return OptionalText(files.value(arguments[1]));
            return OptionalText();
        });
    }
    QStringList fileQueries() const
    {
        QStringList identifiers;
        for (const QStringList& call : *calls)
            if (call.first() == QLatin1String("--files"))
                identifiers.append(call.value(1));
        // Sorted, so that the tests do not depend on the order in which packages are queried.
        // Repeated queries stay visible, as duplicates are kept.
        identifiers.sort();
        return identifiers;
    }
};

} // namespace

class tst_PackageReceiptResolver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void attribution_data();
    void attribution();
    void noSignaturesRunsNothing();
    void nameWords_data();
    void nameWords();
    void nameScore_data();
    void nameScore();
    void nameCandidates_data();
    void nameCandidates();
    void receiptPatterns_data();
    void receiptPatterns();
    void receiptTool_data();
    void receiptTool();
};

void tst_PackageReceiptResolver::attribution_data()
{
    QTest::addColumn<Signatures>("signatures");
    QTest::addColumn<Names>("detected");
    QTest::addColumn<Names>("homebrewInstalled");
    QTest::addColumn<OptionalText>("packages");
    QTest::addColumn<FileLists>("files");
    QTest::addColumn<Attribution>("expected");
    QTest::addColumn<QStringList>("fileQueries");

    // Expects Editor.app and accepts any package that starts with com.example and a dot. Several
    // rows change one surrounding input around this cask.
    const PackageCaskSignature editor = signature(u"editor"_qs, u"Editor"_qs, {u"com.example.*"_qs}, {u"Editor.app"_qs});
    const Names editorOnDisk{u"Editor.app"_qs};
    const QString pkg = u"com.example.editor.pkg"_qs;
    const OptionalText onePackage(pkg + u"\n"_qs);

    // The file query gives nothing here. A matching package and an expected name on disk are
    // enough.
    QTest::newRow("wildcard pattern, name on disk")
        << Signatures{editor} << editorOnDisk << Names() << onePackage << FileLists()
        << Attribution{{u"editor"_qs, {u"Editor.app"_qs}}} << QStringList{pkg};
    // Without the package list nothing is attributed and no file query follows, although
    // Editor.app is on disk.
    QTest::newRow("package list unavailable")
        << Signatures{editor} << editorOnDisk << Names() << OptionalText() << FileLists() << Attribution()
        << QStringList();
    QTest::newRow("patterns compare case-sensitively")
        << Signatures{signature(u"editor"_qs, u"Editor"_qs, {u"com.example.editor"_qs}, {u"Editor.app"_qs})}
        << editorOnDisk << Names() << OptionalText(u"COM.EXAMPLE.EDITOR\n"_qs) << FileLists() << Attribution()
        << QStringList();
    // Lines may end with a carriage return and line feed, with U+2028 or with a line feed, and the
    // blank line at the end is ignored. Only the package that fits the pattern is queried.
    QTest::newRow("unmatched packages get no file query")
        << Signatures{editor} << editorOnDisk << Names()
        << OptionalText(u"com.apple.pkg.Core\r\n"_qs + pkg + u"\u2028org.other.tool\n\n"_qs) << FileLists()
        << Attribution{{u"editor"_qs, {u"Editor.app"_qs}}} << QStringList{pkg};
    // The receipt names Editor.app, but the disk does not have it, and a receipt alone is no proof
    // of an installation. The file query still takes place.
    QTest::newRow("nothing of the cask on disk")
        << Signatures{editor} << Names{u"Other.app"_qs} << Names() << onePackage
        << FileLists{{pkg, u"Applications/Editor.app/Contents/Info.plist\n"_qs}} << Attribution() << QStringList{pkg};
    // The name is taken from inside the path, between its folders. Suite.app.bundle and Tools.APP
    // are both on disk and share enough words with a candidate, so it is their endings that keep
    // them out: a name must end in .app, in lower case.
    QTest::newRow("receipt names from file lines")
        << Signatures{signature(u"suite"_qs, u"Suite"_qs, {u"com.example.*"_qs}, {u"Suite.app"_qs, u"Suite Tools.app"_qs})}
        << Names{u"Suite Tools.app"_qs, u"Suite.app.bundle"_qs, u"Tools.APP"_qs} << Names() << onePackage
        << FileLists{{pkg, u"Applications/Suite/Suite Tools.app/Contents/MacOS/Suite Tools\n"
                           "Library/Suite.app.bundle/Info\nApplications/Tools.APP/Info\n./Applications/Suite\n"_qs}}
        << Attribution{{u"suite"_qs, {u"Suite Tools.app"_qs}}} << QStringList{pkg};
    // Beta occurs in the receipt name but not in the candidate Name.app, so the two count as
    // different products.
    QTest::newRow("pre-release receipt name, cask not from Homebrew")
        << Signatures{signature(u"name"_qs, u"Name"_qs, {pkg}, {u"Name.app"_qs})} << Names{u"Name Beta.app"_qs}
        << Names() << onePackage << FileLists{{pkg, u"Applications/Name Beta.app/Contents/Info.plist"_qs}}
        << Attribution() << QStringList{pkg};
    // Same input, except that the token is known to Homebrew. The marker is then disregarded and
    // Name Beta.app is attributed.
    QTest::newRow("pre-release receipt name, cask from Homebrew")
        << Signatures{signature(u"name"_qs, u"Name"_qs, {pkg}, {u"Name.app"_qs})} << Names{u"Name Beta.app"_qs}
        << Names{u"name"_qs} << onePackage << FileLists{{pkg, u"Applications/Name Beta.app/Contents/Info.plist"_qs}}
        << Attribution{{u"name"_qs, {u"Name Beta.app"_qs}}} << QStringList{pkg};
    // The difference counts in the other direction too: a cask for the beta does not get the
    // release application.
    QTest::newRow("release receipt name against a pre-release candidate")
        << Signatures{signature(u"name-beta"_qs, u"Name Beta"_qs, {pkg}, {u"Name Beta.app"_qs})}
        << Names{u"Name.app"_qs} << Names() << onePackage
        << FileLists{{pkg, u"Applications/Name.app/Contents/Info.plist"_qs}} << Attribution() << QStringList{pkg};
    // The pattern, the candidate and the receipt agree on Name.app, but it is not among the
    // detected applications.
    QTest::newRow("receipt name not found as an application")
        << Signatures{signature(u"name"_qs, u"Name"_qs, {pkg}, {u"Name.app"_qs})} << Names{u"Other.app"_qs}
        << Names() << onePackage << FileLists{{pkg, u"Applications/Name.app/Contents/Info.plist"_qs}}
        << Attribution() << QStringList{pkg};
    // The expected name survives the failed query. Suite Helper.app is on disk as well, but only a
    // receipt could tie it to the cask, so it is left out.
    QTest::newRow("failed file query leaves the names on disk")
        << Signatures{signature(u"suite"_qs, u"Suite"_qs, {pkg}, {u"Suite.app"_qs})}
        << Names{u"Suite.app"_qs, u"Suite Helper.app"_qs} << Names() << onePackage << FileLists()
        << Attribution{{u"suite"_qs, {u"Suite.app"_qs}}} << QStringList{pkg};
    // The two receipt names are joined with the expected one and sorted together. Suite.app comes
    // last because a space sorts before a dot.
    QTest::newRow("names in ascending order")
        << Signatures{signature(u"suite"_qs, u"Suite"_qs, {pkg}, {u"Suite.app"_qs})}
        << Names{u"Suite.app"_qs, u"Suite Helper.app"_qs, u"Suite Agent.app"_qs} << Names() << onePackage
        << FileLists{{pkg, u"Applications/Suite Helper.app/x\nApplications/Suite Agent.app/x\n"_qs}}
        << Attribution{{u"suite"_qs, {u"Suite Agent.app"_qs, u"Suite Helper.app"_qs, u"Suite.app"_qs}}}
        << QStringList{pkg};

    // Two casks expecting the same application.
    const QString other = u"com.example.other"_qs;
    const OptionalText twoPackages(pkg + u"\n"_qs + other + u"\n"_qs);
    // The cask aa has the better display name and the shorter token and still loses, because
    // Homebrew has zz-long installed. The package of the losing cask is queried all the same.
    QTest::newRow("the Homebrew-installed cask comes first")
        << Signatures{signature(u"aa"_qs, u"Editor"_qs, {pkg}, {u"Editor.app"_qs}),
                      signature(u"zz-long"_qs, u"Something"_qs, {other}, {u"Editor.app"_qs})}
        << editorOnDisk << Names{u"zz-long"_qs} << twoPackages << FileLists()
        << Attribution{{u"zz-long"_qs, {u"Editor.app"_qs}}} << QStringList{pkg, other};
    // With neither cask from Homebrew, the display name decides: Editor shares a word with
    // Editor.app, Something shares none. The winner has the longer token and stands second, so
    // neither length nor position can have decided.
    QTest::newRow("then the higher score")
        << Signatures{signature(u"aa"_qs, u"Something"_qs, {pkg}, {u"Editor.app"_qs}),
                      signature(u"zz-long"_qs, u"Editor"_qs, {other}, {u"Editor.app"_qs})}
        << editorOnDisk << Names() << twoPackages << FileLists() << Attribution{{u"zz-long"_qs, {u"Editor.app"_qs}}}
        << QStringList{pkg, other};
    // Equal display names give equal scores. The token editor has fewer characters than editor-pro
    // and wins from second place.
    QTest::newRow("then the shorter token")
        << Signatures{signature(u"editor-pro"_qs, u"Editor"_qs, {pkg}, {u"Editor.app"_qs}),
                      signature(u"editor"_qs, u"Editor"_qs, {other}, {u"Editor.app"_qs})}
        << editorOnDisk << Names() << twoPackages << FileLists() << Attribution{{u"editor"_qs, {u"Editor.app"_qs}}}
        << QStringList{pkg, other};
    // Both tokens have six characters, so the last rule applies: edit-a sorts before edit-b,
    // whatever their order in the list.
    QTest::newRow("then the token first in order")
        << Signatures{signature(u"edit-b"_qs, u"Editor"_qs, {pkg}, {u"Editor.app"_qs}),
                      signature(u"edit-a"_qs, u"Editor"_qs, {other}, {u"Editor.app"_qs})}
        << editorOnDisk << Names() << twoPackages << FileLists() << Attribution{{u"edit-a"_qs, {u"Editor.app"_qs}}}
        << QStringList{pkg, other};
    // Claims are settled name by name. Losing Editor.app does not cost the-suite its other name.
    QTest::newRow("the other cask keeps its names not yet claimed")
        << Signatures{signature(u"editor"_qs, u"Editor"_qs, {pkg}, {u"Editor.app"_qs}),
                      signature(u"the-suite"_qs, u"Suite"_qs, {other}, {u"Editor.app"_qs, u"Suite.app"_qs})}
        << Names{u"Editor.app"_qs, u"Suite.app"_qs} << Names() << twoPackages << FileLists()
        << Attribution{{u"editor"_qs, {u"Editor.app"_qs}}, {u"the-suite"_qs, {u"Suite.app"_qs}}}
        << QStringList{pkg, other};
}

void tst_PackageReceiptResolver::attribution()
{
    QFETCH(Signatures, signatures);
    QFETCH(Names, detected);
    QFETCH(Names, homebrewInstalled);
    QFETCH(OptionalText, packages);
    QFETCH(FileLists, files);
    QFETCH(Attribution, expected);
    QFETCH(QStringList, fileQueries);

    // The list of calls is not given and gets its default, so each row starts with an empty
    // record.
    const CannedReceipts receipts{packages, files};
    QCOMPARE(::attribution(receipts.resolver().externalPackageInstallations(signatures, detected, homebrewInstalled)),
             expected);
    // Must come after the resolver has run. The recorded calls outlive it because the list is
    // shared.
    QCOMPARE(receipts.fileQueries(), fileQueries);
}

void tst_PackageReceiptResolver::noSignaturesRunsNothing()
{
    // The tool would answer with a package, so an empty result with no calls shows that the
    // resolver stops before asking.
    const CannedReceipts receipts{u"com.example.editor\n"_qs, {}};
    QVERIFY(receipts.resolver().externalPackageInstallations({}, {u"Editor.app"_qs}, {}).isEmpty());
    QVERIFY(receipts.calls->isEmpty());
}

void tst_PackageReceiptResolver::nameWords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Names>("words");
    // Words are lower case, and the extension counts as one of them. That adds the word app to the
    // scores below.
    QTest::newRow("spaces and extension") << "Name Beta.app" << Names{u"name"_qs, u"beta"_qs, u"app"_qs};
    // Hyphen, underscore, dot, space and brackets all separate, so 2.0 becomes 2 and 0. Letters
    // and digits do not separate from each other, which keeps x64 whole.
    QTest::newRow("punctuation and digits")
        << "Foo-Bar_2.0 (x64).app" << Names{u"foo"_qs, u"bar"_qs, u"2"_qs, u"0"_qs, u"x64"_qs, u"app"_qs};
    QTest::newRow("accented letters stay in their word") << "Café Noir.app"
                                                         << Names{u"café"_qs, u"noir"_qs, u"app"_qs};
    QTest::newRow("nothing but separators") << " ._- " << Names();
}

void tst_PackageReceiptResolver::nameWords()
{
    QFETCH(QString, name);
    QFETCH(Names, words);
    QCOMPARE(PackageReceiptResolver::nameWords(name), words);
}

void tst_PackageReceiptResolver::nameScore_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<bool>("onDisk");
    // The expected scores are written as qint64 because a table cell must have exactly the type of
    // its column; a plain number would be an int.
    QTest::addColumn<qint64>("score");
    // The name gives editor and app; the second app, from the extension, is the same word and
    // counts once. That equals the words of the display name.
    QTest::newRow("same words") << "Editor App.app" << "Editor App" << false << qint64(100);
    // The name gives name and app, the display name only name. A full match is lost to one surplus
    // word, here the extension.
    QTest::newRow("name holds the display name and one more") << "Name.app" << "Name" << false << qint64(79);
    // The flag adds 1000 to the 79 above. That is more than the 100 for identical words, so a
    // flagged name stays ahead of an unflagged one.
    QTest::newRow("the same, a name the cask lists") << "Name.app" << "Name" << true << qint64(1079);
    // The name gives pro and app, the display name adds studio. A missing word costs more than a
    // surplus one: 59 against 79.
    QTest::newRow("display name holds the name and one more") << "Pro.app" << "Pro App Studio" << false
                                                              << qint64(59);
    // Both sides have words the other lacks, so just the shared bar counts.
    QTest::newRow("one shared word") << "Foo Bar.app" << "Bar Baz" << false << qint64(10);
    QTest::newRow("nothing shared") << "Foo.app" << "Bar" << false << qint64(0);
}

void tst_PackageReceiptResolver::nameScore()
{
    QFETCH(QString, name);
    QFETCH(QString, displayName);
    QFETCH(bool, onDisk);
    QFETCH(qint64, score);
    QCOMPARE(PackageReceiptResolver::nameScore(name, displayName, onDisk), score);
}

void tst_PackageReceiptResolver::nameCandidates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<bool>("ignoreMarkers");
    QTest::addColumn<bool>("matches");
    // It is enough that one side holds all words of the other: name, helper and app include name
    // and app.
    QTest::newRow("more words than the candidate") << "Name Helper.app" << QStringList{u"Name.app"_qs} << false << true;
    QTest::newRow("fewer words than the candidate") << "Name.app" << QStringList{u"Name Suite.app"_qs} << false << true;
    // Helper and suite each stand on one side only, so neither set contains the other, although
    // name and app are shared.
    QTest::newRow("words apart") << "Name Helper.app" << QStringList{u"Name Suite.app"_qs} << false << false;
    QTest::newRow("marker only in the name") << "Name Beta.app" << QStringList{u"Name.app"_qs} << false << false;
    // Without the marker check, the additional word beta is just one more word and the rule of
    // containment applies.
    QTest::newRow("marker only in the name, markers left out")
        << "Name Beta.app" << QStringList{u"Name.app"_qs} << true << true;
    QTest::newRow("marker only in the candidate") << "Name.app" << QStringList{u"Name Nightly.app"_qs} << false << false;
    // One fitting candidate is enough, at any place in the list. The marker is on both sides and
    // its case does not matter.
    QTest::newRow("same markers") << "Name RC.app" << QStringList{u"Other.app"_qs, u"Name rc.app"_qs} << false << true;
    QTest::newRow("no candidates") << "Name.app" << QStringList() << true << false;
}

void tst_PackageReceiptResolver::nameCandidates()
{
    QFETCH(QString, name);
    QFETCH(QStringList, candidates);
    QFETCH(bool, ignoreMarkers);
    QFETCH(bool, matches);
    QCOMPARE(PackageReceiptResolver::matchesAppNameCandidate(name, candidates, ignoreMarkers), matches);
}

void tst_PackageReceiptResolver::receiptPatterns_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("matches");
    // The star stands for editor.pkg, with the dot in it.
    QTest::newRow("star crosses dots") << "com.example.editor.pkg" << QStringList{u"com.example.*"_qs} << true;
    QTest::newRow("exact") << "com.example.editor" << QStringList{u"com.example.editor"_qs} << true;
    QTest::newRow("case-sensitive") << "COM.EXAMPLE.EDITOR" << QStringList{u"com.example.editor"_qs} << false;
    // Patterns are shell style: the brackets stand for one character out of the range.
    QTest::newRow("question mark and brackets") << "com.example.v2" << QStringList{u"com.example.v[0-9]"_qs} << true;
    // The first pattern fails, the second fits with its question mark standing for the single t.
    QTest::newRow("second pattern") << "org.tool" << QStringList{u"com.*"_qs, u"org.?ool"_qs} << true;
    QTest::newRow("no patterns") << "org.tool" << QStringList() << false;
}

void tst_PackageReceiptResolver::receiptPatterns()
{
    QFETCH(QString, identifier);
    QFETCH(QStringList, patterns);
    QFETCH(bool, matches);
    QCOMPARE(PackageReceiptResolver::receiptMatchesPatterns(identifier, patterns), matches);
}

void tst_PackageReceiptResolver::receiptTool_data()
{
    // Scripts have to be wrapped as QByteArray in the rows, since a bare literal would be stored
    // as a QString and not fit the column.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<Attribution>("expected");
    QTest::addColumn<QByteArray>("calls");

    // The fake tool logs its arguments, one run a line, beside itself.
    const QByteArray log = "echo \"$*\" >> \"$(dirname \"$0\")/calls\"\n";
    // Editor Helper.app comes from the receipt and Editor.app from the disk. The package
    // com.apple.pkg.Core fits no pattern, so the log shows one file query. The doubled backslashes
    // leave the line breaks to the shell's printf.
    QTest::newRow("packages and their files")
        << QByteArray(log + "case \"$1\" in\n"
                            "--pkgs) printf 'com.apple.pkg.Core\\ncom.example.editor\\n' ;;\n"
                            "--files) printf 'Applications/Editor Helper.app/Contents/Info.plist\\n' ;;\n"
                            "*) exit 2 ;;\nesac")
        << Attribution{{u"editor"_qs, {u"Editor Helper.app"_qs, u"Editor.app"_qs}}}
        << QByteArray("--pkgs\n--files com.example.editor\n");
    // The package is printed before the script fails. Output of a failed run is thrown away, so no
    // file query follows.
    QTest::newRow("package list fails")
        << QByteArray(log + "echo com.example.editor\nexit 1") << Attribution() << QByteArray("--pkgs\n");
    // Octal 377 is a byte that cannot occur in UTF-8. It spoils the whole list, including the
    // valid line before it.
    QTest::newRow("package list not UTF-8")
        << QByteArray(log + "printf 'com.example.editor\\n\\377\\n'") << Attribution() << QByteArray("--pkgs\n");
    // The script succeeds for the package list and fails for the files. The expected name on disk
    // remains, the helper known only from a receipt does not.
    QTest::newRow("file list fails")
        << QByteArray(log + "[ \"$1\" = --pkgs ] || exit 1\necho com.example.editor")
        << Attribution{{u"editor"_qs, {u"Editor.app"_qs}}} << QByteArray("--pkgs\n--files com.example.editor\n");
}

void tst_PackageReceiptResolver::receiptTool()
{
    QFETCH(QByteArray, script);
    QFETCH(Attribution, expected);
    QFETCH(QByteArray, calls);

    // A new directory for each row, so the log beside the script starts out missing and holds the
    // calls of this row alone.
    QTemporaryDir dir;
    const QString pkgutil = writeScript(dir.filePath(u"pkgutil"_qs), script);
    const Signatures signatures{
        signature(u"editor"_qs, u"Editor"_qs, {u"com.example.editor"_qs}, {u"Editor.app"_qs})};
    // The helper is on disk in all rows, so it depends on the receipt whether it is attributed.
    const Names detected{u"Editor.app"_qs, u"Editor Helper.app"_qs};

    QCOMPARE(::attribution(PackageReceiptResolver(pkgutil).externalPackageInstallations(signatures, detected, {})),
             expected);
    QFile log(dir.filePath(u"calls"_qs));
    // Also fails when the script was never started, since it creates the log itself.
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Compares the order as well: the package list has to be asked for before any files.
    QCOMPARE(log.readAll(), calls);

    // A receipt tool that is not there gives nothing either.
    QVERIFY(PackageReceiptResolver(dir.filePath(u"missing"_qs))
                .externalPackageInstallations(signatures, detected, {})
                .isEmpty());
}

QTEST_GUILESS_MAIN(tst_PackageReceiptResolver)
#include "tst_PackageReceiptResolver.moc"

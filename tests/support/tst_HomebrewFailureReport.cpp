/*
 * Checks how a failed brew command is reduced to a fingerprint, a cask token and a redacted
 * diagnostic. One table pins exact fingerprints, one pins exact redacted text, and the last
 * compares pairs of failures that differ only in details redaction removes. The three belong
 * together: the bucket at the end of an unknown failure's fingerprint comes from the redacted
 * text, so a change to redaction can move failures to other buckets.
 */
#include "support/HomebrewFailure.h"

#include <QtTest>

using namespace tarnova;
using Kind = HomebrewFailureKind;

// Test columns carry their values as meta types, so the enum and the optional are declared as
// such. The macro has to stand at global scope, hence the qualified name.
Q_DECLARE_METATYPE(tarnova::HomebrewFailureKind)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The word after --cask is the token, so failures built from this list have the cask token foo.
const QStringList installFoo{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("foo")};

} // namespace

class tst_HomebrewFailureReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fingerprints_data();
    void fingerprints();
    void redaction_data();
    void redaction();
    void bucketIgnoresWhatRedactionRemoves_data();
    void bucketIgnoresWhatRedactionRemoves();
};

void tst_HomebrewFailureReport::fingerprints_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("diagnostic");
    QTest::addColumn<std::optional<QString>>("caskToken");
    QTest::addColumn<QString>("fingerprint");

    QTest::newRow("classified") << installFoo << Kind::checksumMismatch << QStringLiteral("Error: SHA256 mismatch")
                                << std::optional<QString>(QStringLiteral("foo"))
                                << QStringLiteral("brewCommandFailed:install:checksum-mismatch");
    // With no subcommand to name, the fingerprint puts missing-subcommand in its place, while the
    // prefix is absent altogether.
    QTest::newRow("no arguments") << QStringList{} << Kind::storageFull << QString() << std::optional<QString>()
                                  << QStringLiteral("brewCommandFailed:missing-subcommand:storage-full");
    QTest::newRow("no output is not bucketed")
        << installFoo << Kind::noDiagnosticOutput << QString() << std::optional<QString>(QStringLiteral("foo"))
        << QStringLiteral("brewCommandFailed:install:no-diagnostic-output");
    // Redacted to 'error: the warp core is out of alignment', whose digest
    // starts with 0xd6: bucket 22.
    QTest::newRow("unknown is bucketed")
        << QStringList{QStringLiteral("upgrade"), QStringLiteral("--cask"), QStringLiteral("foo")} << Kind::unknown
        << QStringLiteral("Error: The warp core is out of alignment") << std::optional<QString>(QStringLiteral("foo"))
        << QStringLiteral("brewCommandFailed:upgrade:unknown:bucket-22");
    // Nothing follows --cask here, so there is no token, and looking one up must not read past the
    // end of the list.
    QTest::newRow("--cask last") << QStringList{QStringLiteral("install"), QStringLiteral("--cask")}
                                 << Kind::notInstalled << QString() << std::optional<QString>()
                                 << QStringLiteral("brewCommandFailed:install:not-installed");
    QTest::newRow("first --cask counts")
        << QStringList{QStringLiteral("uninstall"), QStringLiteral("--cask"), QStringLiteral("foo"),
                       QStringLiteral("--cask"), QStringLiteral("bar")}
        << Kind::caskDependency << QString() << std::optional<QString>(QStringLiteral("foo"))
        << QStringLiteral("brewCommandFailed:uninstall:cask-dependency");
}

void tst_HomebrewFailureReport::fingerprints()
{
    QFETCH(QStringList, arguments);
    QFETCH(Kind, kind);
    QFETCH(QString, diagnostic);
    QFETCH(std::optional<QString>, caskToken);
    QFETCH(QString, fingerprint);
    const HomebrewCommandFailure failure{arguments, 1, diagnostic, kind};
    QCOMPARE(failure.fingerprint(), fingerprint);
    QCOMPARE(failure.caskToken(), caskToken);
    // The prefix holds the fingerprint's leading parts as a list and leaves out the bucket, so it
    // has three elements for an unknown failure too.
    if (arguments.isEmpty())
        QVERIFY(!failure.fingerprintPrefix());
    else
        QCOMPARE(failure.fingerprintPrefix(), (QStringList{QStringLiteral("brewCommandFailed"), arguments.first(), rawValue(kind)}));
}

void tst_HomebrewFailureReport::redaction_data()
{
    QTest::addColumn<QString>("diagnostic");
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<QString>("expected");
    // Larger matches must win over the smaller ones inside them: the path contains both the token
    // and 1.2.3 but becomes a single <path>, and the digits of the UUID do not become <number>.
    // Line breaks, tabs and runs of spaces end up as one space.
    QTest::newRow("everything at once")
        << QStringLiteral("Error: Foo 1.2.3 broke at https://example.com/a/b?x=1 for me@example.org\nid "
                          "123e4567-e89b-12d3-a456-426614174000 sha 0123456789abcdef01 in "
                          "/opt/homebrew/Caskroom/foo/1.2.3/Foo.app\n\tdone   in 42 s")
        << std::optional<QString>(QStringLiteral("foo"))
        << QStringLiteral("error: <cask> <number> broke at <url> for <email> id <uuid> sha <hash> in <path> done in "
                          "<number> s");
    // The token is matched without regard to case or word boundaries, so FOO is replaced inside
    // both FooBar and footnote.
    QTest::newRow("token inside words") << QStringLiteral("Error: FooBar footnote")
                                        << std::optional<QString>(QStringLiteral("FOO"))
                                        << QStringLiteral("error: <cask>bar <cask>tnote");
    QTest::newRow("no token") << QStringLiteral("Error: foo failed") << std::optional<QString>()
                              << QStringLiteral("error: foo failed");
    // An empty token has to count as none, since an empty search text would match between all the
    // characters.
    QTest::newRow("empty token") << QStringLiteral("Error: foo failed") << std::optional<QString>(QString())
                                 << QStringLiteral("error: foo failed");
}

void tst_HomebrewFailureReport::redaction()
{
    QFETCH(QString, diagnostic);
    QFETCH(std::optional<QString>, token);
    QFETCH(QString, expected);
    QCOMPARE(HomebrewCommandFailure::redactedDiagnostic(diagnostic, token), expected);
}

void tst_HomebrewFailureReport::bucketIgnoresWhatRedactionRemoves_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QString>("firstDiagnostic");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("secondDiagnostic");

    const QStringList installBar{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("bar")};
    // Each diagnostic is redacted with the token from its own arguments, so both become 'error:
    // <cask> exploded while <cask>-helper ran'.
    QTest::newRow("token") << installFoo << QStringLiteral("Error: foo exploded while foo-helper ran") << installBar
                           << QStringLiteral("Error: bar exploded while bar-helper ran");
    QTest::newRow("address") << installFoo << QStringLiteral("Error: fetch of https://a.example/x.dmg exploded")
                             << installFoo << QStringLiteral("Error: fetch of http://b.example/y?z=1 exploded");
    // A path runs to the end of its line, spaces included. If it stopped at the first space, 'y z'
    // would remain and change the bucket. This also means line breaks must still be there when
    // paths are replaced.
    QTest::newRow("path") << installFoo << QStringLiteral("Error: exploded in /Applications/Foo.app\nAgain")
                          << installFoo << QStringLiteral("Error: exploded in /Users/me/x y z\nAgain");
    QTest::newRow("version") << installFoo << QStringLiteral("Error: version 1.2.3 exploded") << installFoo
                             << QStringLiteral("Error: version 10.0 exploded");
    // Space at either end is dropped, not just folded to one space.
    QTest::newRow("spacing") << installFoo << QStringLiteral("Error:  it\texploded \n") << installFoo
                             << QStringLiteral("  Error: it exploded");
    QTest::newRow("case") << installFoo << QStringLiteral("ERROR: IT EXPLODED") << installFoo
                          << QStringLiteral("error: it exploded");
}

void tst_HomebrewFailureReport::bucketIgnoresWhatRedactionRemoves()
{
    QFETCH(QStringList, first);
    QFETCH(QString, firstDiagnostic);
    QFETCH(QStringList, second);
    QFETCH(QString, secondDiagnostic);
    // Both failures are of the unknown kind because its fingerprint carries the bucket; with
    // checksumMismatch the diagnostics would not be compared at all.
    const HomebrewCommandFailure a{first, 1, firstDiagnostic, Kind::unknown};
    const HomebrewCommandFailure b{second, 1, secondDiagnostic, Kind::unknown};
    QCOMPARE(a.fingerprint(), b.fingerprint());
    // There are 32 buckets, numbered from 0. For the digest byte 0xd6 in the first table, 214
    // modulo 32 gives 22.
    const int bucket = HomebrewCommandFailure::diagnosticBucket(firstDiagnostic, a.caskToken()).toInt();
    QVERIFY(bucket >= 0 && bucket <= 31);
}

// A core application is enough, as no window is shown. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_HomebrewFailureReport)
#include "tst_HomebrewFailureReport.moc"

/*
 * Checks what a cask record derives from its fields: the version without its build part, the app
 * names and bundle identifiers gathered from its artifact stanzas, whether it is a command-line
 * tool only, and the subtitle of its card. The tests fill a Cask by hand, with stanzas that mostly
 * carry keys alone, so nothing is decoded here. Equality and hashing have to keep an absent
 * artifacts list apart from an empty one.
 */
#include "catalog/Cask.h"

#include <QtTest>

using namespace tarnova;

namespace {

// Sets the keys and leaves the name lists empty, so a test adds just the names it needs.
ArtifactStanza stanza(std::initializer_list<const char*> keys)
{
    ArtifactStanza s;
    for (const char* key : keys)
        s.keys.insert(QString::fromLatin1(key));
    return s;
}

} // namespace

class tst_Cask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalizedVersion_data();
    void normalizedVersion();
    void withoutArtifacts();
    void commandLineOnly_data();
    void commandLineOnly();
    void packageAppNameCandidates();
    void flatteningKeepsDuplicatesAndOrder();
    void cardSubtitle();
    void equalityIsMemberwise();
};

void tst_Cask::normalizedVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "2024.10.3" << "2024.10.3";
    QTest::newRow("build part") << "1.2.3,4567" << "1.2.3";
    QTest::newRow("suffix and build") << "1.5.0-beta,12" << "1.5.0";
    // An empty piece before the comma is skipped, so the version is the piece after it.
    QTest::newRow("leading comma") << ",1.2" << "1.2";
    QTest::newRow("dots trimmed") << ".9.1." << "9.1";
    // Where no part at the start can serve as a number the text is expected back as it was, as
    // with latest, v2.0 and a lone comma.
    QTest::newRow("latest") << "latest" << "latest";
    QTest::newRow("leading letter") << "v2.0" << "v2.0";
    QTest::newRow("only comma") << "," << ",";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢.٣x") << QString::fromUtf8("١٢.٣");
    // The fraction sign counts as a number and is kept; the b after it ends the version.
    QTest::newRow("vulgar fraction") << QString::fromUtf8("1½b") << QString::fromUtf8("1½");
    // A digit and its combining mark are one character, judged by the digit.
    QTest::newRow("numeric ideograph") << QString::fromUtf8("二.0b") << QString::fromUtf8("二.0");
    QTest::newRow("combining mark") << QString::fromUtf8("1\u0301.2x") << QString::fromUtf8("1\u0301.2");
}

void tst_Cask::normalizedVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    Cask cask;
    cask.version = version;
    QCOMPARE(cask.normalizedVersion(), expected);
}

void tst_Cask::withoutArtifacts()
{
    Cask cask;
    cask.token = QStringLiteral("foo");
    QVERIFY(cask.appNames().isEmpty());
    QVERIFY(!cask.hasPackageArtifact());
    QVERIFY(!cask.isCommandLineOnly());
    QVERIFY(cask.packageAppNameCandidates().isEmpty());
    QVERIFY(cask.applicationBundleIdentifiers().isEmpty());
    // Identifiers from the catalogue count even while artifacts is absent.
    cask.catalogBundleIdentifiers = QStringList{QStringLiteral("com.foo")};
    QCOMPARE(cask.applicationBundleIdentifiers(), QStringList{QStringLiteral("com.foo")});
}

void tst_Cask::commandLineOnly_data()
{
    QTest::addColumn<QList<ArtifactStanza>>("artifacts");
    QTest::addColumn<bool>("expected");
    // An app or package beside the binary makes the answer false, and a list with neither a binary
    // nor stageOnly is not a command-line tool either.
    QTest::newRow("binary and app") << QList<ArtifactStanza>{stanza({"binary"}), stanza({"app"})} << false;
    QTest::newRow("stageOnly alone") << QList<ArtifactStanza>{stanza({"stageOnly"})} << true;
    QTest::newRow("binary and pkg") << QList<ArtifactStanza>{stanza({"binary", "pkg"})} << false;
    QTest::newRow("uninstall only") << QList<ArtifactStanza>{stanza({"uninstall"})} << false;
    QTest::newRow("empty list") << QList<ArtifactStanza>{} << false;
}

void tst_Cask::commandLineOnly()
{
    QFETCH(QList<ArtifactStanza>, artifacts);
    QFETCH(bool, expected);
    Cask cask;
    cask.artifacts = artifacts;
    QCOMPARE(cask.isCommandLineOnly(), expected);
}

void tst_Cask::packageAppNameCandidates()
{
    Cask cask;
    cask.token = QStringLiteral("foo-tool");
    ArtifactStanza pkg = stanza({"pkg"});
    ArtifactStanza uninstall = stanza({"uninstall"});
    uninstall.deletedAppNames = {QStringLiteral("Foo.app")};
    cask.artifacts = QList<ArtifactStanza>{pkg, uninstall};
    cask.name = {QStringLiteral("Foo")};
    // The deleted app and the name Foo both lead to Foo.app, which is listed once. With no name
    // left, the token supplies foo-tool.app after it.
    QCOMPARE(cask.packageAppNameCandidates(), QStringList{QStringLiteral("Foo.app")});
    cask.name.clear();
    QCOMPARE(cask.packageAppNameCandidates(), (QStringList{QStringLiteral("Foo.app"), QStringLiteral("foo-tool.app")}));
}

void tst_Cask::flatteningKeepsDuplicatesAndOrder()
{
    ArtifactStanza a = stanza({"app"});
    a.appNames = {QStringLiteral("Foo.app")};
    a.applicationBundleIdentifiers = {QStringLiteral("com.foo")};
    Cask cask;
    cask.artifacts = QList<ArtifactStanza>{a, a};
    cask.catalogBundleIdentifiers = QStringList{QStringLiteral("com.foo")};
    QCOMPARE(cask.appNames(), (QStringList{QStringLiteral("Foo.app"), QStringLiteral("Foo.app")}));
    // One identifier from the catalogue and one from each of the two equal stanzas: 1 + 2 = 3.
    QCOMPARE(cask.applicationBundleIdentifiers().size(), 3);
}

void tst_Cask::cardSubtitle()
{
    Cask cask;
    cask.version = QStringLiteral("1.2,3");
    QCOMPARE(cask.cardSubtitle(QStringLiteral("12,345")), QString::fromUtf8("↓ 12,345 · v1.2"));
    QCOMPARE(cask.cardSubtitle(std::nullopt), QStringLiteral("v1.2"));
    // A present but empty count still gets its arrow and separator, hence the two spaces; only
    // nullopt drops them.
    QCOMPARE(cask.cardSubtitle(QString()), QString::fromUtf8("↓  · v1.2"));
    // A version that is a word ("latest") or already starts with a letter
    // gets no "v" of its own.
    cask.version = QStringLiteral("latest");
    QCOMPARE(cask.cardSubtitle(QStringLiteral("950")), QString::fromUtf8("↓ 950 · latest"));
    cask.version = QStringLiteral("v2.0");
    QCOMPARE(cask.cardSubtitle(std::nullopt), QStringLiteral("v2.0"));
}

void tst_Cask::equalityIsMemberwise()
{
    Cask a;
    a.token = QStringLiteral("foo");
    a.name = {QStringLiteral("A"), QStringLiteral("B")};
    Cask b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    b.name = {QStringLiteral("B"), QStringLiteral("A")};
    QVERIFY(a != b);
    Cask c = a;
    c.artifacts = QList<ArtifactStanza>{};
    QVERIFY(a != c);
    // Equal casks must hash alike; unequal ones need not differ. This line asks for more, so the
    // hash has to take in whether artifacts is present.
    QVERIFY(qHash(a) != qHash(c));
}

QTEST_GUILESS_MAIN(tst_Cask)
#include "tst_Cask.moc"

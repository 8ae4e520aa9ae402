/*
 * Feeds JSON to the catalogue and install-count decoders and checks the records or the exact error
 * that comes out. Small documents are pasted together by the helpers below, while other cases read
 * fixtures. Three promises run through the tests: a document decodes whole or fails whole, a fault
 * in the syntax is reported before a fault in a record, and a body that was cut short can be told
 * from one that is merely wrong. The later tests turn to one decoder kept over several documents,
 * to its buffers and memory, and to the caller's bytes coming back unchanged.
 */
#include "catalog/CaskDecoding.h"
#include "support/Error.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <simdjson.h>

using namespace tarnova;

namespace tarnova {
// Qt Test finds this overload through the argument's namespace and uses it to print both stanzas
// when a QCOMPARE fails, so it has to be in tarnova.
char* toString(const ArtifactStanza& stanza)
{
    QStringList keys = stanza.keys.values();
    // A QSet has no fixed order; sorted keys let the two printed stanzas be compared by eye.
    keys.sort();
    // The seven values go in with one arg() call, so a percent sign inside a name is not taken for
    // a placeholder.
    const QString text = QStringLiteral("keys {%1} app [%2] binary [%3] pkgutil [%4] deleted [%5] quit [%6] sources [%7]")
                             .arg(keys.join(u','), stanza.appNames.join(u','), stanza.binaryNames.join(u','),
                                  stanza.packageIdentifiers.join(u','), stanza.deletedAppNames.join(u','),
                                  stanza.applicationBundleIdentifiers.join(u','),
                                  stanza.adoptionSourcePaths.join(u','));
    // Qt Test frees the text with delete[], which is what qstrdup() calls for.
    return qstrdup(text.toUtf8().constData());
}
} // namespace tarnova

namespace {

// A cask object holding the seven required keys, with extra members spliced in.
QByteArray caskObject(const QByteArray& token, const QByteArray& extra = {})
{
    // The token and extra go in unescaped, so callers can pass broken JSON or invalid bytes on
    // purpose. Extra members follow the required ones; a repeated key therefore comes second.
    QByteArray object = R"({"token":")" + token + R"(","name":["Foo"],"homepage":"https://foo.example/",)"
                        R"("version":"1.0","outdated":false,"deprecated":false,"disabled":false)";
    if (!extra.isEmpty())
        object += ',' + extra;
    return object + '}';
}

// Decodes a catalogue of one cask whose artifacts list is the given JSON.
ArtifactStanza decodeStanza(const QByteArray& element)
{
    // The element is raw JSON and becomes the only artifact of the only cask, hence the two at(0).
    // A document that fails to decode throws out of here and fails the test.
    const QList<Cask> casks = decodeCaskCatalogue('[' + caskObject("foo", "\"artifacts\":[" + element + ']') + ']');
    return casks.at(0).artifacts->at(0);
}

ArtifactStanza stanza(QStringList keys, QStringList app = {}, QStringList binary = {}, QStringList pkgutil = {},
                      QStringList deleted = {}, QStringList quit = {}, QStringList sources = {})
{
    // Filled by position, so the parameters have to keep the order of the struct's members.
    return {QSet<QString>(keys.begin(), keys.end()), app, binary, pkgutil, deleted, quit, sources};
}

std::optional<DecodingError> decodingFailure(const QByteArray& json)
{
    // Nothing returned means that the catalogue decoded. Only a DecodingError is caught; another
    // exception escapes and fails the test.
    try {
        decodeCaskCatalogue(json);
    } catch (const DecodingError& error) {
        return error;
    }
    return std::nullopt;
}

// The largest address space the process has had, in bytes; none where the
// system does not say.
std::optional<qint64> peakAddressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A line such as "VmPeak:  123456 kB" loses its seven-character label and its unit, and 123456
    // * 1024 gives 126,418,944 bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return std::nullopt;
}

bool isTruncation(const DecodingError& error)
{
    // The case and the code are the same for other broken documents; the words in the description
    // are what mark a cut one.
    return error.decodingCase() == DecodingError::Case::dataCorrupted
        && error.underlyingCocoaCode() == CocoaError::propertyListReadCorrupt
        && error.debugDescription().contains(QLatin1String("Unexpected end of file"));
}

} // namespace

Q_DECLARE_METATYPE(DecodingError::Case)

class tst_CaskDecoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void keyConversion_data();
    void keyConversion();
    void documentKeysAreConverted();
    void todaysCatalogue();
    void homebrewTestDocuments();
    void optionalFields();
    void strictCaskObject_data();
    void strictCaskObject();
    void artifacts_data();
    void artifacts();
    void malformedDocuments_data();
    void malformedDocuments();
    void everyCutOfADocumentIsTruncated();
    void syntaxFaultOutranksRecordFailure();
    void installCounts();
    void strictInstallCounts_data();
    void strictInstallCounts();
    void validDocumentsBeyondTheFastReader_data();
    void validDocumentsBeyondTheFastReader();
    void keptDecoderCarriesNothingOver();
    void largeBuffersAreGivenBack();
    void reservationIsBoundedByTheInput();
    void bodyIsReadWithRoomForThePadding();
};

void tst_CaskDecoding::initTestCase()
{
    // The suite runs once per simdjson kernel, each forced through the
    // library's own switch; a kernel this processor lacks is skipped.
    // The library takes a forced kernel even where the processor lacks its
    // instructions, so whether it runs here is asked of the kernel itself.
    const QString forced = qEnvironmentVariable("SIMDJSON_FORCE_IMPLEMENTATION");
    if (!forced.isEmpty()) {
        // A name the library does not list gives a null kernel, which has to be tested before it
        // is asked anything.
        const simdjson::implementation* kernel = simdjson::get_available_implementations()[forced.toStdString()];
        if (!kernel || !kernel->supported_by_runtime_system() || CaskDocumentDecoder::kernel() != forced)
            QSKIP(qPrintable(QStringLiteral("this processor does not run the %1 kernel").arg(forced)));
    }
    // Reached only if no kernel was forced or the forced one runs; a skip in initTestCase() leaves
    // out the whole suite.
    qInfo("decoding with the %s kernel", qPrintable(CaskDocumentDecoder::kernel()));
}

void tst_CaskDecoding::keyConversion_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "sha256" << "sha256";
    QTest::newRow("two pieces") << "full_token" << "fullToken";
    QTest::newRow("three pieces") << "bundle_short_version" << "bundleShortVersion";
    QTest::newRow("stage_only") << "stage_only" << "stageOnly";
    QTest::newRow("already camel") << "fullToken" << "fullToken";
    // Without an underscore between two pieces the key is left alone, capitals included; with one,
    // each piece is put in its own case, so FULL_TOKEN gives full and Token.
    QTest::newRow("no inner underscore keeps case") << "Token" << "Token";
    QTest::newRow("upper snake") << "FULL_TOKEN" << "fullToken";
    QTest::newRow("doubled underscore") << "bash__completion" << "bashCompletion";
    // The outer underscores are set aside and put back: "__", then auto and updates joined as
    // autoUpdates, then "_".
    QTest::newRow("outer underscores stay") << "__auto_updates_" << "__autoUpdates_";
    QTest::newRow("trailing only") << "token_" << "token_";
    QTest::newRow("underscores only") << "__" << "__";
    QTest::newRow("empty") << "" << "";
    // Case changes apply beyond ASCII: the pieces x, élan and ÉTÉ become x, Élan and Été.
    QTest::newRow("non-ASCII piece") << QString::fromUtf8("x_élan_ÉTÉ") << QString::fromUtf8("xÉlanÉté");
}

void tst_CaskDecoding::keyConversion()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(convertFromSnakeCase(key), expected);
}

void tst_CaskDecoding::documentKeysAreConverted()
{
    // Every spelling that converts to a field's name reaches it, escapes included.
    const QByteArray json = '['
        + caskObject("foo", R"("FULL_TOKEN":"homebrew/foo","bundleShortVersion":"1.0.1","Auto__Updates":true,)"
                            R"("conflicts_with":{"CASK":["x"],"cask":["bar"]},"full\u005ftoken":"ignored duplicate",)"
                            R"("artifacts":[{"stage_only":true,"bash_completion":["a/b.bash"]}])")
        + ']';
    // FULL_TOKEN and the escaped full_token both convert to fullToken, and the first in the
    // document wins. CASK has no inner underscore, keeps its capitals and so does not reach the
    // cask field, which leaves bar alone.
    const Cask cask = decodeCaskCatalogue(json).at(0);
    QCOMPARE(cask.fullToken, QStringLiteral("homebrew/foo"));
    QCOMPARE(cask.bundleShortVersion, QStringLiteral("1.0.1"));
    QCOMPARE(cask.autoUpdates, std::optional<bool>(true));
    QCOMPARE(cask.conflictsWith->cask, QStringList{QStringLiteral("bar")});
    QCOMPARE(cask.artifacts->at(0), stanza({"stageOnly", "bashCompletion"}, {}, {}, {}, {}, {}, {"a/b.bash"}));
    QVERIFY(cask.isCommandLineOnly());
}

void tst_CaskDecoding::todaysCatalogue()
{
    const QList<Cask> casks = decodeCaskCatalogue(test::readFixture(QStringLiteral("catalog/cask-current.json")));
    QCOMPARE(casks.size(), 4);

    const Cask& browser = casks.at(0);
    QCOMPARE(browser.token, QStringLiteral("115browser"));
    QCOMPARE(browser.name, QStringList({QStringLiteral("115Browser"), QString::fromUtf8("115浏览器")}));
    QCOMPARE(browser.tap, std::nullopt);
    QCOMPARE(browser.autoUpdates, std::optional<bool>(true));
    QCOMPARE(browser.bundleVersion, std::nullopt);
    QCOMPARE(browser.conflictsWith, std::nullopt);
    QCOMPARE(browser.appNames(), QStringList{QStringLiteral("115Browser.app")});
    QCOMPARE(browser.artifacts->at(0).keys, QSet<QString>({QStringLiteral("app"), QStringLiteral("target")}));
    QCOMPARE(browser.cardSubtitle(QStringLiteral("12,345")), QString::fromUtf8("↓ 12,345 · v36.0.0"));

    const Cask& password = casks.at(1);
    QCOMPARE(password.token, QStringLiteral("1password"));
    QCOMPARE(password.conflictsWith->cask,
             QStringList({QStringLiteral("1password@beta"), QStringLiteral("1password@nightly")}));
    QCOMPARE(password.applicationBundleIdentifiers(), QStringList{QStringLiteral("com.1password.1password")});
    QCOMPARE(password.appNames(), QStringList{QStringLiteral("1Password.app")});
    QVERIFY(!password.isCommandLineOnly());

    const Cask& cli = casks.at(2);
    QCOMPARE(cli.binaryNames(), QStringList{QStringLiteral("op")});
    QCOMPARE(cli.artifacts->at(1).keys, QSet<QString>{QStringLiteral("generateCompletionsFromExecutable")});
    QCOMPARE(cli.autoUpdates, std::nullopt);
    QVERIFY(cli.isCommandLineOnly());

    const Cask& installer = casks.at(3);
    QCOMPARE(installer.token, QStringLiteral("1password-cli@1"));
    QVERIFY(installer.hasPackageArtifact());
    QCOMPARE(installer.packageIdentifiers(), QStringList{QStringLiteral("com.1password.op")});
    QCOMPARE(installer.packageAppNameCandidates(), QStringList{QStringLiteral("1Password CLI.app")});
}

void tst_CaskDecoding::homebrewTestDocuments()
{
    const QByteArray everything = test::readFixture(QStringLiteral("catalog/everything.json"));
    // The fixture is a single cask object, so it is wrapped in a list.
    const Cask cask = decodeCaskCatalogue('[' + everything + ']').at(0);
    QCOMPARE(cask.tap, QStringLiteral("homebrew/cask"));
    QCOMPARE(cask.sha256, QStringLiteral("c64c05bdc0be845505d6e55e69e696a7f50d40846e76155f0c85d5ff5e7bbb84"));
    QCOMPARE(cask.conflictsWith, CaskConflicts{QStringList{QStringLiteral("nothing")}});
    QCOMPARE(cask.autoUpdates, std::optional<bool>(true));
    QCOMPARE(*cask.artifacts, (QList<ArtifactStanza>{stanza({"uninstall"}), stanza({"installer"}),
                                                     stanza({"app", "target"}, {"Everything.app"}), stanza({"zap"})}));

    // Homebrew's older test cask lacks "deprecated" and "disabled", which the catalogue requires.
    const std::optional<DecodingError> failure =
        decodingFailure('[' + test::readFixture(QStringLiteral("catalog/caffeine.json")) + ']');
    QVERIFY(failure);
    QCOMPARE(failure->decodingCase(), DecodingError::Case::keyNotFound);
    // The path leads to the object that lacks the key; the key itself is named only in the
    // description.
    QCOMPARE(failure->codingPath(), QStringLiteral("[0]"));
    QVERIFY(failure->debugDescription().contains(QLatin1String("\"deprecated\"")));
}

void tst_CaskDecoding::optionalFields()
{
    // Four casks in turn leave the optional keys out, set them to null, give them empty values,
    // and add keys no field reads.
    const QByteArray json = '[' + caskObject("bare") + ','
        + caskObject("nulls", R"("desc":null,"auto_updates":null,"conflicts_with":null,"artifacts":null,"url":null)")
        + ',' + caskObject("empty", R"("artifacts":[],"conflicts_with":{},"catalog_bundle_identifiers":[])") + ','
        + caskObject("extra", R"("variations":{"sonoma":{"url":"x"}},"languages":[1,2.5e3,-0,true,null])") + ']';
    const QList<Cask> casks = decodeCaskCatalogue(json);
    QCOMPARE(casks.size(), 4);
    for (const Cask& cask : casks.first(2)) {
        QCOMPARE(cask.desc, std::nullopt);
        QCOMPARE(cask.url, std::nullopt);
        QCOMPARE(cask.autoUpdates, std::nullopt);
        QCOMPARE(cask.conflictsWith, std::nullopt);
        QCOMPARE(cask.artifacts, std::nullopt);
    }
    // Empty values give optionals that hold something empty, unlike absent or null ones, which
    // hold nothing.
    QCOMPARE(casks.at(2).artifacts, QList<ArtifactStanza>{});
    QCOMPARE(casks.at(2).conflictsWith, CaskConflicts{});
    QCOMPARE(casks.at(2).catalogBundleIdentifiers, QStringList{});
    // An absent list and an empty one are different casks.
    QVERIFY(casks.at(0) != casks.at(2));
    QCOMPARE(casks.at(3).token, QStringLiteral("extra"));
}

void tst_CaskDecoding::strictCaskObject_data()
{
    // Each row breaks the second of two casks, so the paths start at [1]. A missing key gives
    // keyNotFound at the enclosing object, a null gives valueNotFound and a wrong type
    // typeMismatch, both at the value.
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<DecodingError::Case>("failure");
    QTest::addColumn<QString>("path");

    const auto keyNotFound = DecodingError::Case::keyNotFound;
    const auto valueNotFound = DecodingError::Case::valueNotFound;
    const auto typeMismatch = DecodingError::Case::typeMismatch;
    QTest::newRow("no homepage") << QByteArray(R"({"token":"b","name":[],"version":"1","outdated":false,)"
                                               R"("deprecated":false,"disabled":false})")
                                 << keyNotFound << "[1]";
    // Replaced in place rather than added as an extra member, because the first of two like keys
    // is the one that counts.
    QTest::newRow("null token") << caskObject("b").replace(R"("token":"b")", R"("token":null)") << valueNotFound
                                << "[1].token";
    QTest::newRow("number desc") << caskObject("b", R"("desc":12)") << typeMismatch << "[1].desc";
    QTest::newRow("string conflicts") << caskObject("b", R"("conflicts_with":"a")") << typeMismatch
                                      << "[1].conflictsWith";
    QTest::newRow("conflicts of numbers") << caskObject("b", R"("conflicts_with":{"cask":[1]})") << typeMismatch
                                          << "[1].conflictsWith.cask[0]";
    QTest::newRow("object artifacts") << caskObject("b", R"("artifacts":{"app":["B.app"]})") << typeMismatch
                                      << "[1].artifacts";
    QTest::newRow("null in name") << caskObject("b").replace(R"(["Foo"])", R"(["Foo",null])") << valueNotFound
                                  << "[1].name[1]";
    QTest::newRow("text flag") << caskObject("b").replace(R"("outdated":false)", R"("outdated":"false")")
                               << typeMismatch << "[1].outdated";
    QTest::newRow("numeric bundle identifiers") << caskObject("b", R"("catalog_bundle_identifiers":[7])")
                                                << typeMismatch << "[1].catalogBundleIdentifiers[0]";
    // Fields fail in the order of the record, not of the document.
    QTest::newRow("first field in record order")
        << caskObject("b", R"("version":1,"desc":2)") << typeMismatch << "[1].desc";
    // The token is missing and desc has the wrong type. Although desc stands first in the
    // document, the token comes first in the record and its absence is what is reported.
    QTest::newRow("missing key before a mismatch")
        << QByteArray(R"({"desc":3,"name":["B"],"homepage":"h","version":"1","outdated":false,)"
                      R"("deprecated":false,"disabled":false})")
        << keyNotFound << "[1]";
    QTest::newRow("not an object") << QByteArray("\"b\"") << typeMismatch << "[1]";
}

void tst_CaskDecoding::strictCaskObject()
{
    QFETCH(QByteArray, second);
    QFETCH(DecodingError::Case, failure);
    QFETCH(QString, path);
    // The good first cask is not returned: the catalogue decodes all or nothing.
    const std::optional<DecodingError> error = decodingFailure('[' + caskObject("a") + ',' + second + ']');
    QVERIFY(error);
    QCOMPARE(error->decodingCase(), failure);
    QCOMPARE(error->codingPath(), path);
}

void tst_CaskDecoding::artifacts_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<ArtifactStanza>("expected");

    // The target takes the place of the name just before it: B.app becomes C.app and A.app stays.
    QTest::newRow("target renames the name before it")
        << QByteArray(R"({"app":["A.app","B.app",{"target":"C.app"}]})") << stanza({"app"}, {"A.app", "C.app"});
    // Names are the last path component, after renaming, so sub/tool2 gives tool2 and x/y/ gives
    // y. The sources keep the paths as they were written, without the target.
    QTest::newRow("last path components")
        << QByteArray(R"({"binary":["bin/tool",{"target":"sub/tool2"},"x/y/"]})")
        << stanza({"binary"}, {}, {"tool2", "y"}, {}, {}, {}, {"bin/tool", "x/y/"});
    // A leading target has no name to replace and is dropped, as are the object without a target,
    // the number and the null; none of them fails the document.
    QTest::newRow("target with nothing before it")
        << QByteArray(R"({"app":[{"target":"X.app"},"A.app",{"name":"B.app"},7,null]})") << stanza({"app"}, {"A.app"});
    // An element that is not an object still takes its place in the list as a stanza without keys.
    QTest::newRow("bare string") << QByteArray(R"("app")") << stanza({});
    QTest::newRow("null") << QByteArray("null") << stanza({});
    QTest::newRow("list element") << QByteArray(R"([{"app":["A.app"]}])") << stanza({});
    // The key counts although its value has the wrong shape; it just yields no names. Lists of
    // names are read leniently, unlike the fields of the cask.
    QTest::newRow("app not a list") << QByteArray(R"({"app":"A.app","pkg":["a.pkg"]})") << stanza({"app", "pkg"});
    // Delete may be a list or one string. /Library/Foo is left out because it does not end in
    // .app, and the slash at the end of /Applications/Bar.app/ does not get in the way.
    QTest::newRow("uninstall entries")
        << QByteArray(R"({"uninstall":[{"quit":"com.example.a","pkgutil":["p1","p2"],)"
                      R"("delete":["/Applications/Foo.app","/Library/Foo"]},"bare",{"delete":"/Applications/Bar.app/"}]})")
        << stanza({"uninstall"}, {}, {}, {"p1", "p2"}, {"Foo.app", "Bar.app"}, {"com.example.a"});
    QTest::newRow("uninstall object") << QByteArray(R"({"uninstall":{"quit":"com.example.a"}})")
                                      << stanza({"uninstall"});
    // One number drops the whole pkgutil list, p1 included. The suffix is matched by case, so
    // /A.APP is left out, and the app need not be in /Applications.
    QTest::newRow("list with a non-string gives nothing")
        << QByteArray(R"({"uninstall":[{"pkgutil":["p1",2],"quit":[],"delete":["/A.APP","/b.app"]}]})")
        << stanza({"uninstall"}, {}, {}, {}, {"b.app"});
    QTest::newRow("stage_only") << QByteArray(R"({"stage_only":true})") << stanza({"stageOnly"});
    QTest::newRow("command-line tool in a bundle")
        << QByteArray(R"({"binary":["Foo.app/Contents/MacOS/foo-cli",{"target":"foo"}]})")
        << stanza({"binary"}, {}, {"foo"}, {}, {}, {}, {"Foo.app/Contents/MacOS/foo-cli"});
    // The sources are expected as binary, bash, fish, manpage, though the document has them in
    // reverse. The target t renames nothing among them, and _t is not listed although its key is.
    QTest::newRow("source paths in key order")
        << QByteArray(R"({"manpage":["man/t.1"],"fish_completion":["c/t.fish"],"zsh_completion":["_t"],)"
                      R"("bash_completion":["c/t.bash",{"target":"t"}],"binary":["bin/t"]})")
        << stanza({"manpage", "fishCompletion", "zshCompletion", "bashCompletion", "binary"}, {}, {"t"}, {}, {}, {},
                  {"bin/t", "c/t.bash", "c/t.fish", "man/t.1"});
    // The second key is zap with its a escaped, so keys are unescaped before they are compared.
    QTest::newRow("escaped names")
        << QByteArray(R"({"app":["Caf\u00e9 \"Bar\".app"],"z\u0061p":[]})")
        << stanza({"app", "zap"}, {QString::fromUtf8("Café \"Bar\".app")});
}

void tst_CaskDecoding::artifacts()
{
    QFETCH(QByteArray, element);
    QFETCH(ArtifactStanza, expected);
    QCOMPARE(decodeStanza(element), expected);
}

void tst_CaskDecoding::malformedDocuments_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("truncated");

    const QByteArray good = caskObject("a");
    // An empty body counts as cut short, since a complete document could still have followed.
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("white space") << QByteArray(" \n") << true;
    QTest::newRow("cut inside a string") << QByteArray(R"([{"token":"fo)") << true;
    // Ends with the bracket that closes the name list, so the last byte alone looks like a
    // finished list.
    QTest::newRow("cut after an inner list") << ('[' + good.left(good.indexOf(']') + 1)) << true;
    QTest::newRow("closing bracket missing") << ('[' + good) << true;
    // Depth does not hide the cut: this is truncated, while the same depth with its closing
    // brackets, in the last row, is not.
    QTest::newRow("deeply nested and cut") << QByteArray(100000, '[') << true;
    QTest::newRow("HTML page") << QByteArray("<html><body>Bad gateway</body></html>") << false;
    QTest::newRow("trailing garbage") << ('[' + good + "] x") << false;
    QTest::newRow("two documents") << ('[' + good + "][]") << false;
    // Keys that no field reads are still checked for syntax, here and in the next few rows.
    QTest::newRow("bad literal in an ignored key") << ('[' + caskObject("a", R"("pinned":tru)") + ']') << false;
    QTest::newRow("bad number in an ignored key") << ('[' + caskObject("a", R"("n":01)") + ']') << false;
    QTest::newRow("bad escape in an ignored string") << ('[' + caskObject("a", R"("s":"\x")") + ']') << false;
    // Not a raw string, so the document holds a real tab, which JSON forbids unescaped inside a
    // string.
    QTest::newRow("raw control character") << ('[' + caskObject("a", "\"s\":\"a\tb\"") + ']') << false;
    QTest::newRow("missing comma in an ignored object")
        << ('[' + caskObject("a", R"("o":{"x":1 "y":2})") + ']') << false;
    QTest::newRow("mismatched brackets") << ('[' + caskObject("a", R"("o":[1,2})") + ']') << false;
    QTest::newRow("invalid UTF-8") << ('[' + caskObject("a\xff") + ']') << false;
    QTest::newRow("too deep but balanced") << (QByteArray(100000, '[') + QByteArray(100000, ']')) << false;
}

void tst_CaskDecoding::malformedDocuments()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, truncated);
    const std::optional<DecodingError> error = decodingFailure(json);
    QVERIFY(error);
    QCOMPARE(error->decodingCase(), DecodingError::Case::dataCorrupted);
    QCOMPARE(error->underlyingCocoaCode(), std::optional<qint64>(CocoaError::propertyListReadCorrupt));
    // Tested both ways: a malformed body must not be reported as cut short either.
    QCOMPARE(isTruncation(*error), truncated);
}

void tst_CaskDecoding::everyCutOfADocumentIsTruncated()
{
    // Whatever byte a transfer stops at, the rest never passes for a catalogue.
    const QByteArray json = test::readFixture(QStringLiteral("catalog/cask-current.json")).trimmed();
    // Stops one byte short of the whole. The fixture is trimmed, because a cut in trailing white
    // space would leave a complete document that decodes.
    for (qsizetype length = 0; length < json.size(); ++length) {
        const std::optional<DecodingError> error = decodingFailure(json.left(length));
        if (!error || !isTruncation(*error))
            QFAIL(qPrintable(QStringLiteral("cut at %1 gave %2").arg(length).arg(error ? error->debugDescription()
                                                                                       : QStringLiteral("a catalogue"))));
    }
}

void tst_CaskDecoding::syntaxFaultOutranksRecordFailure()
{
    // The first cask lacks its homepage, but the document is cut short: that is what is reported.
    const QByteArray json = "[{\"token\":\"a\"}," + caskObject("b");
    const std::optional<DecodingError> error = decodingFailure(json);
    QVERIFY(error);
    QVERIFY(isTruncation(*error));
}

void tst_CaskDecoding::installCounts()
{
    const CaskAnalyticsResponse response =
        decodeCaskAnalytics(test::readFixture(QStringLiteral("catalog/analytics-cask-install-30d.json")));
    QCOMPARE(response.items.size(), 5);
    QCOMPARE(response.items.at(0), (CaskAnalyticsItem{QStringLiteral("adoptopenjdk8"), QStringLiteral("27,231")}));
    QCOMPARE(response.items.at(4).cask, QStringLiteral("android-platform-tools"));
}

void tst_CaskDecoding::strictInstallCounts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<DecodingError::Case>("failure");
    QTest::addColumn<QString>("path");
    QTest::newRow("number count") << QByteArray(R"({"items":[{"cask":"a","count":"1"},{"cask":"b","count":12}]})")
                                  << DecodingError::Case::typeMismatch << "items[1].count";
    QTest::newRow("no cask") << QByteArray(R"({"items":[{"count":"1"}]})") << DecodingError::Case::keyNotFound
                             << "items[0]";
    QTest::newRow("no items") << QByteArray(R"({"total_items":0})") << DecodingError::Case::keyNotFound << "";
    QTest::newRow("null items") << QByteArray(R"({"items":null})") << DecodingError::Case::valueNotFound << "items";
    QTest::newRow("item not an object") << QByteArray(R"({"items":["a"]})") << DecodingError::Case::typeMismatch
                                        << "items[0]";
    QTest::newRow("list root") << QByteArray(R"([{"cask":"a","count":"1"}])") << DecodingError::Case::typeMismatch
                               << "";
}

void tst_CaskDecoding::strictInstallCounts()
{
    QFETCH(QByteArray, json);
    QFETCH(DecodingError::Case, failure);
    QFETCH(QString, path);
    try {
        // Returning at all is a failure here. decodingFailure() cannot serve, as it decodes
        // catalogues.
        decodeCaskAnalytics(json);
        QFAIL("decoded");
    } catch (const DecodingError& error) {
        QCOMPARE(error.decodingCase(), failure);
        QCOMPARE(error.codingPath(), path);
    }
}

void tst_CaskDecoding::validDocumentsBeyondTheFastReader_data()
{
    QTest::addColumn<QByteArray>("extra");
    // simdjson's tape holds neither numbers beyond a double or a 64-bit
    // integer, nor nesting this deep; JSON allows both.
    QTest::newRow("huge integer") << QByteArray(R"("n":123456789012345678901234567890)");
    QTest::newRow("number beyond a double") << QByteArray(R"("n":[1e400,-1e400,1e-400])");
    // 300 levels have to decode, whereas the 100,000 levels among the malformed documents are
    // refused.
    QTest::newRow("deep nesting") << (R"("d":)" + QByteArray(300, '[') + QByteArray(300, ']'));
}

void tst_CaskDecoding::validDocumentsBeyondTheFastReader()
{
    QFETCH(QByteArray, extra);
    // desc stands before the awkward member and the second cask after it, so both sides of it have
    // to be read.
    const QByteArray json = '[' + caskObject("a", R"("desc":"x",)" + extra) + ',' + caskObject("b") + ']';
    const QList<Cask> casks = decodeCaskCatalogue(json);
    QCOMPARE(casks.size(), 2);
    QCOMPARE(casks.at(0).desc, QStringLiteral("x"));
    QCOMPARE(casks.at(1).token, QStringLiteral("b"));

    // Such a document still fails for its records, and for its syntax first.
    const std::optional<DecodingError> record = decodingFailure('[' + caskObject("a", extra) + R"(,{"token":"b"}])");
    QVERIFY(record);
    QCOMPARE(record->decodingCase(), DecodingError::Case::keyNotFound);
    // The awkward first cask passes; the error belongs to the second, which has only its token.
    QCOMPARE(record->codingPath(), QStringLiteral("[1]"));
    // tru is a syntax fault after the awkward member, so the check goes on beyond it.
    const std::optional<DecodingError> syntax = decodingFailure('[' + caskObject("a", extra + R"(,"p":tru)") + ']');
    QVERIFY(syntax);
    QCOMPARE(syntax->decodingCase(), DecodingError::Case::dataCorrupted);
}

void tst_CaskDecoding::keptDecoderCarriesNothingOver()
{
    // Whatever one document left in the kept parser, the next decodes as it would alone.
    const QByteArray today = test::readFixture(QStringLiteral("catalog/cask-current.json"));
    QByteArray longer = "[";
    for (int i = 0; i < 200; ++i)
        longer += caskObject("c" + QByteArray::number(i), R"("artifacts":[{"app":["C.app"]}])") + ',';
    longer += caskObject("last") + ']';
    const QByteArray installCounts = test::readFixture(QStringLiteral("catalog/analytics-cask-install-30d.json"));

    CaskDocumentDecoder decoder;
    // Takes the bytes by value, since the decoder works on the body it is given and the documents
    // are used again for the comparison.
    const auto catalogue = [&decoder](QByteArray json) { return decoder.decodeCaskCatalogue(json); };
    QCOMPARE(catalogue(today), decodeCaskCatalogue(today));
    // A cut document, then one that fails in its records, then another kind of document: each
    // leaves the parser in a different state for the next.
    QVERIFY_THROWS_EXCEPTION(DecodingError, catalogue(today.left(today.size() / 2)));
    QVERIFY_THROWS_EXCEPTION(DecodingError, catalogue(R"([{"token":"a"}])"));
    QByteArray counts = installCounts;
    QCOMPARE(decoder.decodeCaskAnalytics(counts), decodeCaskAnalytics(installCounts));
    QCOMPARE(catalogue(longer), decodeCaskCatalogue(longer));
    // A shorter document after a longer one would show casks left over from the 201 before.
    QCOMPARE(catalogue(today), decodeCaskCatalogue(today));
}

void tst_CaskDecoding::largeBuffersAreGivenBack()
{
    QByteArray catalogue = "[";
    while (catalogue.size() < 6'000'000)
        catalogue += caskObject("c" + QByteArray::number(catalogue.size()), R"("artifacts":[{"app":["C.app"]}])") + ',';
    catalogue += caskObject("last") + ']';
    const QByteArray installCounts = test::readFixture(QStringLiteral("catalog/analytics-cask-install-30d.json"));
    CaskDocumentDecoder decoder;

    // A count document's buffers stay for the next one.
    QByteArray counts = installCounts;
    const CaskAnalyticsResponse expectedCounts = decoder.decodeCaskAnalytics(counts);
    const size_t countRoom = decoder.bufferCapacity();
    decoder.releaseLargeBuffers();
    // Releasing must not touch buffers of this size, so the capacity is the same as before.
    QCOMPARE(decoder.bufferCapacity(), countRoom);

    // A catalogue's go, and the decoder decodes as before after.
    QByteArray body = catalogue;
    const QList<Cask> first = decoder.decodeCaskCatalogue(body);
    // Shows that the buffers did grow with the catalogue; otherwise the drop below would prove
    // nothing.
    QCOMPARE_GE(decoder.bufferCapacity(), size_t(catalogue.size()));
    decoder.releaseLargeBuffers();
    QCOMPARE_LT(decoder.bufferCapacity(), size_t(catalogue.size()));
    body = catalogue;
    QCOMPARE(decoder.decodeCaskCatalogue(body), first);
    // Each cask has one quoted token key, so counting them gives the number of casks.
    QCOMPARE(first.size(), catalogue.count("\"token\""));
    counts = installCounts;
    QCOMPARE(decoder.decodeCaskAnalytics(counts), expectedCounts);
}

void tst_CaskDecoding::reservationIsBoundedByTheInput()
{
    // Two million elements that are no casks: room for as many casks would
    // take hundreds of megabytes before the first element failed.
    QByteArray zeros(4'000'001, ',');
    // Odd positions become zeros and both ends brackets, giving [0,0,...,0]: 4,000,001 bytes with
    // 2,000,000 elements.
    for (qsizetype i = 1; i < zeros.size(); i += 2)
        zeros[i] = '0';
    zeros[0] = '[';
    zeros[zeros.size() - 1] = ']';
    // Half the size is the element count, 2,000,000, so this is the room a cask per element would
    // need.
    const qint64 perElementReservation = qint64(zeros.size() / 2) * qint64(sizeof(Cask));

    const std::optional<qint64> before = peakAddressSpace();
    const std::optional<DecodingError> error = decodingFailure(zeros);
    const std::optional<qint64> after = peakAddressSpace();
    // Checked before the skip, so the error is tested on systems without the figure too.
    QVERIFY(error);
    QCOMPARE(error->decodingCase(), DecodingError::Case::typeMismatch);
    QCOMPARE(error->codingPath(), QStringLiteral("[0]"));
    if (!before || !after)
        QSKIP("the system does not tell the peak address space");
    // The peak only ever rises, so the difference is what the decoding added to it; half the full
    // reservation is the bound.
    QCOMPARE_LT(*after - *before, perElementReservation / 2);
}

void tst_CaskDecoding::bodyIsReadWithRoomForThePadding()
{
    const QByteArray json = test::readFixture(QStringLiteral("catalog/cask-current.json"));
    QBuffer device;
    device.setData(json);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QByteArray body = readForDecoding(device);
    QCOMPARE(body, json);
    // The spare capacity lets the decoder add its padding without moving the body, which the
    // pointer check below confirms.
    QCOMPARE_GE(body.capacity() - body.size(), 64);

    // The decoder pads it in place, and gives it back as it was.
    const char* const data = body.constData();
    CaskDocumentDecoder decoder;
    QCOMPARE(decoder.decodeCaskCatalogue(body).size(), 4);
    // The same address means that the body was neither copied nor reallocated.
    QVERIFY(body.constData() == data);
    QCOMPARE(body, json);
}

QTEST_GUILESS_MAIN(tst_CaskDecoding)
#include "tst_CaskDecoding.moc"

/*
 * Tests how application bundles are read and found, on folder trees built afresh in temporary
 * folders. The table-driven part builds one bundle for each row, sound or spoiled in a single way,
 * and compares what is read from it with the expected identifier and version, or with no value
 * when it does not count as a bundle. The other tests scan whole application folders: one for
 * which bundles are found, in what order and with what marks, the other for the dates they are
 * given.
 */
#include "installed/ApplicationDiscovery.h"

#include "InstalledTrees.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace tarnova;
using namespace tarnova::test;

using BundleSetup = std::function<void(const QString& bundle)>;
using OptionalBundleInfo = std::optional<BundleInfo>;
// Test columns hold their values by metatype, so this lets a row carry a function that builds its
// bundle.
Q_DECLARE_METATYPE(BundleSetup)

namespace {

// The values follow the order of BundleSpec's fields; the last one, false, means no App Store
// receipt.
BundleSpec spec(std::optional<QString> identifier, std::optional<QVariant> shortVersion, std::optional<QString> version,
                PlistFormat format = PlistFormat::xml)
{
    return {std::move(identifier), std::move(shortVersion), std::move(version), format, false};
}

// Takes raw bytes, so that a row can also write something that is no property list.
void writePlist(const QString& bundle, const QByteArray& bytes)
{
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), bytes);
}

// A valid bundle whose property list is then replaced by the given entries.
BundleSetup withEntries(QList<std::pair<QString, QVariant>> entries, PlistFormat format = PlistFormat::xml)
{
    // Captured by copy, because the function runs in bundleInfo(), after the row's own values are
    // gone. The executable from makeBundle() stays, so only the entries decide the outcome.
    return [entries, format](const QString& bundle) {
        makeBundle(bundle);
        writePlist(bundle, propertyList(entries, format));
    };
}

BundleSetup withBundle(BundleSpec bundleSpec)
{
    return [bundleSpec](const QString& bundle) { makeBundle(bundle, bundleSpec); };
}

} // namespace

class tst_ApplicationDiscovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bundleInfo_data();
    void bundleInfo();
    void scanWalksTheApplicationFolders();
    void scanReadsDatesOfTheBundle();
};

void tst_ApplicationDiscovery::bundleInfo_data()
{
    QTest::addColumn<BundleSetup>("setup");
    QTest::addColumn<OptionalBundleInfo>("expected");

    const QString id = QStringLiteral("com.example.editor");
    const QString executable = QStringLiteral("CFBundleExecutable");
    // The short version wins where both are given: 1.2 is expected and not 45.
    const BundleInfo full{id, QStringLiteral("1.2")};

    QTest::newRow("XML") << withBundle(spec(id, QStringLiteral("1.2"), QStringLiteral("45"))) << OptionalBundleInfo(full);
    QTest::newRow("binary") << withBundle(spec(id, QStringLiteral("1.2"), QStringLiteral("45"), PlistFormat::binary))
                            << OptionalBundleInfo(full);
    // The number 12 is written as an integer node, which is not text, so the version falls back to
    // the bundle version, 45.
    QTest::newRow("short version is a number: bundle version")
        << withBundle(spec(id, 12, QStringLiteral("45"), PlistFormat::binary))
        << OptionalBundleInfo(BundleInfo{id, QStringLiteral("45")});
    // Being present is what counts: an empty text is still a short version, and 45 is not used in
    // its place.
    QTest::newRow("empty short version counts")
        << withBundle(spec(id, QString(), QStringLiteral("45"))) << OptionalBundleInfo(BundleInfo{id, QString()});
    // A bundle needs only its executable to count. Here the result holds a value whose fields are
    // empty, unlike the rows below that expect no value.
    QTest::newRow("neither identifier nor version")
        << withBundle(spec(std::nullopt, std::nullopt, std::nullopt)) << OptionalBundleInfo(BundleInfo{});
    // An identifier of the wrong type is left out without spoiling the bundle. BundleSpec takes
    // only text here, so the entries are given directly.
    QTest::newRow("identifier not text")
        << withEntries({{executable, QStringLiteral("Main")}, {QStringLiteral("CFBundleIdentifier"), 7}})
        << OptionalBundleInfo(BundleInfo{});

    // From here on the rows spoil the bundle itself, and no value at all is expected.
    const OptionalBundleInfo none;
    QTest::newRow("executable missing")
        << BundleSetup([](const QString& bundle) {
               makeBundle(bundle);
               QFile::remove(bundle + QStringLiteral("/Contents/MacOS/Main"));
           })
        << none;
    QTest::newRow("executable not executable")
        << BundleSetup([](const QString& bundle) {
               makeBundle(bundle);
               QFile::setPermissions(bundle + QStringLiteral("/Contents/MacOS/Main"), QFile::ReadOwner | QFile::WriteOwner);
           })
        << none;
    // A folder commonly has its execute bit set, so a check of permissions alone would accept this
    // one.
    QTest::newRow("executable is a folder") << BundleSetup([](const QString& bundle) {
        makeBundle(bundle);
        QFile::remove(bundle + QStringLiteral("/Contents/MacOS/Main"));
        makeFolder(bundle + QStringLiteral("/Contents/MacOS/Main"));
    }) << none;
    QTest::newRow("empty executable name") << withEntries({{executable, QString()}}) << none;
    QTest::newRow("executable name not text") << withEntries({{executable, 3}}, PlistFormat::binary) << none;
    QTest::newRow("no executable name") << withEntries({{QStringLiteral("CFBundleIdentifier"), id}}) << none;
    QTest::newRow("not a property list") << BundleSetup([](const QString& bundle) {
        makeBundle(bundle);
        writePlist(bundle, "{ this is not a property list");
    }) << none;
    // The last 12 bytes belong to the trailer from which a binary list is decoded, so the start of
    // the file still looks right.
    QTest::newRow("truncated binary") << BundleSetup([id](const QString& bundle) {
        makeBundle(bundle);
        const QByteArray bytes = propertyList({{QStringLiteral("CFBundleExecutable"), QStringLiteral("Main")},
                                               {QStringLiteral("CFBundleIdentifier"), id}},
                                              PlistFormat::binary);
        writePlist(bundle, bytes.left(bytes.size() - 12));
    }) << none;
    // A well-formed list with the right words in it, but no dictionary in which to look up a key.
    QTest::newRow("top level is an array") << BundleSetup([](const QString& bundle) {
        makeBundle(bundle);
        writePlist(bundle, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
                           "<string>CFBundleExecutable</string><string>Main</string></array></plist>\n");
    }) << none;
    QTest::newRow("empty property list file") << BundleSetup([](const QString& bundle) {
        makeBundle(bundle);
        writePlist(bundle, QByteArray());
    }) << none;
    // Opening a pipe to read normally waits for a writer, and none comes here, so a reader that
    // does not check the file's kind first would hang the test.
    QTest::newRow("property list is a fifo") << BundleSetup([](const QString& bundle) {
        makeBundle(bundle);
        QFile::remove(bundle + QStringLiteral("/Contents/Info.plist"));
        makeFifo(bundle + QStringLiteral("/Contents/Info.plist"));
    }) << none;
    // Built by hand, since makeBundle() would write a file where the folder has to be.
    QTest::newRow("property list is a folder") << BundleSetup([](const QString& bundle) {
        makeFolder(bundle + QStringLiteral("/Contents/Info.plist"));
        writeExecutable(bundle + QStringLiteral("/Contents/MacOS/Main"), "#!/bin/sh\n");
    }) << none;
    QTest::newRow("property list is a dangling link") << BundleSetup([](const QString& bundle) {
        makeBundle(bundle);
        QFile::remove(bundle + QStringLiteral("/Contents/Info.plist"));
        makeLink(bundle + QStringLiteral("/nowhere"), bundle + QStringLiteral("/Contents/Info.plist"));
    }) << none;
    // No path below Contents can be resolved, neither the list nor the executable.
    QTest::newRow("Contents is a file") << BundleSetup([](const QString& bundle) {
        writeFile(bundle + QStringLiteral("/Contents"));
    }) << none;
    QTest::newRow("no bundle at all") << BundleSetup([](const QString&) {}) << none;

    // Sizes are judged before reading: a planted giant costs nothing.
    const qint64 limit = ApplicationDiscovery::maxInfoPlistBytes;
    // Makes a valid bundle that would read as `full`, then grows its list, so the size alone
    // decides the result. Blanks after the end of the XML do no harm to it.
    const auto padded = [id](qint64 size, bool sparse) {
        return BundleSetup([id, size, sparse](const QString& bundle) {
            makeBundle(bundle, spec(id, QStringLiteral("1.2"), std::nullopt));
            growFile(bundle + QStringLiteral("/Contents/Info.plist"), size, sparse);
        });
    };
    // The limit is inclusive: a list of exactly that many bytes is read, and one byte more is
    // refused.
    QTest::newRow("property list padded to the size limit") << padded(limit, false) << OptionalBundleInfo(full);
    QTest::newRow("property list padded past the size limit") << padded(limit + 1, false) << none;
    // The shift gives 1,073,741,824 bytes. The file is all holes past its first bytes, so it takes
    // hardly any disk space.
    QTest::newRow("sparse property list of a gigabyte") << padded(qint64(1) << 30, true) << none;
}

void tst_ApplicationDiscovery::bundleInfo()
{
    QFETCH(BundleSetup, setup);
    QFETCH(OptionalBundleInfo, expected);
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Editor.app"));
    // Each row gets its own folder, and the setup may leave the path without anything in it.
    setup(bundle);
    QCOMPARE(ApplicationDiscovery().bundleInfo(bundle, FileManager::defaultManager()), expected);
}

void tst_ApplicationDiscovery::scanWalksTheApplicationFolders()
{
    QTemporaryDir dir;
    // Two folders play the system's and the user's application folders, so the scan never depends
    // on what this machine has installed.
    const QString system = dir.filePath(QStringLiteral("Applications"));
    const QString user = dir.filePath(QStringLiteral("home/Applications"));
    const QString id = QStringLiteral("com.example.editor");

    makeBundle(system + QStringLiteral("/Editor.app"), spec(id, QStringLiteral("1.0"), std::nullopt));
    // Nothing inside a bundle is walked, whether the bundle is valid or not.
    makeBundle(system + QStringLiteral("/Editor.app/Contents/Helpers/Helper.app"));
    // The list is unreadable, so the folder is not reported, and Inner.app inside it must not turn
    // up either.
    writeFile(system + QStringLiteral("/Broken.app/Contents/Info.plist"), "broken");
    makeBundle(system + QStringLiteral("/Broken.app/Contents/Helpers/Inner.app"));
    // The final true adds an App Store receipt, from which isMacAppStore is expected.
    makeBundle(system + QStringLiteral("/Store.app"), {id, QStringLiteral("3.0"), std::nullopt, PlistFormat::binary, true});
    // The suffix matches in capitals too. Only a bundle version is given, so 7 becomes the
    // version.
    makeBundle(system + QStringLiteral("/Tools.APP"), spec(std::nullopt, std::nullopt, QStringLiteral("7")));
    // A plain file is no application, whatever its name ends in.
    writeFile(system + QStringLiteral("/notes.app"));
    makeBundle(system + QStringLiteral("/Utilities/Terminal.app"));
    makeBundle(system + QStringLiteral("/Utilities/Deep/Deeper/Far.app"));
    // Names that begin with a dot are passed over, both as folders to walk and as bundles.
    makeBundle(system + QStringLiteral("/.Hidden/Secret.app"));
    makeBundle(system + QStringLiteral("/.Concealed.app"));
    makeBundle(system + QStringLiteral("/Plugin.bundle/Contents/Inside.app"));
    // A link back up the tree is not followed, so the walk ends.
    makeLink(system, system + QStringLiteral("/Utilities/Loop"));
    // Shares its identifier with the system's Editor.app; both are expected, since the scan does
    // not merge them.
    makeBundle(user + QStringLiteral("/Editor.app"), spec(id, QStringLiteral("2.0"), std::nullopt));
    writeFile(dir.filePath(QStringLiteral("a-file")));

    // A missing folder and a plain file add nothing and do not stop the scan. The slash at the end
    // of the system folder must not lead to doubled slashes in the paths found.
    const QList<DetectedApplication> found = ApplicationDiscovery().scan(
        FileManager::defaultManager(),
        {dir.filePath(QStringLiteral("missing")), system + QLatin1Char('/'), dir.filePath(QStringLiteral("a-file")),
         user});

    struct Expected {
        QString path;
        bool direct;
        bool fromStore;
        std::optional<QString> version;
    };
    // The order is part of the check: the system folder before the user's, and by name within
    // each, so Utilities/Deep comes before Utilities/Terminal.app. Only bundles with no folder
    // between them and the application folder are direct.
    const QList<Expected> expected{
        {system + QStringLiteral("/Editor.app"), true, false, QStringLiteral("1.0")},
        {system + QStringLiteral("/Store.app"), true, true, QStringLiteral("3.0")},
        {system + QStringLiteral("/Tools.APP"), true, false, QStringLiteral("7")},
        {system + QStringLiteral("/Utilities/Deep/Deeper/Far.app"), false, false, std::nullopt},
        {system + QStringLiteral("/Utilities/Terminal.app"), false, false, std::nullopt},
        {user + QStringLiteral("/Editor.app"), true, false, QStringLiteral("2.0")},
    };
    // A failed comparison leaves the test, so the loop below cannot index past the shorter list.
    QCOMPARE(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].url, expected[i].path);
        QCOMPARE(found[i].bundleName, QFileInfo(expected[i].path).fileName());
        QCOMPARE(found[i].isDirectlyInApplicationDirectory, expected[i].direct);
        QCOMPARE(found[i].isMacAppStore, expected[i].fromStore);
        QCOMPARE(found[i].version, expected[i].version);
    }
    // Entry 0 is the system's Editor.app; entry 3 is Far.app, which was built without an
    // identifier.
    QCOMPARE(found[0].bundleIdentifier, std::optional(id));
    QCOMPARE(found[3].bundleIdentifier, std::nullopt);
}

void tst_ApplicationDiscovery::scanReadsDatesOfTheBundle()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Applications"));
    const QString dated = makeBundle(folder + QStringLiteral("/Dated.app"));
    const QString halfDated = makeBundle(folder + QStringLiteral("/HalfDated.app"));
    makeBundle(folder + QStringLiteral("/Undated.app"));

    TableDatesFileManager files;
    // The first date is the creation, expected as installedAt, and the second the modification,
    // expected as lastUpdatedAt.
    files.dates.insert(dated, {utc("2024-01-02T03:04:05"), utc("2025-06-07T08:09:10")});
    // Without a creation date, installedAt stays empty and does not borrow the modification date.
    files.dates.insert(halfDated, {std::nullopt, utc("2025-06-07T08:09:10")});

    // The results come sorted by name, so 0 is Dated, 1 is HalfDated and 2 is Undated, which the
    // table does not list and which is found all the same.
    const QList<DetectedApplication> found = ApplicationDiscovery().scan(files, {folder});
    QCOMPARE(found.size(), 3);
    QCOMPARE(found[0].installedAt, std::optional(utc("2024-01-02T03:04:05")));
    QCOMPARE(found[0].lastUpdatedAt, std::optional(utc("2025-06-07T08:09:10")));
    QCOMPARE(found[1].installedAt, std::nullopt);
    QCOMPARE(found[1].lastUpdatedAt, std::optional(utc("2025-06-07T08:09:10")));
    QCOMPARE(found[2].installedAt, std::nullopt);
    QCOMPARE(found[2].lastUpdatedAt, std::nullopt);

    // The live file manager reads the bundle's own modification time.
    const QList<DetectedApplication> live = ApplicationDiscovery().scan(FileManager::defaultManager(), {folder});
    // The time is that of the bundle folder itself, not of a file inside it.
    QCOMPARE(live[0].lastUpdatedAt, std::optional(QFileInfo(dated).lastModified().toUTC()));
}

QTEST_GUILESS_MAIN(tst_ApplicationDiscovery)
#include "tst_ApplicationDiscovery.moc"

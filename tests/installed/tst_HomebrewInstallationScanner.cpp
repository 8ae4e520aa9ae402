/*
 * Builds machines with a Caskroom, application folders and tool folders in a temporary folder,
 * then checks what the Homebrew scanner reports about them. Tables of setup functions feed the
 * tests for single tokens and bundle lookup: the data method only stores each function, and the
 * test method runs it on a fresh machine before calling the scanner. Folder dates come from a
 * table and the full scan reads a fixed clock, so expected dates can be written down exactly. The
 * later tests join catalogue, package receipts and tools in whole scans, rescan from an earlier
 * snapshot, and repeat the Caskroom walk while threads are refused.
 */
#include "installed/HomebrewInstallationScanner.h"
#include "installed/InstallReceipt.h"
#include "installed/InstallationCatalogRegistration.h"

#include "CaskBuilders.h"
#include "InstalledTrees.h"
#include "TestSupport.h"

#include <QCoroTask>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <system_error>

using namespace tarnova;
using namespace tarnova::test;

using OptionalInstallation = std::optional<LocalCaskInstallation>;
using Date = std::optional<QDateTime>;

namespace {

// A machine in a temporary folder: two application folders, a Caskroom and
// the three tool folders, with a file manager whose dates come from a table.
struct Machine {
    // Members are initialised in the order they are declared, and most paths are built from the
    // ones above them, so dir must stay first and files must stay below home. The folder is
    // deleted together with the Machine, so no path may be used after it is gone.
    QTemporaryDir dir;
    QString root = dir.path();
    QString applications = root + u"/Applications"_qs;
    QString home = root + u"/home"_qs;
    QString userApplications = home + u"/Applications"_qs;
    QString prefix = root + u"/homebrew"_qs;
    QString caskroom = prefix + u"/Caskroom"_qs;
    QString brewBin = prefix + u"/bin"_qs;
    QString localBin = home + u"/.local/bin"_qs;
    QString homeBin = home + u"/bin"_qs;
    std::shared_ptr<TableDatesFileManager> files = std::make_shared<TableDatesFileManager>(home);

    // Creates the folders that the scans are pointed at, but not root itself, which exists as soon
    // as dir does. A token folder appears once a setup writes something inside it.
    Machine()
    {
        for (const QString& folder : {applications, userApplications, caskroom, brewBin, localBin, homeBin})
            makeFolder(folder);
    }

    // The order matters to callers that hand these lists to the scanner, since among tool folders
    // the earlier one wins for a name found twice.
    QStringList applicationFolders() const { return {applications, userApplications}; }
    QStringList toolFolders() const { return {brewBin, localBin, homeBin}; }
    QString token(const QString& name) const { return caskroom + QLatin1Char('/') + name; }

    // A version folder of the token, modified on the given day.
    QString version(const QString& tokenName, const QString& version, int day = 1)
    {
        const QString path = token(tokenName) + QLatin1Char('/') + version;
        makeFolder(path);
        // The date goes into the table, not onto the disk, and gives no creation date. For day 3
        // the modification date is 3 January 2024 at midnight UTC, the same value as january(3),
        // which is how the expected results are spelled.
        setDates(path, std::nullopt, QDateTime(QDate(2024, 1, day), QTime(0, 0), Qt::UTC));
        return path;
    }
    void receipt(const QString& tokenName, const QByteArray& bytes)
    {
        writeFile(token(tokenName) + u"/.metadata/INSTALL_RECEIPT.json"_qs, bytes);
    }
    void receiptFixture(const QString& tokenName, const QString& fixture)
    {
        receipt(tokenName, readFixture(u"installed/receipts/"_qs + fixture));
    }
    // The cask definition Homebrew keeps in a metadata folder of the version and time.
    void definition(const QString& tokenName, const QString& version, const QString& stamp,
                    const QString& extension = u"rb"_qs)
    {
        // For foo, 2.0 and 20240101000000.000 the path is
        // foo/.metadata/2.0/20240101000000.000/Casks/foo.rb. The file name has to repeat the
        // token, and the extension defaults to rb so that one row can ask for json.
        writeFile(token(tokenName) + u"/.metadata/"_qs + version + QLatin1Char('/') + stamp + u"/Casks/"_qs + tokenName
                  + QLatin1Char('.') + extension);
    }
    void setDates(const QString& path, Date created, Date modified)
    {
        files->dates.insert(path, {created, modified});
    }
};

using MachineSetup = std::function<void(Machine&)>;

// Fills the record by position, so the order here must follow the order of its fields. Shorter
// argument lists in the tables keep a row to its setup and its expected outcome.
LocalCaskInstallation installation(const QString& token, const QString& version, Date installedAt, Date lastUpdatedAt,
                                   const QStringList& names, bool zombie)
{
    return {token, version, installedAt, lastUpdatedAt, names, zombie};
}

// The midnight UTC value that Machine::version stores for the same day, so an expected date
// compares equal to a table date without any time zone shift.
QDateTime january(int day)
{
    return QDateTime(QDate(2024, 1, day), QTime(0, 0), Qt::UTC);
}

// 25 June 2024, 04:20:56 UTC, expected wherever the INSTALL_RECEIPT.json fixture is in use. The
// version folders in those rows are dated 1 January, so a result taken from the folder instead of
// the receipt would show at once.
const QDateTime receiptTime = QDateTime::fromSecsSinceEpoch(1719289256, Qt::UTC);

} // namespace

// QTest keeps column values through the Qt meta type system, so the function type has to be known
// there before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(MachineSetup)

class tst_HomebrewInstallationScanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokenFolder_data();
    void tokenFolder();
    void caskroomListsEveryUsableToken();
    void commandLineTools();
    void caskroomHoldsApplication_data();
    void caskroomHoldsApplication();
    void fullScanAndRescan();
    void scanWithoutCaskroom();
    void caskroomWalkWithThreadsRefused_data();
    void caskroomWalkWithThreadsRefused();
    void caskroomWalkAtTheProcessLimit();
};

// Each row expects either a record or an empty optional, the latter when the token has no real
// version folder. The last field of the record is the zombie flag: it is expected true when there
// is no receipt, when no named application can be found, or when the newest metadata folder holds
// no definition. A receipt that is present but unreadable gives no names and leaves the flag
// false.
void tst_HomebrewInstallationScanner::tokenFolder_data()
{
    QTest::addColumn<MachineSetup>("setup");
    QTest::addColumn<OptionalInstallation>("expected");

    const QStringList foo{u"Foo.app"_qs};
    // A cask whose receipt (today's shape) names Foo.app and whose definition is kept.
    const auto kept = [](Machine& m) {
        // The version folder, the receipt and the definition are all in place here, so in the rows
        // built on this the flag depends on nothing but where Foo.app is.
        m.version(u"foo"_qs, u"1.2.3"_qs);
        m.receiptFixture(u"foo"_qs, u"INSTALL_RECEIPT.json"_qs);
        m.definition(u"foo"_qs, u"1.2.3"_qs, u"20240625120000.000"_qs);
    };

    // kept is captured by value because the stored function runs in tokenFolder, long after this
    // method and its locals are gone.
    QTest::newRow("application in the application folder") << MachineSetup([kept](Machine& m) {
        kept(m);
        makeFolder(m.applications + u"/Foo.app"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"1.2.3"_qs, receiptTime, receiptTime, foo, false));
    QTest::newRow("application in the user's application folder") << MachineSetup([kept](Machine& m) {
        kept(m);
        // A plain file is enough for the application to count as present here, unlike in
        // caskroomHoldsApplication, where a file named like a bundle is refused.
        writeFile(m.userApplications + u"/Foo.app"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"1.2.3"_qs, receiptTime, receiptTime, foo, false));
    QTest::newRow("application in the version folder") << MachineSetup([kept](Machine& m) {
        kept(m);
        makeFolder(m.token(u"foo"_qs) + u"/1.2.3/Foo.app"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"1.2.3"_qs, receiptTime, receiptTime, foo, false));
    QTest::newRow("application nowhere") << MachineSetup(kept)
                                         << OptionalInstallation(installation(u"foo"_qs, u"1.2.3"_qs, receiptTime,
                                                                              receiptTime, foo, true));
    // Joined without a check, ../Outside.app would lead from Applications to the bundle in root,
    // and from the version folder 2.0 to the one in the token folder. Both exist, yet the flag
    // must be true, so names that climb out of a folder may not count as found. The name itself is
    // still reported as written.
    QTest::newRow("receipt names an application above the folders") << MachineSetup([](Machine& m) {
        m.version(u"foo"_qs, u"2.0"_qs);
        m.receipt(u"foo"_qs, R"({"uninstall_artifacts": [{"app": ["../Outside.app"]}]})");
        m.definition(u"foo"_qs, u"2.0"_qs, u"20240101000000.000"_qs);
        makeFolder(m.root + u"/Outside.app"_qs);
        makeFolder(m.token(u"foo"_qs) + u"/Outside.app"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"2.0"_qs, january(1), january(1), {u"../Outside.app"_qs},
                                            true));
    QTest::newRow("receipt past the size limit") << MachineSetup([](Machine& m) {
        m.version(u"foo"_qs, u"2.0"_qs);
        m.receipt(u"foo"_qs, R"({"uninstall_artifacts": [{"app": ["Foo.app"]}]})");
        // The file begins with a receipt naming Foo.app, then grows to one byte past the limit.
        // The expected names are empty, so an oversized receipt must be passed over whole, not
        // read up to the limit.
        growFile(m.token(u"foo"_qs) + u"/.metadata/INSTALL_RECEIPT.json"_qs, InstallReceipt::maxFileBytes + 1);
        m.definition(u"foo"_qs, u"2.0"_qs, u"20240101000000.000"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"2.0"_qs, january(1), january(1), {}, false));
    QTest::newRow("no receipt") << MachineSetup([](Machine& m) {
        // Day 3 instead of the default makes it visible that both dates fall back to the
        // modification date of the version folder when there is no receipt.
        m.version(u"foo"_qs, u"1.0"_qs, 3);
        m.definition(u"foo"_qs, u"1.0"_qs, u"20240101"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"1.0"_qs, january(3), january(3), {}, true));
    QTest::newRow("newest metadata folder lacks the definition") << MachineSetup([](Machine& m) {
        m.version(u"foo"_qs, u"2.0"_qs);
        m.receipt(u"foo"_qs, R"({"uninstall_artifacts": []})");
        // The older folder 1.0 from 2023 has a definition while the newer 2.0 from 2024 has an
        // empty Casks folder. The flag is expected true, so a definition from an earlier version
        // must not stand in for the newest one.
        m.definition(u"foo"_qs, u"1.0"_qs, u"20230101000000.000"_qs);
        makeFolder(m.token(u"foo"_qs) + u"/.metadata/2.0/20240101000000.000/Casks"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"2.0"_qs, january(1), january(1), {}, true));
    QTest::newRow("definition as JSON, no applications") << MachineSetup([](Machine& m) {
        m.version(u"foo"_qs, u"2.0"_qs);
        // A receipt that lists just a command-line binary names no applications. There is then
        // nothing to look for on disk, and the definition alone keeps the flag false.
        m.receipt(u"foo"_qs, R"({"uninstall_artifacts": [{"binary": ["foo"]}]})");
        m.definition(u"foo"_qs, u"2.0"_qs, u"20240101000000.000"_qs, u"json"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"2.0"_qs, january(1), january(1), {}, false));
    QTest::newRow("receipt cut short") << MachineSetup([](Machine& m) {
        m.version(u"foo"_qs, u"2.0"_qs);
        m.receiptFixture(u"foo"_qs, u"INSTALL_RECEIPT-truncated.json"_qs);
        m.definition(u"foo"_qs, u"2.0"_qs, u"20240101000000.000"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"2.0"_qs, january(1), january(1), {}, false));
    QTest::newRow("receipt is a fifo") << MachineSetup([](Machine& m) {
        m.version(u"foo"_qs, u"2.0"_qs);
        // Opening a fifo for reading blocks until something opens it for writing, and nothing here
        // does. A scanner that opened the receipt without checking its type would hang this row
        // instead of failing it.
        makeFifo(m.token(u"foo"_qs) + u"/.metadata/INSTALL_RECEIPT.json"_qs);
        m.definition(u"foo"_qs, u"2.0"_qs, u"20240101000000.000"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"2.0"_qs, january(1), january(1), {}, false));
    QTest::newRow("older receipt shape") << MachineSetup([](Machine& m) {
        m.version(u"foo"_qs, u"1.0"_qs);
        m.receiptFixture(u"foo"_qs, u"INSTALL_RECEIPT-minimal-a.json"_qs);
        m.definition(u"foo"_qs, u"1.0"_qs, u"20190101000000.000"_qs);
        // The name holds a space and has to match the folder exactly as the receipt gives it.
        makeFolder(m.applications + u"/Internal JSON.app"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"1.0"_qs, january(1), january(1), {u"Internal JSON.app"_qs},
                                            false));
    QTest::newRow("the version modified last, whatever its name") << MachineSetup([](Machine& m) {
        m.version(u"foo"_qs, u"2.0"_qs, 1);
        m.version(u"foo"_qs, u"1.0"_qs, 5);
        // 1.0 and 1.5 share day 5 and both beat 2.0 from day 1, so neither the highest version
        // number nor creation order decides. Between the two equal dates 1.0 is expected, which
        // fixes the outcome of a tie. 9.0 is a file and must not be taken for a version.
        m.version(u"foo"_qs, u"1.5"_qs, 5);
        writeFile(m.token(u"foo"_qs) + u"/9.0"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"1.0"_qs, january(5), january(5), {}, true));
    QTest::newRow("creation date of the token folder first") << MachineSetup([kept](Machine& m) {
        kept(m);
        // The token folder was created on the 20th and modified on the 21st. The installation date
        // becomes the 20th, ahead of the receipt, while the update date stays with the receipt and
        // the 21st is not used.
        m.setDates(m.token(u"foo"_qs), january(20), january(21));
    }) << OptionalInstallation(installation(u"foo"_qs, u"1.2.3"_qs, january(20), receiptTime, foo, true));
    QTest::newRow("no dates at all") << MachineSetup([](Machine& m) {
        // makeFolder is called directly instead of version, so the date table has no entry for the
        // folder and both dates must come back empty. The cask itself is still reported.
        makeFolder(m.token(u"foo"_qs) + u"/1.0"_qs);
    }) << OptionalInstallation(installation(u"foo"_qs, u"1.0"_qs, std::nullopt, std::nullopt, {}, true));

    // The receipt and the definition are complete, but .metadata is not a version folder, so
    // nothing counts as installed.
    QTest::newRow("only metadata") << MachineSetup([](Machine& m) {
        m.receiptFixture(u"foo"_qs, u"INSTALL_RECEIPT.json"_qs);
        m.definition(u"foo"_qs, u"1.2.3"_qs, u"20240625120000.000"_qs);
    }) << OptionalInstallation();
    QTest::newRow("only files") << MachineSetup([](Machine& m) { writeFile(m.token(u"foo"_qs) + u"/1.0"_qs); })
                                << OptionalInstallation();
    QTest::newRow("a link to a version folder") << MachineSetup([](Machine& m) {
        makeFolder(m.root + u"/elsewhere/1.0"_qs);
        // The target comes first and the path of the link second. The link leads to a real folder
        // named 1.0, and must still not count as an installed version.
        makeLink(m.root + u"/elsewhere/1.0"_qs, m.token(u"foo"_qs) + u"/1.0"_qs);
    }) << OptionalInstallation();
    QTest::newRow("token is a file") << MachineSetup([](Machine& m) { writeFile(m.token(u"foo"_qs)); })
                                     << OptionalInstallation();
    QTest::newRow("token is a dangling link") << MachineSetup([](Machine& m) {
        makeLink(m.root + u"/nowhere"_qs, m.token(u"foo"_qs));
    }) << OptionalInstallation();
}

void tst_HomebrewInstallationScanner::tokenFolder()
{
    QFETCH(MachineSetup, setup);
    QFETCH(OptionalInstallation, expected);
    // The machine is built here and not in the data method, so no row sees the files of another,
    // and its temporary folder goes away when the row ends.
    Machine machine;
    setup(machine);
    QCOMPARE(HomebrewInstallationScanner::caskInstallation(machine.token(u"foo"_qs), *machine.files,
                                                           machine.applicationFolders()),
             expected);
}

void tst_HomebrewInstallationScanner::caskroomListsEveryUsableToken()
{
    Machine machine;
    machine.version(u"alpha"_qs, u"1.0"_qs);
    machine.version(u"beta"_qs, u"2.0"_qs);
    // This token has a proper version folder, so its leading dot is the sole reason to leave it
    // out. The empty folder and the stray file fail for want of a version folder.
    machine.version(u".hidden"_qs, u"1.0"_qs);
    makeFolder(machine.token(u"empty"_qs));
    writeFile(machine.token(u"stray-file"_qs));

    const QHash<QString, LocalCaskInstallation> casks =
        HomebrewInstallationScanner::scanCaskroom(machine.caskroom, *machine.files, machine.applicationFolders());
    // The inner parentheses keep the commas in the braces from splitting the macro's arguments.
    // Sets are compared because a hash has no fixed order.
    QCOMPARE(QSet<QString>(casks.keyBegin(), casks.keyEnd()), (QSet<QString>{u"alpha"_qs, u"beta"_qs}));
    QCOMPARE(casks.value(u"beta"_qs).installedVersion, u"2.0"_qs);

    // A Caskroom that does not exist, or that turns out to be a file, gives an empty result and
    // not an error.
    QVERIFY(HomebrewInstallationScanner::scanCaskroom(machine.root + u"/missing"_qs, *machine.files, {}).isEmpty());
    QVERIFY(HomebrewInstallationScanner::scanCaskroom(machine.token(u"stray-file"_qs), *machine.files, {}).isEmpty());
}

void tst_HomebrewInstallationScanner::commandLineTools()
{
    Machine machine;
    const QByteArray script = "#!/bin/sh\n";
    writeExecutable(machine.brewBin + u"/tool"_qs, script);
    // The same name in two folders: brewBin is listed before localBin in the call below, so its
    // path is the one expected.
    writeExecutable(machine.localBin + u"/tool"_qs, script);
    writeExecutable(machine.localBin + u"/local-only"_qs, script);
    // Executable but zero bytes long, so it is not expected among the tools.
    writeExecutable(machine.homeBin + u"/empty"_qs, QByteArray());
    writeFile(machine.homeBin + u"/not-executable"_qs, script);
    writeExecutable(machine.homeBin + u"/.hidden"_qs, script);
    makeFolder(machine.homeBin + u"/folder"_qs);
    makeFifo(machine.homeBin + u"/fifo"_qs);
    // Execute permission is granted so that the fifo can be turned away for its type alone, not
    // for its mode.
    QFile::setPermissions(machine.homeBin + u"/fifo"_qs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    makeLink(machine.root + u"/nowhere"_qs, machine.homeBin + u"/dangling"_qs);
    // Links into an application bundle or the Cellar belong to something else.
    writeExecutable(machine.caskroom + u"/editor/1.0/Editor.app/Contents/MacOS/editor"_qs, script);
    // The link itself is in a tool folder and its target is executable, so the place the target
    // lies in has to be looked at to leave it out.
    makeLink(machine.caskroom + u"/editor/1.0/Editor.app/Contents/MacOS/editor"_qs, machine.brewBin + u"/editor"_qs);
    writeExecutable(machine.prefix + u"/Cellar/wget/1.0/bin/wget"_qs, script);
    makeLink(machine.prefix + u"/Cellar/wget/1.0/bin/wget"_qs, machine.brewBin + u"/wget"_qs);
    // A link to a tool elsewhere keeps its own path.
    writeExecutable(machine.caskroom + u"/cli/1.0/cli-1.0"_qs, script);
    // The result holds the path in brewBin and not the target. The key is the name of the link,
    // cli, and not cli-1.0.
    makeLink(machine.caskroom + u"/cli/1.0/cli-1.0"_qs, machine.brewBin + u"/cli"_qs);

    // Two entries are unusable as folders: one does not exist and one is the file tool. Both must
    // be skipped without ending the scan, since tools from the folders after them are expected.
    const QHash<QString, QString> tools = HomebrewInstallationScanner::scanExternalBinaries(
        *machine.files, {machine.root + u"/missing"_qs, machine.brewBin, machine.brewBin + u"/tool"_qs,
                         machine.localBin, machine.homeBin});
    const QHash<QString, QString> expected{
        {u"tool"_qs, machine.brewBin + u"/tool"_qs},
        {u"cli"_qs, machine.brewBin + u"/cli"_qs},
        {u"local-only"_qs, machine.localBin + u"/local-only"_qs},
    };
    QCOMPARE(tools, expected);
}

// Only a real folder ending in lower-case .app inside a visible version folder counts. A hidden
// bundle does count, so the dot rule applies to the version folder and not to the bundle.
void tst_HomebrewInstallationScanner::caskroomHoldsApplication_data()
{
    QTest::addColumn<MachineSetup>("setup");
    QTest::addColumn<bool>("holds");
    QTest::newRow("real bundle folder") << MachineSetup([](Machine& m) {
        makeFolder(m.token(u"foo"_qs) + u"/1.0/Foo.app"_qs);
    }) << true;
    QTest::newRow("hidden bundle folder") << MachineSetup([](Machine& m) {
        makeFolder(m.token(u"foo"_qs) + u"/1.0/.Foo.app"_qs);
    }) << true;
    QTest::newRow("only a link") << MachineSetup([](Machine& m) {
        makeFolder(m.root + u"/Foo.app"_qs);
        // Homebrew can leave a link to a bundle that lives elsewhere, and such a link does not
        // mean that the Caskroom holds the application.
        makeLink(m.root + u"/Foo.app"_qs, m.token(u"foo"_qs) + u"/1.0/Foo.app"_qs);
    }) << false;
    QTest::newRow("extension in capitals") << MachineSetup([](Machine& m) {
        makeFolder(m.token(u"foo"_qs) + u"/1.0/Foo.APP"_qs);
    }) << false;
    QTest::newRow("a file named like a bundle") << MachineSetup([](Machine& m) {
        writeFile(m.token(u"foo"_qs) + u"/1.0/Foo.app"_qs);
    }) << false;
    QTest::newRow("bundle in a hidden version folder") << MachineSetup([](Machine& m) {
        makeFolder(m.token(u"foo"_qs) + u"/.metadata/Foo.app"_qs);
    }) << false;
    QTest::newRow("no token folder") << MachineSetup([](Machine&) {}) << false;
}

void tst_HomebrewInstallationScanner::caskroomHoldsApplication()
{
    QFETCH(MachineSetup, setup);
    QFETCH(bool, holds);
    Machine machine;
    setup(machine);
    QCOMPARE(caskroomHoldsApplicationBundle(machine.caskroom, u"foo"_qs, *machine.files), holds);
}

void tst_HomebrewInstallationScanner::fullScanAndRescan()
{
    Machine machine;
    // Casks: one installed by Homebrew, one left over, one placed by hand,
    // one from the App Store, one from a package, one command-line tool.
    machine.version(u"foo"_qs, u"1.2.3"_qs);
    machine.receiptFixture(u"foo"_qs, u"INSTALL_RECEIPT.json"_qs);
    machine.definition(u"foo"_qs, u"1.2.3"_qs, u"20240625120000.000"_qs);
    makeBundle(machine.applications + u"/Foo.app"_qs);
    // There is a version folder but neither a receipt nor an application, which is what makes this
    // cask the expected zombie.
    machine.version(u"gone"_qs, u"2.0"_qs);
    makeBundle(machine.applications + u"/Editor.app"_qs, {u"com.example.editor"_qs, u"2.0"_qs});
    makeBundle(machine.userApplications + u"/Store.app"_qs,
               {u"com.example.store"_qs, u"3.1"_qs, std::nullopt, PlistFormat::binary, true});
    makeBundle(machine.applications + u"/Suite/Suite.app"_qs, {u"com.example.suite"_qs, u"4.0"_qs});
    writeExecutable(machine.localBin + u"/rg"_qs, "#!/bin/sh\n");
    // These dates are set on the bundle of a cask without a Caskroom entry, so they can reach the
    // result only as attributes of the bundle.
    machine.setDates(machine.applications + u"/Editor.app"_qs, january(10), january(11));

    // Stands in for the system tool so that the result does not depend on packages installed on
    // the machine running the test. The --files branch ignores which package is asked for and
    // gives a path without a leading slash.
    const QString pkgutil = writeScript(machine.root + u"/pkgutil"_qs,
                                        "case \"$1\" in\n"
                                        "--pkgs) echo com.apple.pkg.Core; echo com.example.suite.pkg ;;\n"
                                        "--files) echo Applications/Suite/Suite.app/Contents/Info.plist ;;\n"
                                        "esac");
    // Records whether any receipt query ran on this (the GUI) thread.
    auto queriedOnGuiThread = std::make_shared<QAtomicInt>(0);
    // The counters are atomic because queries may run on another thread, and shared so that every
    // copy of the function adds to the same numbers.
    auto queries = std::make_shared<QAtomicInt>(0);
    PackageReceiptResolver receipts([=](const QStringList& arguments) {
        queries->ref();
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            queriedOnGuiThread->ref();
        return PackageReceiptResolver::runPkgutil(pkgutil, arguments);
    });
    const QDateTime now = january(31);
    // The clock always answers 31 January, so the scan time can be compared exactly.
    HomebrewInstallationScanner scanner(receipts, {machine.files, machine.toolFolders(), [now] { return now; }});

    const QList<Cask> catalogue{
        cask(u"foo"_qs, {u"Foo"_qs}, QList{appStanza({u"Foo.app"_qs})}),
        cask(u"gone"_qs, {u"Gone"_qs}, QList{appStanza({u"Gone.app"_qs})}),
        cask(u"editor"_qs, {u"Editor"_qs},
             QList{appStanza({u"Editor.app"_qs}), uninstallStanza({}, {u"com.example.editor"_qs})}),
        cask(u"store"_qs, {u"Store"_qs}, QList{appStanza({u"Store.app"_qs}), uninstallStanza({}, {u"com.example.store"_qs})}),
        cask(u"suite"_qs, {u"Suite"_qs}, QList{pkgStanza(), uninstallStanza({u"com.example.suite.pkg"_qs})}),
        cask(u"ripgrep"_qs, {u"ripgrep"_qs}, QList{binaryStanza({u"rg"_qs})}),
    };
    const InstallationCatalogRegistration registration = InstallationCatalogRegistration::build(catalogue);
    const InstalledSoftwareScanRequest request{machine.applicationFolders(), machine.caskroom,
                                               registration.installationCatalog, registration.applicationSignatures,
                                               registration.packageSignatures};

    // waitFor runs an event loop until the task is done, so the scan can work on another thread
    // while this one waits.
    const InstallationSnapshot snapshot = QCoro::waitFor(scanner.scan(request));
    QCOMPARE(*queriedOnGuiThread, 0);
    // One query lists the packages and one asks for the files of com.example.suite.pkg. The count
    // also shows that com.apple.pkg.Core, which no cask names, is not queried for its files.
    QCOMPARE(*queries, 2);

    QCOMPARE(snapshot.installedCasks.value(u"foo"_qs),
             installation(u"foo"_qs, u"1.2.3"_qs, receiptTime, receiptTime, {u"Foo.app"_qs}, false));
    QVERIFY(snapshot.installedCasks.value(u"gone"_qs).isZombie);
    QCOMPARE(snapshot.installedCasks.size(), 2);
    QCOMPARE(snapshot.applications.detectedApplications.size(), 4);
    // Four applications are detected but just two are listed here: Store.app is counted under the
    // App Store, and Suite.app is attributed to its package below.
    QCOMPARE(snapshot.applications.externalAppNames, (QSet<QString>{u"Foo.app"_qs, u"Editor.app"_qs}));
    QCOMPARE(snapshot.applications.macAppStoreAppNames, QSet<QString>{u"Store.app"_qs});
    QCOMPARE(snapshot.applications.macAppStoreBundleIdentifiers.value(u"Store.app"_qs),
             QSet<QString>{u"com.example.store"_qs});
    QCOMPARE(snapshot.applications.detectedApplicationsByBundleName.value(u"Suite.app"_qs).first().url,
             machine.applications + u"/Suite/Suite.app"_qs);
    QCOMPARE(snapshot.applications.externalApplicationOwners.keys(), QList{u"editor"_qs});
    QCOMPARE(snapshot.applications.externalPackageApplicationOwners.keys(), QList{u"suite"_qs});
    // The bundle name comes out of a path deep inside the package,
    // Applications/Suite/Suite.app/Contents/Info.plist.
    QCOMPARE(snapshot.externalPackageInstallations.value(u"suite"_qs).appBundleNames, QStringList{u"Suite.app"_qs});
    QCOMPARE(snapshot.externalBinaryPaths, (QHash<QString, QString>{{u"rg"_qs, machine.localBin + u"/rg"_qs}}));

    // A reference into snapshot that is read again after the rescan, so snapshot has to stay alive
    // and unchanged until then.
    const CaskInstallationIndex& index = snapshot.installationIndex;
    QCOMPARE(index.catalogTokens, registration.installationCatalog.tokens);
    QCOMPARE(index.macAppStoreApplications.value(u"store"_qs).url, machine.userApplications + u"/Store.app"_qs);
    // The tool is keyed by its cask here and by its file name in externalBinaryPaths: the
    // catalogue links the binary rg to the token ripgrep.
    QCOMPARE(index.externalCLIPaths, (QHash<QString, QString>{{u"ripgrep"_qs, machine.localBin + u"/rg"_qs}}));
    QCOMPARE(index.launchableHomebrewTokens, QSet<QString>{u"foo"_qs});
    QCOMPARE(index.verifiedZombieTokens, QSet<QString>{u"gone"_qs});

    using Basis = CaskInstallationDateBasis;
    QCOMPARE(snapshot.installationDatesByToken.value(u"foo"_qs),
             (CaskInstallationDates{receiptTime, receiptTime, Basis::homebrewMetadata}));
    QCOMPARE(snapshot.installationDatesByToken.value(u"editor"_qs),
             (CaskInstallationDates{january(10), january(11), Basis::applicationBundleAttributes}));
    // ripgrep has no entry although its tool was found. gone has one although it is a zombie,
    // since its version folder carries a date.
    QCOMPARE(QSet<QString>(snapshot.installationDatesByToken.keyBegin(), snapshot.installationDatesByToken.keyEnd()),
             (QSet<QString>{u"foo"_qs, u"gone"_qs, u"editor"_qs, u"store"_qs, u"suite"_qs}));
    QCOMPARE(snapshot.scannedAt, std::optional(now));

    // Meanwhile a cask is installed and an application placed: a rescan sees
    // the application but keeps the Caskroom, the tools and the scan time.
    machine.version(u"new"_qs, u"1.0"_qs);
    makeBundle(machine.applications + u"/New.app"_qs);
    // With the tool deleted from disk, finding it in the rescan shows that its path was carried
    // over from the earlier snapshot and not looked up again.
    QFile::remove(machine.localBin + u"/rg"_qs);
    const InstallationSnapshot rescanned = QCoro::waitFor(scanner.rescanApplications(request, snapshot));
    QCOMPARE(*queriedOnGuiThread, 0);
    QCOMPARE(rescanned.installedCasks, snapshot.installedCasks);
    QCOMPARE(rescanned.externalBinaryPaths, snapshot.externalBinaryPaths);
    QCOMPARE(rescanned.installationIndex.externalCLIPaths, index.externalCLIPaths);
    QCOMPARE(rescanned.scannedAt, snapshot.scannedAt);
    QVERIFY(rescanned.applications.detectedApplicationsByBundleName.contains(u"New.app"_qs));
    QCOMPARE(rescanned.externalPackageInstallations, snapshot.externalPackageInstallations);

    // A rescan of nothing scanned yet takes the current time.
    QCOMPARE(QCoro::waitFor(scanner.rescanApplications(request, InstallationSnapshot::empty())).scannedAt,
             std::optional(now));
}

void tst_HomebrewInstallationScanner::scanWithoutCaskroom()
{
    Machine machine;
    // A version folder is on disk even though the request names no Caskroom, so an empty result
    // shows that the scanner does not go looking for one by itself.
    machine.version(u"foo"_qs, u"1.0"_qs);
    makeBundle(machine.applications + u"/Foo.app"_qs);
    writeExecutable(machine.brewBin + u"/foo"_qs, "#!/bin/sh\n");
    const QList<Cask> catalogue{cask(u"foo"_qs, {u"Foo"_qs}, QList{appStanza({u"Foo.app"_qs}), binaryStanza({u"foo"_qs})})};
    const InstallationCatalogRegistration registration = InstallationCatalogRegistration::build(catalogue);
    // The path to pkgutil leads nowhere, and the scan must still finish. No clock is given either,
    // so the scan time is checked just for being there.
    HomebrewInstallationScanner scanner(PackageReceiptResolver(machine.root + u"/no-pkgutil"_qs),
                                        {machine.files, machine.toolFolders()});

    const InstallationSnapshot snapshot = QCoro::waitFor(scanner.scan(
        {machine.applicationFolders(), std::nullopt, registration.installationCatalog,
         registration.applicationSignatures, registration.packageSignatures}));
    QVERIFY(snapshot.installedCasks.isEmpty());
    QCOMPARE(snapshot.applications.detectedApplications.size(), 1);
    QCOMPARE(snapshot.installationIndex.externalCLIPaths.value(u"foo"_qs), machine.brewBin + u"/foo"_qs);
    QVERIFY(snapshot.scannedAt.has_value());
}

// The number is how many thread starts succeed before the first refusal, so the walk is tried with
// no extra thread and with some already running when the refusal comes.
void tst_HomebrewInstallationScanner::caskroomWalkWithThreadsRefused_data()
{
    QTest::addColumn<int>("threadsStarted");
    QTest::newRow("none starts") << 0;
    QTest::newRow("one starts, the next is refused") << 1;
    QTest::newRow("two start, the third is refused") << 2;
}

void tst_HomebrewInstallationScanner::caskroomWalkWithThreadsRefused()
{
    QFETCH(int, threadsStarted);
    Machine machine;
    // Enough token folders for the walk to want every thread it may use.
    QSet<QString> tokens;
    for (int i = 0; i < 100; ++i) {
        tokens.insert(u"cask-%1"_qs.arg(i));
        machine.version(u"cask-%1"_qs.arg(i), u"1.0"_qs);
    }
    // A limit on processes as the system enforces it: past it, no thread starts.
    int asked = 0;
    const ThreadStarting limited = [&](std::function<void()> work) {
        // The counter goes up even for a refused request. With threadsStarted at 1 the first
        // request sees 0 and starts, the second sees 1 and throws. The error is the one
        // std::thread raises when the system has no thread to give.
        if (asked++ >= threadsStarted)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return startSystemThread(std::move(work));
    };
    const HomebrewInstallationScanner scanner(PackageReceiptResolver(machine.root + u"/no-pkgutil"_qs),
                                              {machine.files, machine.toolFolders(), {}, limited});

    const InstallationSnapshot snapshot =
        scanner.scanInstallations({machine.applicationFolders(), machine.caskroom});
    // Proves that at least one start was refused. Without this the test could pass on a walk that
    // never met the limit.
    QVERIFY(asked > threadsStarted);
    QCOMPARE(QSet<QString>(snapshot.installedCasks.keyBegin(), snapshot.installedCasks.keyEnd()), tokens);
    // The static walk does not receive the limited starter, so equal results mean that a refusal
    // costs no token and changes no record.
    QCOMPARE(snapshot.installedCasks,
             HomebrewInstallationScanner::scanCaskroom(machine.caskroom, *machine.files, machine.applicationFolders()));
}

void tst_HomebrewInstallationScanner::caskroomWalkAtTheProcessLimit()
{
    Machine machine;
    QStringList tokens;
    for (int i = 0; i < 100; ++i) {
        tokens.append(u"cask-%1"_qs.arg(i));
        machine.version(tokens.last(), u"1.0"_qs);
    }
    // Sorted as text, which gives cask-0, cask-1, cask-10, cask-11 and so on. The helper's output
    // is compared as a list, so its order has to match this one.
    tokens.sort();
    QProcess helper;
    // The walk runs in a process of its own, so a limit that the helper sets on itself does not
    // bind the test program.
    helper.start(QStringLiteral(CASKROOM_WALK_HELPER), {machine.caskroom});
    // False if the helper could not start or is still running after 60 seconds, so a walk that
    // hangs fails here and does not block the run.
    QVERIFY(helper.waitForFinished(60000));
    // The exit status is checked first because the exit code means nothing after a crash. Code 3
    // is the helper's way to say that the limit had no effect, which skips the test and does not
    // fail it.
    if (helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 3)
        QSKIP("the limit on processes does not bind this user");
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(helper.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), tokens);
}

// Creates a QCoreApplication without a GUI. The full scan needs it for its event loop and for
// asking which thread is the main one.
QTEST_GUILESS_MAIN(tst_HomebrewInstallationScanner)
#include "tst_HomebrewInstallationScanner.moc"

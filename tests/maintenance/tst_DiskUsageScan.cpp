/*
 * Checks how disk usage is split into categories, which folders and brew commands belong to each,
 * and what a full scan reports. The first tests compare plain functions with expected values; the
 * later ones build a temporary tree, let a fake brew script answer the dry runs and start real
 * processes through SystemMaintenanceProbe. A scan hands its results to a receiver, which ScanLog
 * turns into lines of text, so one list comparison covers both the values and the order in which
 * they arrive. Files and scripts have to be in place before a scan starts, because it reads them
 * while it runs.
 */
#include "maintenance/DiskUsageScan.h"
#include "maintenance/SystemMaintenanceProbe.h"

#include "FakeBrew.h"
#include "FileTree.h"
#include "MaintenanceTrees.h"
#include "TaskWaiting.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;
using namespace std::chrono_literals;

using Categories = QList<DiskCategoryID>;
using DiskBytes = QHash<DiskCategoryID, qint64>;
using OptionalArguments = std::optional<QStringList>;
// The aliases are needed as well as the macro: written out, QHash<DiskCategoryID, qint64> has a
// comma, and the preprocessor would read it as two macro arguments.
Q_DECLARE_METATYPE(Categories)
Q_DECLARE_METATYPE(DiskBytes)
Q_DECLARE_METATYPE(OptionalArguments)
Q_DECLARE_METATYPE(MaintenanceCommandOutcome)

namespace {

// Every result a scan hands over, in order, as text.
struct ScanLog {
    // Lines such as "cache=0" in the order of arrival. A category that was not reported leaves no
    // line, which tells it apart from one reported as 0.
    QStringList entries;

    // The three callbacks capture this log by pointer, so it has to outlive the scan and must not
    // be copied or moved while the scan runs. The tests declare the log first and then wait for
    // the scan to end before reading it.
    DiskScanReceiver receiver()
    {
        return {[this](DiskCategoryID category, qint64 bytes) {
                    entries.append(rawValue(category) + u'=' + QString::number(bytes));
                },
                [this](const QStringList& names) { entries.append(QStringLiteral("formulae=") + names.join(u',')); },
                [this](const QList<CachedInstaller>& installers) {
                    QStringList names;
                    for (const CachedInstaller& installer : installers)
                        names.append(installer.name);
                    // An empty list still leaves "installers=", so a test can see that the
                    // callback ran with nothing to show.
                    entries.append(QStringLiteral("installers=") + names.join(u','));
                }};
    }
};

// A brew that answers the two dry runs with the files beside it, and hangs
// on a dry run whose ".hang" file exists.
QString writeDryRunBrew(FakeBrewBuilder& fake, const QByteArray& cleanup, const QByteArray& autoremove)
{
    // The script picks its answer by brew's first argument, so these names have to match the
    // subcommands: "brew cleanup --dry-run" prints cleanup.txt.
    fake.writeFile(QStringLiteral("cleanup.txt"), cleanup);
    fake.writeFile(QStringLiteral("autoremove.txt"), autoremove);
    // A call without --dry-run exits with 64 and prints nothing, so a scan that ran the real
    // command would fail its test. exec replaces the shell with sleep, so stopping that one
    // process ends the wait and leaves no child behind.
    return fake.writeBrew("[ \"$2\" = --dry-run ] || exit 64\n"
                          "[ -e \"$FAKE_BREW_DIR/$1.hang\" ] && exec sleep 1000\n"
                          "cat \"$FAKE_BREW_DIR/$1.txt\"\n");
}

// A Homebrew-like tree: prefix/bin/brew is the fake, with a Cellar beside it.
struct HomebrewTree {
    // Members are initialised in this order and each path is built from the one before it, so root
    // has to stay first. The paths alone create no folders: a test has to write files below prefix
    // or cellar. The directory is removed with the struct.
    QTemporaryDir root;
    QString prefix = root.filePath(QStringLiteral("prefix"));
    QString cellar = prefix + QStringLiteral("/Cellar");
};

// Sizes are read in units of 1024: 1.2MB is 1.2 * 1048576 = 1258291.2, which the tests expect as
// oldVersions=1258291.
const QByteArray cleanupOutput = "Would remove: /home/linuxbrew/.linuxbrew/Cellar/x264/r2795... (11 files, 1.2MB)\n"
                                 "==> This operation would free approximately 1.2MB of disk space.\n";
// The heading is not a formula; the three names under it are what a scan should list. No test here
// writes a Cellar folder for no-keg.
const QByteArray autoremoveOutput = "==> Would autoremove 3 unneeded formulae:\ngpatch\npkg-config\nno-keg\n";

} // namespace

// Qt Test pairs a slot with its _data slot by name and runs it once for each row, so both have to
// be renamed together. The column names in addColumn have to match the variable names in QFETCH.
class tst_DiskUsageScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rawValues();
    void bySize_data();
    void bySize();
    void commands_data();
    void commands();
    void folders();
    void applicationsAndCellar();
    void scanMeasuresEverythingAtOnce();
    void scanWithoutBrew();
    void brewCategories_data();
    void brewCategories();
    void cleanCommand_data();
    void cleanCommand();
};

void tst_DiskUsageScan::rawValues()
{
    QStringList raws;
    for (DiskCategoryID category : allDiskCategoryIDs) {
        raws.append(rawValue(category));
        // Takes each category to its text and back, so two categories sharing one text would fail
        // here.
        QCOMPARE(diskCategoryIDFromRaw(raws.last()), category);
    }
    // The texts are spelled out so that a changed spelling or a changed order of
    // allDiskCategoryIDs is noticed.
    QCOMPARE(raws, (QStringList{QStringLiteral("apps"), QStringLiteral("cache"), QStringLiteral("oldVersions"),
                                QStringLiteral("orphans"), QStringLiteral("imageCache")}));
    // The lookup is case-sensitive: "Apps" gives no category instead of apps.
    QCOMPARE(diskCategoryIDFromRaw(u"Apps"), std::nullopt);
}

void tst_DiskUsageScan::bySize_data()
{
    QTest::addColumn<DiskBytes>("bytes");
    QTest::addColumn<Categories>("order");

    using enum DiskCategoryID;
    QTest::newRow("nothing measured") << DiskBytes()
                                      << Categories{apps, cache, oldVersions, orphans, imageCache};
    // apps and cache tie, and apps comes first although the hash is filled with cache first.
    // 5000000000 does not fit in 32 bits, so the sizes need 64-bit values. The two unmeasured
    // categories follow imageCache in their declared order.
    QTest::newRow("ties keep the declared order")
        << DiskBytes{{cache, 5000000000}, {apps, 5000000000}, {imageCache, 10000000}}
        << Categories{apps, cache, imageCache, oldVersions, orphans};
    // The sizes 3, 2 and 0 give orphans, oldVersions, apps; the unmeasured cache and imageCache
    // come after them.
    QTest::newRow("largest first") << DiskBytes{{orphans, 3}, {oldVersions, 2}, {apps, 0}}
                                   << Categories{orphans, oldVersions, apps, cache, imageCache};
}

void tst_DiskUsageScan::bySize()
{
    QFETCH(DiskBytes, bytes);
    QFETCH(Categories, order);
    QCOMPARE(categoriesBySize(bytes), order);
}

void tst_DiskUsageScan::commands_data()
{
    QTest::addColumn<DiskCategoryID>("category");
    QTest::addColumn<OptionalArguments>("clean");
    QTest::addColumn<OptionalArguments>("dryRun");

    // The dry run is the clean command with --dry-run as its second argument, which is where the
    // fake brew looks for it.
    QTest::newRow("old versions") << DiskCategoryID::oldVersions << OptionalArguments(QStringList{QStringLiteral("cleanup")})
                                  << OptionalArguments(QStringList{QStringLiteral("cleanup"), QStringLiteral("--dry-run")});
    QTest::newRow("orphans") << DiskCategoryID::orphans << OptionalArguments(QStringList{QStringLiteral("autoremove")})
                             << OptionalArguments(QStringList{QStringLiteral("autoremove"), QStringLiteral("--dry-run")});
    // No brew command cleans these three. The expected value is an unset optional, since an empty
    // list would mean running brew without arguments.
    for (DiskCategoryID category : {DiskCategoryID::apps, DiskCategoryID::cache, DiskCategoryID::imageCache})
        QTest::newRow(qPrintable(rawValue(category))) << category << OptionalArguments() << OptionalArguments();
}

void tst_DiskUsageScan::commands()
{
    QFETCH(DiskCategoryID, category);
    QFETCH(OptionalArguments, clean);
    QFETCH(OptionalArguments, dryRun);
    QCOMPARE(cleanCommandArguments(category), clean);
    QCOMPARE(dryRunArguments(category), dryRun);
}

void tst_DiskUsageScan::folders()
{
    // The values go in by position: the two cache folders, the application directories, the
    // Caskroom and the Cellar. Swapping two of them would still compile.
    DiskFolderInputs inputs{{QStringLiteral("/home/ada/.cache/Homebrew"), QStringLiteral("/home/ada/.cache/Tarnova/icons")},
                            {QStringLiteral("/Applications"), QStringLiteral("/home/ada/Applications")},
                            QStringLiteral("/home/linuxbrew/.linuxbrew/Caskroom"),
                            QStringLiteral("/home/linuxbrew/.linuxbrew/Cellar")};
    QCOMPARE(diskCategoryFolders(DiskCategoryID::apps, inputs),
             (QStringList{QStringLiteral("/Applications"), QStringLiteral("/home/ada/Applications"),
                          QStringLiteral("/home/linuxbrew/.linuxbrew/Caskroom")}));
    QCOMPARE(diskCategoryFolders(DiskCategoryID::cache, inputs), QStringList{inputs.folders.homebrewCache});
    // Old versions are looked for in both the Caskroom and the Cellar, orphans in the Cellar
    // alone.
    QCOMPARE(diskCategoryFolders(DiskCategoryID::oldVersions, inputs), (QStringList{*inputs.caskroom, *inputs.cellar}));
    QCOMPARE(diskCategoryFolders(DiskCategoryID::orphans, inputs), QStringList{*inputs.cellar});
    QCOMPARE(diskCategoryFolders(DiskCategoryID::imageCache, inputs), QStringList{inputs.folders.iconCache});

    // An unset folder has to drop out of the lists instead of turning into an empty path. apps
    // keeps its application directories, while the two categories that live under Homebrew's
    // prefix are left with no folder.
    inputs.caskroom.reset();
    inputs.cellar.reset();
    QCOMPARE(diskCategoryFolders(DiskCategoryID::apps, inputs), inputs.applicationDirectories);
    QCOMPARE(diskCategoryFolders(DiskCategoryID::orphans, inputs), QStringList());
    QCOMPARE(diskCategoryFolders(DiskCategoryID::oldVersions, inputs), QStringList());
}

void tst_DiskUsageScan::applicationsAndCellar()
{
    HomebrewTree tree;
    FakeBrewBuilder fake;
    const QString brew = tree.prefix + QStringLiteral("/bin/brew");
    writeFile(brew, "#!/bin/sh\n");
    QFile::setPermissions(brew, QFile::ReadOwner | QFile::ExeOwner);
    const QString system = tree.root.filePath(QStringLiteral("Applications"));
    const QString user = tree.root.filePath(QStringLiteral("home/Applications"));
    writeFile(system + QStringLiteral("/Both.app/Contents/Info.plist"));
    writeFile(user + QStringLiteral("/Both.app/Contents/Info.plist"));
    writeFile(user + QStringLiteral("/Mine.app/Contents/Info.plist"));
    // Seen from home/Applications, ../../Secret.app leads to this bundle. It exists on disk, so
    // its absence from the result cannot be put down to a missing file.
    writeFile(tree.root.filePath(QStringLiteral("Secret.app/Contents/Info.plist")));

    InstallationSnapshot snapshot;
    snapshot.installedCasks.insert(QStringLiteral("both"), LocalCaskInstallation{});
    snapshot.installedCasks[QStringLiteral("both")].appBundleNames = {QStringLiteral("Both.app")};
    // operator[] creates the entry for "mine". Of its three names just Mine.app gives a path:
    // Gone.app is not on disk, and the third name climbs out of the application directory.
    snapshot.installedCasks[QStringLiteral("mine")].appBundleNames
        = {QStringLiteral("Mine.app"), QStringLiteral("Gone.app"), QStringLiteral("../../Secret.app")};
    // Both.app lies in both directories but is expected once, from system, which is passed first.
    QStringList urls = installedApplicationURLs(snapshot, {system, user}, FileManager::defaultManager());
    // The order of the casks is not under test. After sorting, "Applications" precedes "home"
    // because capitals sort before small letters.
    urls.sort();
    QCOMPARE(urls, (QStringList{system + QStringLiteral("/Both.app"), user + QStringLiteral("/Mine.app")}));

    const SystemHomebrewLocationResolver resolver;
    // The path goes from prefix/bin/brew to prefix/Cellar. That folder is not created here, so the
    // answer does not depend on its being there.
    QCOMPARE(cellarPath(brew, resolver, FileManager::defaultManager()), tree.cellar);
    QCOMPARE(cellarPath(std::nullopt, resolver, FileManager::defaultManager()), std::nullopt);
    // A brew.sh that is not laid out as prefix/bin/brew gives no Cellar.
    QCOMPARE(cellarPath(fake.writeScript(QStringLiteral("brew.sh"), ""), resolver, FileManager::defaultManager()),
             std::nullopt);
}

void tst_DiskUsageScan::scanMeasuresEverythingAtOnce()
{
    HomebrewTree tree;
    FakeBrewBuilder fake;
    const QString brew = writeDryRunBrew(fake, cleanupOutput, autoremoveOutput);
    const MaintenanceFolders folders{tree.root.filePath(QStringLiteral("cache/Homebrew")),
                                     tree.root.filePath(QStringLiteral("cache/Tarnova/icons"))};
    writeFile(homebrewDownload(folders.homebrewCache, QStringLiteral("firefox.dmg")), pages(3));
    // The link carries the installer's readable name. The expected cache size counts the download
    // once and nothing for the link, while the installer is listed under the link's name.
    link(homebrewDownload(folders.homebrewCache, QStringLiteral("firefox.dmg")),
         folders.homebrewCache + QStringLiteral("/firefox--120.0.dmg"));
    writeFile(folders.iconCache + QStringLiteral("/firefox.png"), pages(1));
    const QStringList applications{tree.root.filePath(QStringLiteral("Applications/Firefox.app")),
                                   tree.root.filePath(QStringLiteral("Applications/Keka.app"))};
    writeFile(applications.at(0) + QStringLiteral("/Contents/MacOS/firefox"), pages(5));
    writeFile(applications.at(1) + QStringLiteral("/Contents/MacOS/keka"), pages(2));
    writeFile(tree.cellar + QStringLiteral("/gpatch/2.7.6/bin/gpatch"), pages(2));
    writeFile(tree.cellar + QStringLiteral("/pkg-config/0.29.2/bin/pkg-config"), pages(1));

    // Adds up what allocated() gives for the files just written, so the expected sizes are worked
    // out at run time and not fixed in the test.
    const auto measured = [](const QStringList& paths) {
        qint64 total = 0;
        for (const QString& path : paths)
            total += allocated(path);
        return total;
    };
    // The cache, its installer, the icons, two applications and two dry runs.
    StartGate gate(7);
    ScanLog log;
    waitForTask(scanDiskUsage(std::make_shared<GatedProbe>(std::make_shared<SystemMaintenanceProbe>(), gate),
                              {folders, applications, brew, tree.cellar}, log.receiver()));
    QVERIFY(!gate.gaveUp());
    // The kegs cannot be among the first seven, because their names are known only after the
    // autoremove dry run. no-keg is started too although it has no folder, which makes 7 + 3 = 10.
    QCOMPARE(gate.started(), 7 + 3); // and then the kegs of the three orphans

    const qint64 kegs = measured({tree.cellar + QStringLiteral("/gpatch/2.7.6/bin/gpatch"),
                                  tree.cellar + QStringLiteral("/pkg-config/0.29.2/bin/pkg-config")});
    const qint64 apps = measured({applications.at(0) + QStringLiteral("/Contents/MacOS/firefox"),
                                  applications.at(1) + QStringLiteral("/Contents/MacOS/keka")});
    // The work overlaps, yet the results have to arrive in this fixed order, with the formula
    // names before the size of orphans. no-keg adds nothing to that size.
    QCOMPARE(log.entries,
             (QStringList{QStringLiteral("oldVersions=1258291"), QStringLiteral("formulae=gpatch,pkg-config,no-keg"),
                          QStringLiteral("orphans=%1").arg(kegs),
                          QStringLiteral("cache=%1").arg(
                              measured({homebrewDownload(folders.homebrewCache, QStringLiteral("firefox.dmg"))})),
                          QStringLiteral("installers=firefox--120.0.dmg"),
                          QStringLiteral("imageCache=%1").arg(measured({folders.iconCache + QStringLiteral("/firefox.png")})),
                          QStringLiteral("apps=%1").arg(apps)}));
}

void tst_DiskUsageScan::scanWithoutBrew()
{
    // Neither folder is created, so a missing folder has to count as 0. Without brew there is no
    // "formulae=" line, but oldVersions and orphans are still reported as 0.
    QTemporaryDir root;
    const MaintenanceFolders folders{root.filePath(QStringLiteral("no-cache")), root.filePath(QStringLiteral("no-icons"))};
    ScanLog log;
    waitForTask(scanDiskUsage(std::make_shared<SystemMaintenanceProbe>(), {folders, {}, std::nullopt, std::nullopt},
                              log.receiver()));
    QCOMPARE(log.entries, (QStringList{QStringLiteral("oldVersions=0"), QStringLiteral("orphans=0"),
                                       QStringLiteral("cache=0"), QStringLiteral("installers="),
                                       QStringLiteral("imageCache=0"), QStringLiteral("apps=0")}));
}

void tst_DiskUsageScan::brewCategories_data()
{
    QTest::addColumn<QByteArray>("autoremove");
    QTest::addColumn<bool>("withCellar");
    // The subcommand whose dry run hangs, or empty when both answer.
    QTest::addColumn<QString>("hanging");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("listed formulae without kegs count 1")
        << QByteArray("==> Would autoremove 1 unneeded formula:\nno-keg\n") << true << QString()
        << QStringList{QStringLiteral("oldVersions=1258291"), QStringLiteral("formulae=no-keg"),
                       QStringLiteral("orphans=1")};
    // Three formulae give 1 just as one does above, so the 1 is not a count of names. It keeps a
    // list with entries apart from the empty list, which gives orphans=0.
    QTest::newRow("no prefix to find the Cellar in") << autoremoveOutput << false << QString()
                                                     << QStringList{QStringLiteral("oldVersions=1258291"),
                                                                    QStringLiteral("formulae=gpatch,pkg-config,no-keg"),
                                                                    QStringLiteral("orphans=1")};
    QTest::newRow("nothing to autoremove") << QByteArray() << true << QString()
                                           << QStringList{QStringLiteral("oldVersions=1258291"),
                                                          QStringLiteral("formulae="), QStringLiteral("orphans=0")};
    // A stopped dry run's list may be cut short: its category stays as it was.
    QTest::newRow("cleanup stopped at the time limit")
        << QByteArray() << true << "cleanup" << QStringList{QStringLiteral("formulae="), QStringLiteral("orphans=0")};
    // From root/prefix/Cellar this name leads to root/outside, where the test puts a large file.
    // The name is still listed, but orphans has to stay at 1 and not take in that file's size.
    QTest::newRow("a formula name that climbs out of the Cellar")
        << QByteArray("==> Would autoremove 1 unneeded formula:\n../../outside\n") << true << QString()
        << QStringList{QStringLiteral("oldVersions=1258291"), QStringLiteral("formulae=../../outside"),
                       QStringLiteral("orphans=1")};
}

void tst_DiskUsageScan::brewCategories()
{
    QFETCH(QByteArray, autoremove);
    QFETCH(bool, withCellar);
    QFETCH(QString, hanging);
    QFETCH(QStringList, entries);

    HomebrewTree tree;
    FakeBrewBuilder fake;
    const QString brew = writeDryRunBrew(fake, cleanupOutput, autoremove);
    writeFile(tree.root.filePath(QStringLiteral("outside/big.bin")), pages(16));
    if (!hanging.isEmpty())
        fake.writeFile(hanging + QStringLiteral(".hang"), {});
    // The first limit bounds a brew run. A hanging script has to reach it, so one second keeps the
    // test short; otherwise a minute leaves room for a slow machine.
    const auto probe = std::make_shared<SystemMaintenanceProbe>(
        MaintenanceRunLimits{hanging.isEmpty() ? 1min : 1s, {QStringLiteral("/usr/bin/pgrep"), 100ms}, 10s});

    ScanLog log;
    waitForTask(scanDiskUsage(probe,
                              {{tree.root.filePath(QStringLiteral("c")), tree.root.filePath(QStringLiteral("i"))},
                               {},
                               brew,
                               withCellar ? std::optional(tree.cellar) : std::nullopt},
                              log.receiver()));
    // The rows hold just the lines that come from brew, which arrive first. The other four are
    // cache, installers, imageCache and apps, so a stray extra line for a stopped dry run would be
    // caught by the size.
    QCOMPARE(log.entries.mid(0, entries.size()), entries);
    QCOMPARE(log.entries.size(), entries.size() + 4);
}

void tst_DiskUsageScan::cleanCommand_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("withBrew");
    QTest::addColumn<MaintenanceCommandOutcome>("outcome");

    QTest::newRow("exit 0") << QByteArray("exit 0\n") << true << MaintenanceCommandOutcome::succeeded;
    QTest::newRow("exit 1") << QByteArray("exit 1\n") << true << MaintenanceCommandOutcome::failed;
    QTest::newRow("hangs") << QByteArray("exec sleep 1000\n") << true << MaintenanceCommandOutcome::timedOut;
    QTest::newRow("no brew") << QByteArray() << false << MaintenanceCommandOutcome::failed;
}

void tst_DiskUsageScan::cleanCommand()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, withBrew);
    QFETCH(MaintenanceCommandOutcome, outcome);

    FakeBrewBuilder fake;
    // The arguments are written before the row's own script runs, so they are on disk even when
    // that script hangs until it is stopped.
    const QString brew = fake.writeBrew("echo \"$*\" > \"$FAKE_BREW_DIR/arguments\"\n" + script);
    const auto probe = std::make_shared<SystemMaintenanceProbe>(
        MaintenanceRunLimits{outcome == MaintenanceCommandOutcome::timedOut ? 1s : 1min,
                             {QStringLiteral("/usr/bin/pgrep"), 100ms}, 10s});
    QCOMPARE(waitForTask(runCleanCommand(probe, withBrew ? std::optional(brew) : std::nullopt,
                                         *cleanCommandArguments(DiskCategoryID::orphans))),
             outcome);
    // The real command runs without --dry-run. With no brew the script is not started, so there is
    // no file and the text read is empty.
    QCOMPARE(readFile(fake.filePath(QStringLiteral("arguments"))), withBrew ? QByteArray("autoremove\n") : QByteArray());
}

// Runs the tests under QCoreApplication, so no display is needed. The moc file has to be included
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_DiskUsageScan)
#include "tst_DiskUsageScan.moc"

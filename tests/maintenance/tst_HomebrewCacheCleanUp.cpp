// The download cache's clean-up over real folder trees: what it measures,
// what it removes and what it leaves, byte for byte.

#include "maintenance/HomebrewCacheCleanUp.h"
#include "maintenance/MaintenanceFileOperations.h"
#include "maintenance/SystemMaintenanceProbe.h"

#include "FileTree.h"
#include "MaintenanceTrees.h"
#include "OrdinaryUser.h"
#include "TaskWaiting.h"

#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;

// Lets a test table carry the outcome as a column, which onlyHomebrewsGoes() reads back with
// QFETCH.
Q_DECLARE_METATYPE(FolderRemoval)

namespace {

// A SHA-256 in hexadecimal, as Homebrew starts the names of its downloads.
const QString sha = QString(62, u'0') + QStringLiteral("9f");

// Every file and link below the folder: its content, or where it points.
QMap<QString, QByteArray> contentsBelow(const QString& folder)
{
    // Keyed by the path relative to the folder and kept in key order, so two readings compare
    // equal however the file system lists its entries. Folders are not recorded, so an empty
    // folder that vanishes does not show in a comparison.
    QMap<QString, QByteArray> found;
    // Hidden brings in names such as ".cleaned", and System brings in links whose target is
    // missing, which Qt otherwise leaves out. Links to folders are not entered, as FollowSymlinks
    // is not given.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(folder).relativeFilePath(path);
        // The link test has to come first: isFile() looks through a link, so a link to a file
        // would otherwise be recorded with its target's content and a replaced link would go
        // unnoticed.
        if (info.isSymLink())
            found.insert(name, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isFile())
            found.insert(name, readFile(path));
    }
    return found;
}

// A tree written from lines: "path" a file (a page and its own path),
// "path -> target" a link, "path/" an empty folder. A line that starts with
// "- " is one the clean-up removes. "<sha>" stands for a SHA-256.
struct CacheTree {
    // Takes the lines in order: the marker is cut off first, then the line is split at its arrow,
    // and what is left decides between link, folder and file. "- a--1 -> downloads/x" becomes a
    // link "a--1" that points to "downloads/x"; it joins the going paths and adds no bytes.
    explicit CacheTree(const QStringList& lines)
    {
        // A copy of each line, because the placeholder and the marker are edited out of it.
        for (QString line : lines) {
            line.replace(QLatin1String("<sha>"), sha);
            const bool goes = line.startsWith(QLatin1String("- "));
            if (goes)
                line.remove(0, 2);
            // Minus one when the line has no arrow. The arrow with its blanks is four characters
            // long, so a link's target starts at arrow + 4.
            const qsizetype arrow = line.indexOf(QLatin1String(" -> "));
            const QString path = arrow < 0 ? line : line.left(arrow);
            if (arrow >= 0)
                link(line.mid(arrow + 4), cache + u'/' + path);
            else if (path.endsWith(u'/'))
                QDir().mkpath(cache + u'/' + path);
            else
                writeFile(cache + u'/' + path, pages(1) + path.toUtf8());
            // Measured after the file is written, since the size is read from the disk. Links and
            // empty folders add nothing to either sum, though a link that stays still counts as an
            // item in the tables below.
            if (arrow < 0 && !path.endsWith(u'/')) {
                (goes ? goingBytes : stayingBytes) += allocated(cache + u'/' + path);
            }
            if (goes)
                going.append(path);
        }
    }

    // Reads the disk anew on each call, so a test that wants the state before a clean-up has to
    // keep the result.
    QMap<QString, QByteArray> entries() const { return contentsBelow(cache); }

    // What stays once the clean-up is done.
    QMap<QString, QByteArray> stayingEntries() const
    {
        // Starts from what is on the disk now, so it must be called before the clean-up. Called
        // afterwards, it would take a wrongly removed file for one that was never there.
        QMap<QString, QByteArray> staying = entries();
        for (const QString& path : going)
            staying.remove(path);
        return staying;
    }

    // Declared before the paths because their initialisers ask it for file names. The temporary
    // folder goes when the tree does. The constructor creates nothing at the home path.
    QTemporaryDir root;
    QString cache = root.filePath(QStringLiteral("cache"));
    QString home = root.filePath(QStringLiteral("home"));
    QStringList going;
    qint64 goingBytes = 0;
    qint64 stayingBytes = 0;
};

// Tells the chosen entries apart as mounted inside the cache: by a device of
// their own, as a network share or a disk would be, or on the same device as
// mount roots, as a folder bound from the same file system would be.
class MountedFolders final : public FileSystemIdentifying {
public:
    // Identities are read here, once, so the tree must already be on the disk; a path that cannot
    // be read is passed over and will not count as mounted.
    MountedFolders(const QStringList& folders, bool sameDevice) : sameDevice_(sameDevice)
    {
        for (const QString& folder : folders) {
            struct stat status {};
            if (::lstat(QFile::encodeName(folder).constData(), &status) == 0)
                mounted_.append({status.st_dev, status.st_ino});
        }
    }

    // Adds one to the device of a mounted entry, so it differs from its parent: with device 40,
    // the entry reports 41. What lies inside it still reports 40, so a walk has to stop at the
    // entry itself; further down nothing would tell it.
    quint64 fileSystemOf(const struct stat& status) const override
    {
        return static_cast<quint64>(status.st_dev) + (!sameDevice_ && mounted(status) ? 1 : 0);
    }

    // Answers from the entry's identity alone; the descriptor and the name are not used. With a
    // separate device the answer is no, so each table row exercises one way of telling a mount.
    bool isMountRoot(int, const char*, const struct stat& status) const override
    {
        return sameDevice_ && mounted(status);
    }

private:
    // Device and inode together name an entry, as inode numbers repeat between file systems.
    bool mounted(const struct stat& status) const { return mounted_.contains(std::pair(status.st_dev, status.st_ino)); }

    QList<std::pair<dev_t, ino_t>> mounted_;
    bool sameDevice_;
};

// Passed by neverReachesThroughABindMount() and recognised in main(), which then measures and
// cleans instead of running the tests.
const char* const bindMountMode = "--clean-up-past-a-bind-mount";

// Writes the five kinds of leftovers in a fixed order, items before bytes. A single mount of no
// measured size gives "in part 0 0 0 0 0 0 0 0 1 0".
QByteArray leftoversReport(const CacheLeftovers& left)
{
    QByteArray report = left.wholeFolder ? "whole" : "in part";
    for (const CacheLeftover& leftover :
         {left.notHomebrews, left.otherFileSystem, left.notPermitted, left.notRemoved, left.mounted})
        report += ' ' + QByteArray::number(leftover.items) + ' ' + QByteArray::number(leftover.bytes);
    return report;
}

// What the disk card hears of a cache: its measurement, the folder's size
// and the clean-up's outcome, one a line.
QByteArray cleanUpReport(const HomebrewCacheUsage& usage, qint64 size, const CacheRemoval& removal)
{
    // Plain text, so that a result from another process can be compared with one built in the
    // test. Both sides go through this function, so a change of format reaches both.
    return QByteArray::number(usage.removableBytes) + ' ' + leftoversReport(usage.kept) + '\n'
        + QByteArray::number(size) + '\n' + QByteArray::number(int(removal.outcome)) + ' '
        + leftoversReport(removal.left) + '\n';
}

// Run in a mount namespace where a folder of the user's is bound into the
// cache: measures and cleans the cache as the disk card does, and prints
// what it hears. Arguments: the cache and the home folder.
int cleanUpPastABindMount(char** argv)
{
    const QString cache = QString::fromLocal8Bit(argv[2]);
    const QString home = QString::fromLocal8Bit(argv[3]);
    // Measuring comes before emptying, as both the usage and the folder's size are about the cache
    // while it is still full.
    const HomebrewCacheUsage usage = measureHomebrewCache(cache, home);
    const qint64 size = measureDirectorySize(cache);
    const CacheRemoval removal = emptyHomebrewCache(cache, home);
    // The parent compares the whole of standard output with its expected report, so nothing else
    // may be printed there in this mode.
    std::fputs(cleanUpReport(usage, size, removal).constData(), stdout);
    return 0;
}

} // namespace

// Each slot builds a tree in a temporary folder of its own, so none depends on what another left
// behind.
class tst_HomebrewCacheCleanUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyHomebrewsGoes_data();
    void onlyHomebrewsGoes();
    void staysOnItsFileSystem_data();
    void staysOnItsFileSystem();
    void neverReachesThroughABindMount_data();
    void neverReachesThroughABindMount();
    void whatCouldNotBeRemovedIsTold();
    void readOnlyBuildCacheGoes();
};

// In a refused row no line is marked as going, so the whole tree must survive. An unknown folder
// counts as one item however much it holds, which is why the kept items can be fewer than the
// unmarked lines.
void tst_HomebrewCacheCleanUp::onlyHomebrewsGoes_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<FolderRemoval>("outcome");
    // What stays that is not Homebrew's, as the clean-up counts it.
    QTest::addColumn<qint64>("keptItems");

    // Five files but four items: "index.html", the folder "assets", "api/users.php" and the folder
    // "api/v1". "api" is looked into because Homebrew has a folder of that name.
    QTest::newRow("a web project with an api folder")
        << QStringList{"index.html", "assets/app.js", "assets/logo.svg", "api/users.php", "api/v1/orders.json"}
        << FolderRemoval::refused << qint64(4);
    QTest::newRow("a Documents folder with a downloads folder")
        << QStringList{"letter.txt", "downloads/report.pdf", "downloads/holiday/photo.jpg"}
        << FolderRemoval::refused << qint64(3);
    // The file and the link make two items. The empty "Cask" folder is not counted, and the link
    // adds no bytes.
    QTest::newRow("the user's own links and files named with two dashes")
        << QStringList{"notes--draft.txt", "my--link -> notes--draft.txt", "Cask/"} << FolderRemoval::refused
        << qint64(2);
    // The downloads named by a SHA-256 mark the folder as Homebrew's cache, so weaker names such
    // as ".cleaned" go too. "my--link" has two dashes like Homebrew's links but points at
    // "photo.jpg", outside "downloads", and stays.
    QTest::newRow("the Downloads folder used on purpose as the cache")
        << QStringList{"photo.jpg",
                       "setup.exe",
                       "notes--draft.txt",
                       "my--link -> photo.jpg",
                       "- downloads/<sha>--vlc-3.0.dmg",
                       "- downloads/<sha>--big.zip.incomplete",
                       "- vlc--3.0.dmg -> downloads/<sha>--vlc-3.0.dmg",
                       "- node--20.1.0 -> downloads/<sha>--node-20.1.0.tar.gz",
                       "- Cask/vlc--3.0.dmg -> ../downloads/<sha>--vlc-3.0.dmg",
                       "- portable-ruby-3.3.7.x86_64_linux.bottle.tar.gz",
                       "- .cleaned",
                       "- bootsnap/0a1b/compile-cache",
                       "- api/cask.jws.json",
                       "- api/formula_names.txt",
                       "- api/internal/formula.x86_64_linux.jws.json"}
        << FolderRemoval::removed << qint64(4);
    // The link to "gone.dmg" has no target in the tree; it has to go all the same.
    QTest::newRow("Homebrew's own cache: emptied")
        << QStringList{"- downloads/<sha>--firefox-131.0.tar.bz2",
                       "- firefox--131.0.tar.bz2 -> downloads/<sha>--firefox-131.0.tar.bz2",
                       "- <sha>--wget-1.21.tar.gz",
                       "- <sha>--gone.dmg -> downloads/<sha>--gone.dmg",
                       "- Cask/keka--1.4.dmg",
                       "- go_cache/ab/cdef-d",
                       "- pip_cache/wheels/six.whl",
                       "- api/cask_tap_migrations.jws.json",
                       "- api/cask.json.incomplete"}
        << FolderRemoval::removed << qint64(0);
    // "downloads/sub" stays with the SHA-256 name inside it: such a name counts directly in
    // "downloads", not a level further down. The five items are "notes.txt", "sub", "readme.txt",
    // "users.php" and "secrets.txt".
    QTest::newRow("Homebrew's folders holding what Homebrew never writes there")
        << QStringList{"- downloads/<sha>--a.dmg",
                       "downloads/notes.txt",
                       "downloads/sub/<sha>--b.dmg",
                       "- Cask/x--1.0.dmg",
                       "Cask/readme.txt",
                       "- api/formula.jws.json",
                       "api/users.php",
                       "api/internal/secrets.txt"}
        << FolderRemoval::removed << qint64(5);
    // "api/formula.json" is a name Homebrew uses, but any web project may have one, so it does not
    // make the folder a cache.
    QTest::newRow("HOMEBREW_CACHE set by mistake to a web project")
        << QStringList{"index.html", "assets/app.js", "api/formula.json", "api/cask-types.txt"}
        << FolderRemoval::refused << qint64(4);
    // Anyone may leave a ".cleaned" or an unfinished download of their own.
    QTest::newRow("a web project with a .cleaned file and an unfinished download")
        << QStringList{"index.html", ".cleaned", "video.mp4.incomplete", "api/formula.json", "api/cask.json"}
        << FolderRemoval::refused << qint64(5);
    // The signed document in "api/internal" goes, but it does not vouch for "formula.json" and
    // "cask.json", which stay as the two kept items.
    QTest::newRow("old API lists beside none of Homebrew's signed documents")
        << QStringList{"- downloads/<sha>--a.dmg", "- .cleaned", "- api/formula_names.txt", "api/formula.json",
                       "api/cask.json", "- api/internal/cask.x86_64_linux.jws.json"}
        << FolderRemoval::removed << qint64(2);
    // The same two lists as in the row above, now with a signed document directly in "api": one is
    // enough for both to go.
    QTest::newRow("old API lists beside Homebrew's signed documents")
        << QStringList{"- downloads/<sha>--a.dmg", "- api/formula.json", "- api/cask.json", "- api/formula.jws.json"}
        << FolderRemoval::removed << qint64(0);
    // A fresh machine after "brew update": nothing yet but what "api" may hold.
    QTest::newRow("only API documents")
        << QStringList{"api/formula.jws.json", "api/cask.jws.json", "api/formula_names.txt",
                       "api/internal/cask.arm64_sequoia.jws.json"}
        << FolderRemoval::refused << qint64(4);
    // The eight that stay each miss the pattern by a little: another suffix, an unknown stem, no
    // platform part in "internal", an empty one, one with a capital and a blank, or a second
    // "internal" below the first.
    QTest::newRow("names like the API documents' in Homebrew's own cache")
        << QStringList{"- downloads/<sha>--a.dmg",
                       "- api/formula_aliases.txt",
                       "- api/formula_tap_migrations.jws.json",
                       "- api/internal/packages.x86_64_linux.jws.json",
                       "- api/internal/formula.arm64_sequoia.jws.json.incomplete",
                       "api/cask-types.txt",
                       "api/formula_backup.json",
                       "api/formula.jws.json.bak",
                       "api/schema.jws.json",
                       "api/internal/formula.jws.json",
                       "api/internal/cask..jws.json",
                       "api/internal/formula.Arm64 Sequoia.jws.json",
                       "api/internal/internal/formula.x86_64_linux.jws.json"}
        << FolderRemoval::removed << qint64(8);
    // Names anyone may give a file in folders of their own called "downloads"
    // and "Cask": never Homebrew's alone.
    QTest::newRow("only an unfinished download in downloads")
        << QStringList{"downloads/x.incomplete"} << FolderRemoval::refused << qint64(1);
    QTest::newRow("only a file with two dashes in Cask")
        << QStringList{"Cask/a--b"} << FolderRemoval::refused << qint64(1);
    QTest::newRow("a user's downloads and Cask folders with names like Homebrew's")
        << QStringList{"letter.txt",
                       "downloads/video.mp4.incomplete",
                       "downloads/report.pdf",
                       "report -> downloads/report.pdf",
                       "Cask/a--b",
                       "Cask/setup.exe.incomplete",
                       "Cask/letter -> ../letter.txt",
                       ".cleaned"}
        << FolderRemoval::refused << qint64(8);
    // One download with a SHA-256 name turns the verdict for the same names as above. The link
    // "report" goes because it points into "downloads", while its target and "letter.txt" stay,
    // which makes two items.
    QTest::newRow("the same beside Homebrew's downloads")
        << QStringList{"letter.txt",
                       "- downloads/<sha>--a.dmg",
                       "- downloads/video.mp4.incomplete",
                       "downloads/report.pdf",
                       "- report -> downloads/report.pdf",
                       "- Cask/a--b",
                       "- Cask/setup.exe.incomplete",
                       "- Cask/letter -> ../letter.txt",
                       "- .cleaned"}
        << FolderRemoval::removed << qint64(2);
    // No SHA-256 name here: the "bootsnap" folder alone is enough to vouch for the weaker names.
    QTest::newRow("the same beside Homebrew's bootsnap folder")
        << QStringList{"- bootsnap/0a1b/compile-cache", "- downloads/x.incomplete", "- Cask/a--b"}
        << FolderRemoval::removed << qint64(0);
    // The link's target was never written. Its SHA-256 name, read from the link, still shows the
    // folder to be Homebrew's.
    QTest::newRow("a link to one of Homebrew's downloads, gone since")
        << QStringList{"- firefox--131.0.tar.bz2 -> downloads/<sha>--firefox-131.0.tar.bz2",
                       "- downloads/x.incomplete", "- Cask/firefox--131.0.dmg"}
        << FolderRemoval::removed << qint64(0);
    // Nothing in the folder speaks against the clean-up, so the outcome is removed rather than
    // refused.
    QTest::newRow("an empty folder") << QStringList{} << FolderRemoval::removed << qint64(0);
}

// Measures first, then cleans, and checks that both agree on what stays, so that the card never
// promises something the clean-up does not do.
void tst_HomebrewCacheCleanUp::onlyHomebrewsGoes()
{
    QFETCH(QStringList, tree);
    QFETCH(FolderRemoval, outcome);
    QFETCH(qint64, keptItems);

    CacheTree files(tree);
    // The row of the empty folder has no lines, so nothing has created the cache yet.
    QDir().mkpath(files.cache);
    const QMap<QString, QByteArray> before = files.entries();

    const HomebrewCacheUsage usage = measureHomebrewCache(files.cache, files.home);
    // In refused rows goingBytes is 0, so a folder that will be refused must already be measured
    // as freeing nothing.
    QCOMPARE(usage, (HomebrewCacheUsage{files.goingBytes, {false, {keptItems, files.stayingBytes}, {}, {}, {}}}));

    const CacheRemoval removal = emptyHomebrewCache(files.cache, files.home);
    QCOMPARE(removal.outcome, outcome);
    QMap<QString, QByteArray> staying = before;
    QCOMPARE(removal.left, usage.kept);
    // After a refusal the tree must equal the one before, whole. Otherwise each going path is
    // taken out of the earlier reading; a result other than 1 would mean the path was not there to
    // begin with.
    if (outcome != FolderRemoval::refused) {
        for (const QString& path : std::as_const(files.going))
            QVERIFY2(staying.remove(path) == 1, qPrintable(path));
    }
    QCOMPARE(files.entries(), staying);
    // contentsBelow() does not see folders, so this is the check that emptied folders such as
    // "downloads" are gone too.
    if (keptItems == 0)
        QCOMPARE(QDir(files.cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
}

// Apart from what lies at or below the mount, each tree holds nothing but Homebrew's, so the mount
// is the one thing left over.
void tst_HomebrewCacheCleanUp::staysOnItsFileSystem_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("mounted");
    // Mounted from the same file system: only the mount root tells it.
    QTest::addColumn<bool>("sameDevice");

    // The second file has a name Homebrew would give, yet it stays: where it lies decides before
    // its name does.
    QTest::newRow("a share mounted in the cache")
        << QStringList{"- downloads/<sha>--a.dmg", "share/plan.md", "share/<sha>--looks-like-brew.dmg"}
        << QStringList{"share"} << false;
    QTest::newRow("a bind mount inside Homebrew's bootsnap folder")
        << QStringList{"- bootsnap/0a/compile-cache", "bootsnap/mounted/keep.txt", "bootsnap/mounted/deeper/k.txt"}
        << QStringList{"bootsnap/mounted"} << false;
    QTest::newRow("the downloads folder mounted")
        << QStringList{"- .cleaned", "- <sha>--wget-1.21.tar.gz", "downloads/<sha>--a.dmg"}
        << QStringList{"downloads"} << false;
    QTest::newRow("a folder of the same file system bound at bootsnap")
        << QStringList{"- downloads/<sha>--a.dmg", "bootsnap/plan.md", "bootsnap/0a/compile-cache"}
        << QStringList{"bootsnap"} << true;
    QTest::newRow("a folder of the same file system bound deep in go_cache")
        << QStringList{"- go_cache/ab/cdef-d", "go_cache/pkg/mod/plan.md", "go_cache/pkg/mod/deeper/k.txt"}
        << QStringList{"go_cache/pkg/mod"} << true;
    // The mounted entry is a single file here, beside a download of the same pattern that goes.
    QTest::newRow("a file of the same file system bound over a download")
        << QStringList{"- .cleaned", "- downloads/<sha>--a.dmg", "downloads/<sha>--bound.dmg"}
        << QStringList{"downloads/<sha>--bound.dmg"} << true;
}

void tst_HomebrewCacheCleanUp::staysOnItsFileSystem()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, mounted);
    QFETCH(bool, sameDevice);

    CacheTree files(tree);
    // Turns each name into the full path CacheTree wrote, placeholder included. This has to happen
    // before MountedFolders is built below, since that looks the paths up on the disk.
    for (QString& folder : mounted)
        folder = files.cache + u'/' + folder.replace(QLatin1String("<sha>"), sha);
    const QMap<QString, QByteArray> staying = files.stayingEntries();
    SystemMaintenanceProbe probe({}, HomebrewGlobalTurn::shared(), nullptr, files.home,
                                 std::make_shared<MountedFolders>(mounted, sameDevice));

    // What lies beyond the mount is neither measured nor removed, and is
    // told as what it is.
    const HomebrewCacheUsage usage = waitForTask(probe.cacheUsage(files.cache));
    // A mount counts as one item of 0 bytes whatever it holds: "share" with its two files gives
    // {1, 0}, told as another file system or as mounted according to the row.
    const CacheLeftovers beyond = sameDevice ? CacheLeftovers{.mounted = {1, 0}}
                                             : CacheLeftovers{.otherFileSystem = {1, 0}};
    QCOMPARE(usage, (HomebrewCacheUsage{files.goingBytes, beyond}));
    // The folder's size has to stop at the mount as well. As everything this side of it is
    // Homebrew's, the size equals what can be removed.
    QCOMPARE(waitForTask(probe.directorySize(files.cache)), files.goingBytes);

    const CacheRemoval removal = waitForTask(probe.removeContents(files.cache));
    QCOMPARE(removal, (CacheRemoval{FolderRemoval::removed, usage.kept}));
    QCOMPARE(files.entries(), staying);
}

// The trailing slash makes an empty folder at the mount point, because a bind mount needs an
// existing one to cover.
void tst_HomebrewCacheCleanUp::neverReachesThroughABindMount_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("mountPoint");

    QTest::newRow("bound at bootsnap") << QStringList{"- downloads/<sha>--a.dmg", "bootsnap/"}
                                       << QStringLiteral("bootsnap");
    QTest::newRow("bound deep in go_cache")
        << QStringList{"- go_cache/ab/cdef-d", "go_cache/pkg/mod/"} << QStringLiteral("go_cache/pkg/mod");
}

// A real bind mount, made in a user and mount namespace of its own, where
// the machine allows one.
void tst_HomebrewCacheCleanUp::neverReachesThroughABindMount()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, mountPoint);

    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    // A trial run with "true" tells whether the namespaces are allowed; a missing right or a
    // failed start leads to a skip, not to a failure.
    if (unshare.isEmpty() || QProcess::execute(unshare, {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        QSKIP("this machine makes no user and mount namespace");
    CacheTree files(tree);
    // The user's own folder, on the same file system as the cache.
    const QString own = files.root.filePath(QStringLiteral("own"));
    writeFile(own + QStringLiteral("/plan.md"), pages(1));
    writeFile(own + QStringLiteral("/photos/cat.jpg"), pages(2));
    const QMap<QString, QByteArray> ownFiles = contentsBelow(own);
    const QMap<QString, QByteArray> staying = files.stayingEntries();

    QProcess namespaced;
    // Inside sh, $1 is the user's folder and $2 the mount point; "shift 2" leaves this program,
    // its mode and two paths for exec. The exit code is then the program's own, and 77 is kept for
    // a bind that was denied.
    namespaced.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                               QStringLiteral("mount --bind \"$1\" \"$2\" || exit 77; shift 2; exec \"$@\""),
                               QStringLiteral("sh"), own, files.cache + u'/' + mountPoint,
                               QCoreApplication::applicationFilePath(), QString::fromLatin1(bindMountMode),
                               files.cache, files.home});
    QVERIFY(namespaced.waitForFinished(60000));
    if (namespaced.exitStatus() == QProcess::NormalExit && namespaced.exitCode() == 77)
        QSKIP("no folder can be bound here");
    QVERIFY2(namespaced.exitStatus() == QProcess::NormalExit && namespaced.exitCode() == 0,
             namespaced.readAllStandardError().constData());

    QCOMPARE(contentsBelow(own), ownFiles);
    // Read from outside the namespace, where the mount does not exist, so this sees the cache's
    // own files with the mount point empty.
    QCOMPARE(files.entries(), staying);
    const CacheLeftovers mounted{.mounted = {1, 0}};
    QCOMPARE(namespaced.readAllStandardOutput(),
             cleanUpReport({files.goingBytes, mounted}, files.goingBytes, {FolderRemoval::removed, mounted}));
}

// The two downloads carry no "- " because they are to survive; ".cleaned" goes and "notes.txt" is
// the user's.
void tst_HomebrewCacheCleanUp::whatCouldNotBeRemovedIsTold()
{
    CacheTree files({"downloads/<sha>--a.dmg", "downloads/<sha>--b.dmg", "- .cleaned", "notes.txt"});
    const QString downloads = files.cache + QStringLiteral("/downloads");
    const QByteArray folder = QFile::encodeName(downloads);
    // Only the downloads are held back; the user may change the rest.
    QCOMPARE(::chmod(QFile::encodeName(files.root.path()).constData(), 0755), 0);
    // The clean-up below may run as another user than the one who made the tree. The temporary
    // folder is private at first, so it is opened for passing through, and the cache for changing
    // its entries.
    QCOMPARE(::chmod(QFile::encodeName(files.cache).constData(), 0777), 0);
    // Removing a file needs write permission on its folder, not on the file, so this holds both
    // downloads back.
    QCOMPARE(::chmod(folder.constData(), 0555), 0);
    // Gives the folder its rights back before the tree is destroyed, also on a skip or a failed
    // check; otherwise the temporary folder could not be deleted.
    const auto restore = qScopeGuard([&folder] { ::chmod(folder.constData(), 0755); });
    // Both files hold a page and a path of the same length, so twice the one is the size of the
    // two.
    const qint64 held = allocated(downloads + u'/' + sha + QStringLiteral("--a.dmg")) * 2;

    CacheRemoval removal;
    {
        // The ordinary rights last for this block; the checks after it run with the test's own
        // again.
        const OrdinaryUser user;
        if (!user.held())
            QSKIP("this process cannot take an ordinary user's rights");
        removal = emptyHomebrewCache(files.cache, files.home);
    }
    // Failed although ".cleaned" was removed: one entry held back is enough, and the leftovers
    // tell which kind it was.
    QCOMPARE(removal.outcome, FolderRemoval::failed);
    QCOMPARE(removal.left.notPermitted, (CacheLeftover{2, held}));
    QCOMPARE(removal.left.notHomebrews, (CacheLeftover{1, allocated(files.cache + QStringLiteral("/notes.txt"))}));
    QCOMPARE(removal.left.notRemoved, CacheLeftover());
    QCOMPARE(filesBelow(files.cache),
             (QStringList{QStringLiteral("downloads/") + sha + QStringLiteral("--a.dmg"),
                          QStringLiteral("downloads/") + sha + QStringLiteral("--b.dmg"),
                          QStringLiteral("notes.txt")}));
}

// Even its owner cannot remove entries from a folder without write permission, so the clean-up has
// to give itself that permission first.
void tst_HomebrewCacheCleanUp::readOnlyBuildCacheGoes()
{
    // Go writes its module cache read-only, folders included.
    CacheTree files({"- go_mod_cache/cache/download/golang.org/x/sys/@v/list"});
    QDirIterator it(files.cache + QStringLiteral("/go_mod_cache"), QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The iterator reports what is below the folder but not the folder itself, so that is put in
    // by hand. The list is complete before any rights are taken away.
    QStringList paths{files.cache + QStringLiteral("/go_mod_cache")};
    while (it.hasNext())
        paths.append(it.next());
    const auto restore = qScopeGuard([&paths] {
        for (const QString& path : std::as_const(paths))
            ::chmod(QFile::encodeName(path).constData(), 0755);
    });
    QCOMPARE(::chmod(QFile::encodeName(files.root.path()).constData(), 0755), 0);
    // The user's own, as brew leaves it, also where the superuser runs the test.
    if (::geteuid() == 0) {
        // The cache is included because removing "go_mod_cache" changes the cache folder, which
        // its user must therefore own.
        for (const QString& path : paths + QStringList{files.cache})
            QCOMPARE(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    // 0555 lets folders be listed and entered but not changed; 0444 lets files be read.
    for (const QString& path : paths)
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0555 : 0444), 0);

    CacheRemoval removal;
    {
        const OrdinaryUser user;
        if (!user.held())
            QSKIP("this process cannot take an ordinary user's rights");
        removal = emptyHomebrewCache(files.cache, files.home);
    }
    QCOMPARE(removal, (CacheRemoval{FolderRemoval::removed, {}}));
    QCOMPARE(QDir(files.cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The mode is looked for before Qt Test sees the arguments, as it would take them for its own.
// Four arguments are the program, the mode, the cache and the home folder.
int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], bindMountMode) == 0)
        return cleanUpPastABindMount(argv);
    QCoreApplication application(argc, argv);
    tst_HomebrewCacheCleanUp test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_HomebrewCacheCleanUp.moc"

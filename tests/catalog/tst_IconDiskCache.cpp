/*
 * Tests an on-disk store of icons and their marker files against real files in a temporary folder.
 * Before each case a fresh root, cache and clock are set up; the case plants files and dates them
 * by hand, calls the cache, waits for the returned future and then looks at the folder itself. The
 * cache works with a manual clock, so ages are exact to the second. Writes carry a generation
 * number that starts at 0 and rises with a clear, so a case must pass the number that is current
 * at that point. Several cases also plant files outside the icon folder to show that they stay as
 * they were.
 */
#include "catalog/IconDiskCache.h"
#include "support/Error.h"

#include "FileTree.h"
#include "SpecialFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// A fixed moment in UTC that both the clock and the planted file dates start from, so that no
// result depends on the day or time zone of the run.
const QDateTime epoch = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// What stands at an icon's name, planted there by someone else.
enum class Planted { pipeWithWriter, linkToZeros, fileOverTheCap, fileAtTheCap, linkToAnIcon };

// Turns an asynchronous cache call into a blocking one. An exception stored in the future is
// thrown again here, in the test's own thread, which is what the checks for CocoaError rely on.
template <typename T>
T resultOf(QFuture<T> future)
{
    // Needed for futures of void too: they have no result to fetch, so this wait is where their
    // exception comes out.
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

} // namespace

// Lets a data row carry the enum as a column of its own; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Planted)

class tst_IconDiskCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void validTokens_data();
    void validTokens();
    void storeWritesImageAndMarkers_data();
    void storeWritesImageAndMarkers();
    void startRemovesWhatCutOffWritesLeft();
    void staleGenerationWritesNothing();
    void markerAges_data();
    void markerAges();
    void touchFallbackMarker();
    void removeIconIfOlder_data();
    void removeIconIfOlder();
    void vanishedFolderIsCreatedAgain();
    void clearAllEmptiesFolderAndRaisesGeneration();
    void failedClearStillRaisesGeneration();
    void purgeRunsOncePerFolder();
    void hostileTokensTouchNothing_data();
    void hostileTokensTouchNothing();
    void aLinkAtACacheNameLeadsNowhere_data();
    void aLinkAtACacheNameLeadsNowhere();
    void onlyASmallFileOfItsOwnIsRead_data();
    void onlyASmallFileOfItsOwnIsRead();
    void withoutCachesFolderThereIsNoDiskCache();

private:
    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }

    // The members are destroyed in reverse order, so the cache goes before the clock it reads and
    // before the folder it works in.
    std::unique_ptr<QTemporaryDir> root_;
    QString folder_;
    ManualClock clock_{epoch};
    std::unique_ptr<IconDiskCache> cache_;
};

void tst_IconDiskCache::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    folder_ = root_->filePath(QStringLiteral("Tarnova/icons"));
    // One test object serves all cases, and some of them move the clock, so it goes back to the
    // start each time.
    clock_.set(epoch);
    cache_ = std::make_unique<IconDiskCache>(folder_, clock_.clock());
}

void tst_IconDiskCache::cleanup()
{
    // The cache ends first, while its folder still exists; resetting the root then deletes the
    // whole tree.
    cache_.reset();
    root_.reset();
}

void tst_IconDiskCache::validTokens_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "firefox" << true;
    QTest::newRow("every allowed character") << "a-b_c+d@1.2" << true;
    // A dot within a token is allowed, so a token can look like a name with an extension. The
    // purge case below depends on that.
    QTest::newRow("dots inside") << "font-0xproto.nerd" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent path") << "../x" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("upper case") << "Foo" << false;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("query") << "a?b" << false;
    QTest::newRow("non-ascii letter") << QString::fromUtf8("caf\u00e9") << false;
}

void tst_IconDiskCache::validTokens()
{
    QFETCH(QString, token);
    QFETCH(bool, valid);
    QCOMPARE(isValidIconToken(token), valid);
}

void tst_IconDiskCache::storeWritesImageAndMarkers_data()
{
    QTest::addColumn<bool>("fromIconSet");
    QTest::newRow("from the icon set") << true;
    QTest::newRow("from the outside archive") << false;
}

// Starts from a token with both markers present. A store removes the miss marker either way; the
// fallback marker goes when the icon came from the icon set, and is written anew when it did not.
void tst_IconDiskCache::storeWritesImageAndMarkers()
{
    QFETCH(bool, fromIconSet);
    const QDateTime old = epoch.addDays(-10);
    writeFile(path("app.miss"));
    writeFile(path("app.fallback"));
    // Dated ten days back, so that a marker written anew can be told from one merely left alone.
    setModificationDate(path("app.fallback"), old);

    QVERIFY(resultOf(cache_->store("png bytes", "app", 0, fromIconSet)));

    QCOMPARE(readFile(path("app.png")), QByteArray("png bytes"));
    QCOMPARE(*resultOf(cache_->iconData("app")), QByteArray("png bytes"));
    QVERIFY(!QFile::exists(path("app.miss")));
    QCOMPARE(QFile::exists(path("app.fallback")), !fromIconSet);
    if (!fromIconSet)
        QVERIFY(modificationDate(path("app.fallback")) > old);
    // Nothing but the final files: the temporary files of the atomic writes are gone.
    QCOMPARE(filesBelow(folder_), fromIconSet ? QStringList{"app.png"} : (QStringList{"app.fallback", "app.png"}));
}

void tst_IconDiskCache::startRemovesWhatCutOffWritesLeft()
{
    // A write reads no folder of thousands of icons: what earlier writes cut
    // off left goes as the cache starts, of whichever icon, and nothing else.
    writeFile(path(".app.png.tarnova-00c0ffee1234abcd.new"), "half an icon");
    // A leftover of another token and another kind of file, which shows that the sweep is not tied
    // to the icon just stored.
    writeFile(path(".other.miss.tarnova-ffffffffffffffff.new"));
    // Close to the cache's temporary names but without the tarnova part and its 16 hex digits, so
    // it must survive the sweep.
    writeFile(path(".app.png.new"), "someone's own");
    QVERIFY(resultOf(cache_->store("png bytes", "app", 0, true)));
    // The store of the very same icon has left the old temporary file in place: sweeping is not
    // part of a write.
    QVERIFY(QFile::exists(path(".app.png.tarnova-00c0ffee1234abcd.new")));

    resultOf(cache_->purgeGeneratedFallbacks());
    QVERIFY(!QFile::exists(path(".app.png.tarnova-00c0ffee1234abcd.new")));
    QVERIFY(!QFile::exists(path(".other.miss.tarnova-ffffffffffffffff.new")));
    QCOMPARE(readFile(path(".app.png.new")), QByteArray("someone's own"));
    QCOMPARE(readFile(path("app.png")), QByteArray("png bytes"));
}

void tst_IconDiskCache::staleGenerationWritesNothing()
{
    // Plays the part of a load that notes the generation first and writes much later.
    const quint64 before = resultOf(cache_->generation());
    writeFile(path("app.png"), "old");
    writeFile(path("app.fallback"));
    const QDateTime old = epoch.addDays(-3);
    setModificationDate(path("app.fallback"), old);

    // A clear lands between a load's reading of the generation and its writes.
    resultOf(cache_->clearAll());
    QCOMPARE(resultOf(cache_->generation()), before + 1);
    // The clear emptied the folder, so the files are planted again; otherwise there would be
    // nothing for a stale write to change.
    writeFile(path("app.png"), "old");
    writeFile(path("app.fallback"));
    setModificationDate(path("app.fallback"), old);

    // The number passed is now one behind. The store answers false, while the two marker calls
    // return normally and simply do nothing.
    QVERIFY(!resultOf(cache_->store("new", "app", before, true)));
    resultOf(cache_->markMiss("app", before));
    resultOf(cache_->touchFallbackMarker("app", before));

    QCOMPARE(readFile(path("app.png")), QByteArray("old"));
    QVERIFY(!QFile::exists(path("app.miss")));
    QCOMPARE(modificationDate(path("app.fallback")), old);
    // The same store with the current number goes through, so it was the generation alone that
    // held back the first.
    QVERIFY(resultOf(cache_->store("new", "app", before + 1, true)));
    QCOMPARE(readFile(path("app.png")), QByteArray("new"));
}

void tst_IconDiskCache::markerAges_data()
{
    QTest::addColumn<int>("ageSeconds"); // -1: no marker
    QTest::addColumn<bool>("missFresh");
    QTest::addColumn<bool>("fallbackStale");
    QTest::newRow("younger") << 899 << true << false;
    // The two questions split at the limit without overlap: at 899 seconds a miss is fresh and a
    // fallback is not stale, at 900 both answers turn over.
    QTest::newRow("exactly the limit") << 900 << false << true;
    QTest::newRow("older") << 901 << false << true;
    // Without a marker both answers are false, so neither is simply the opposite of the other.
    QTest::newRow("no marker") << -1 << false << false;
}

void tst_IconDiskCache::markerAges()
{
    QFETCH(int, ageSeconds);
    QFETCH(bool, missFresh);
    QFETCH(bool, fallbackStale);
    if (ageSeconds >= 0) {
        for (const char* marker : {"app.miss", "app.fallback"}) {
            writeFile(path(marker));
            // Writing stamps the file with the system's time, so it is dated by hand to the manual
            // clock's start. Moving the clock on by 899 then gives an age of exactly 899 seconds.
            setModificationDate(path(marker), epoch);
        }
        clock_.set(epoch.addSecs(ageSeconds));
    }
    QCOMPARE(resultOf(cache_->isMissFresh("app", 900)), missFresh);
    QCOMPARE(resultOf(cache_->isFallbackStale("app", 900)), fallbackStale);
}

void tst_IconDiskCache::touchFallbackMarker()
{
    writeFile(path("app.fallback"));
    setModificationDate(path("app.fallback"), epoch.addDays(-5));
    clock_.set(epoch.addSecs(42));
    resultOf(cache_->touchFallbackMarker("app", 0));
    // The new date comes from the cache's clock, not from the system: the start plus 42 seconds.
    // The age is then 0, under even a limit of one second.
    QCOMPARE(modificationDate(path("app.fallback")), epoch.addSecs(42));
    QVERIFY(!resultOf(cache_->isFallbackStale("app", 1)));

    // Touching only dates a marker that exists. For a token without one it throws, and must not
    // create the file on the way.
    QVERIFY_THROWS_EXCEPTION(CocoaError, resultOf(cache_->touchFallbackMarker("other", 0)));
    QVERIFY(!QFile::exists(path("other.fallback")));
}

void tst_IconDiskCache::removeIconIfOlder_data()
{
    QTest::addColumn<int>("iconAgeSeconds"); // relative to the cut-off; no icon when null
    QTest::addColumn<bool>("hasIcon");
    QTest::addColumn<bool>("removed");
    QTest::newRow("older") << -1 << true << true;
    // The comparison is strict: an icon dated one second before the cut-off goes, one dated
    // exactly at it stays.
    QTest::newRow("exactly the cut-off") << 0 << true << false;
    QTest::newRow("newer") << 1 << true << false;
    QTest::newRow("no icon") << 0 << false << false;
}

void tst_IconDiskCache::removeIconIfOlder()
{
    QFETCH(int, iconAgeSeconds);
    QFETCH(bool, hasIcon);
    QFETCH(bool, removed);
    const QDateTime cutoff = epoch;
    writeFile(path("tool.fallback"));
    writeFile(path("tool.miss"));
    if (hasIcon) {
        writeFile(path("tool.png"), "icon");
        setModificationDate(path("tool.png"), cutoff.addSecs(iconAgeSeconds));
    }
    QCOMPARE(resultOf(cache_->removeIconIfOlder("tool", cutoff)), removed);
    QCOMPARE(QFile::exists(path("tool.png")), hasIcon && !removed);
    // The fallback marker says something about the icon, so it leaves together with it and stays
    // when the icon stays. The miss marker is untouched in every row.
    QCOMPARE(QFile::exists(path("tool.fallback")), !removed);
    QVERIFY(QFile::exists(path("tool.miss")));
}

void tst_IconDiskCache::vanishedFolderIsCreatedAgain()
{
    QVERIFY(resultOf(cache_->store("a", "one", 0, true)));
    QVERIFY(QDir(folder_).removeRecursively());
    // Deleting the folder from outside does not raise the generation, so 0 is still current here.
    QVERIFY(resultOf(cache_->store("b", "two", 0, false)));
    QCOMPARE(filesBelow(folder_), (QStringList{"two.fallback", "two.png"}));

    QVERIFY(QDir(folder_).removeRecursively());
    resultOf(cache_->markMiss("three", 0));
    QCOMPARE(filesBelow(folder_), QStringList{"three.miss"});

    QVERIFY(QDir(folder_).removeRecursively());
    // Even with nothing to purge, the folder is made again and the marker of a finished purge is
    // written.
    resultOf(cache_->purgeGeneratedFallbacks());
    QCOMPARE(filesBelow(folder_), QStringList{".generated-purge-done"});
}

void tst_IconDiskCache::clearAllEmptiesFolderAndRaisesGeneration()
{
    writeFile(path("a.png"));
    writeFile(path("a.miss"));
    // A clear has to reach into subfolders too, not just remove the files at the top.
    writeFile(path("sub/nested.png"));
    resultOf(cache_->clearAll());
    QVERIFY(QFileInfo(folder_).isDir());
    // Hidden entries must be asked for by name, or a leftover such as the purge marker, whose name
    // starts with a dot, would go unseen.
    QVERIFY(QDir(folder_).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QCOMPARE(resultOf(cache_->generation()), quint64(1));
}

void tst_IconDiskCache::failedClearStillRaisesGeneration()
{
    // The cache's parent is a plain file, so the folder can never be made.
    writeFile(root_->filePath("blocked"));
    IconDiskCache blocked(root_->filePath("blocked/icons"));
    QVERIFY_THROWS_EXCEPTION(CocoaError, resultOf(blocked.clearAll()));
    QCOMPARE(resultOf(blocked.generation()), quint64(1));
    // Passes 1, the number after the failed clear. With 0 the store would count as stale and
    // answer false, and the missing folder would never be what fails.
    QVERIFY_THROWS_EXCEPTION(CocoaError, resultOf(blocked.store("x", "app", 1, true)));
    QVERIFY_THROWS_EXCEPTION(CocoaError, resultOf(blocked.purgeGeneratedFallbacks()));
}

void tst_IconDiskCache::purgeRunsOncePerFolder()
{
    // Three kinds of names: tokens with a fallback marker, which lose icon and marker; tokens
    // without one, which keep their files; and an older marker file, which goes as well.
    for (const char* name : {"archive.png", "archive.fallback", "font.nerd.png", "font.nerd.fallback", "font.png",
                             "kept.png", "kept.miss", ".tier-migration-done"})
        writeFile(path(name));
    // This file lies beside the icon folder, not in it. The purge removes it by its exact name, as
    // the untouched other.json next to it shows.
    writeFile(root_->filePath("Tarnova/github_owner_types.json"), "{}");
    writeFile(root_->filePath("Tarnova/other.json"), "{}");

    resultOf(cache_->purgeGeneratedFallbacks());
    // Only the last extension comes off: "font.nerd" loses its icon, "font" keeps its own.
    QCOMPARE(filesBelow(folder_), (QStringList{".generated-purge-done", "font.png", "kept.miss", "kept.png"}));
    QVERIFY(!QFile::exists(root_->filePath("Tarnova/github_owner_types.json")));
    QVERIFY(QFile::exists(root_->filePath("Tarnova/other.json")));

    // A pair the first run would have removed. It stays, because the marker left by that run turns
    // the second into no work.
    writeFile(path("later.png"));
    writeFile(path("later.fallback"));
    resultOf(cache_->purgeGeneratedFallbacks());
    QVERIFY(QFile::exists(path("later.png")));

    // The clear takes the purge marker with it, so the next purge runs in full. It also raises the
    // generation to 1, which the store after it must pass.
    resultOf(cache_->clearAll());
    QVERIFY(resultOf(cache_->store("x", "later", 1, false)));
    resultOf(cache_->purgeGeneratedFallbacks());
    QCOMPARE(filesBelow(folder_), QStringList{".generated-purge-done"});
}

void tst_IconDiskCache::hostileTokensTouchNothing_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("parent path") << "../x";
    QTest::newRow("sub path") << "a/b";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("upper case") << "Foo";
}

void tst_IconDiskCache::hostileTokensTouchNothing()
{
    QFETCH(QString, token);
    writeFile(root_->filePath("x.png"), "outside");
    // Puts a file exactly where the token would lead if it were pasted into a path: "../x" gives
    // x.png in Tarnova, one level above the icons, and "a/b" gives b.png in a subfolder.
    writeFile(path(token + ".png"), "planted");
    const QStringList before = filesBelow(root_->path());

    QVERIFY(!resultOf(cache_->store("evil", token, 0, false)));
    resultOf(cache_->markMiss(token, 0));
    QVERIFY(!resultOf(cache_->iconData(token)).has_value());
    // The cut-off lies ten years ahead, so the planted file is not spared for being too new: the
    // token itself is refused.
    QVERIFY(!resultOf(cache_->removeIconIfOlder(token, epoch.addYears(10))));
    // Refusal shows differently by call: false or no value where there is an answer to give,
    // silence for the miss marker, and an exception here, as for a marker that does not exist.
    QVERIFY_THROWS_EXCEPTION(CocoaError, resultOf(cache_->touchFallbackMarker(token, 0)));

    QCOMPARE(filesBelow(root_->path()), before);
    QCOMPARE(readFile(root_->filePath("x.png")), QByteArray("outside"));
}

void tst_IconDiskCache::aLinkAtACacheNameLeadsNowhere_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("action");
    QTest::newRow("a miss marker") << "bankid.miss" << "miss";
    QTest::newRow("an icon") << "bankid.png" << "icon";
    QTest::newRow("a fallback marker") << "bankid.fallback" << "fallback";
    QTest::newRow("a fallback marker dated anew") << "bankid.fallback" << "touch";
}

// A link at a name of the cache's own, to a file of the user's outside it:
// the cache writes and dates its own files, never what a link leads to.
void tst_IconDiskCache::aLinkAtACacheNameLeadsNowhere()
{
    QFETCH(QString, name);
    QFETCH(QString, action);
    const QString precious = root_->filePath("precious.txt");
    writeFile(precious, "the user's own notes\n");
    const QDateTime dated = epoch.addDays(-30);
    setModificationDate(precious, dated);
    // The cache has not written anything yet, and a link can only be made in a folder that exists.
    QVERIFY(QDir().mkpath(folder_));
    QCOMPARE(::symlink(QFile::encodeName(precious).constData(), QFile::encodeName(path(name)).constData()), 0);
    clock_.set(epoch.addSecs(60));

    if (action == u"miss") {
        resultOf(cache_->markMiss("bankid", 0));
        QVERIFY(resultOf(cache_->isMissFresh("bankid", 900)));
    } else if (action == u"touch") {
        // Touching dates the link itself. With the clock 60 seconds on, the marker counts as fresh
        // while the file behind it keeps its date.
        resultOf(cache_->touchFallbackMarker("bankid", 0));
        QVERIFY(!resultOf(cache_->isFallbackStale("bankid", 900)));
    } else {
        // The last argument picks the file under test: true for the icon row, false for the
        // fallback row, where the store writes the marker at the linked name.
        QVERIFY(resultOf(cache_->store("png bytes", "bankid", 0, action == u"icon")));
        QCOMPARE(*resultOf(cache_->iconData("bankid")), QByteArray("png bytes"));
    }

    QCOMPARE(readFile(precious), QByteArray("the user's own notes\n"));
    QCOMPARE(modificationDate(precious), dated);
    // A write puts a plain file in the link's place, whereas a touch leaves the link standing.
    QCOMPARE(QFileInfo(path(name)).isSymLink(), action == u"touch");
    if (action != u"touch")
        QCOMPARE(readFile(path(name)), action == u"icon" ? QByteArray("png bytes") : QByteArray());
}

void tst_IconDiskCache::onlyASmallFileOfItsOwnIsRead_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<bool>("read");
    QTest::newRow("a pipe whose writer sends nothing") << Planted::pipeWithWriter << false;
    QTest::newRow("a link to a device that never ends") << Planted::linkToZeros << false;
    QTest::newRow("a file one byte over the cap") << Planted::fileOverTheCap << false;
    QTest::newRow("a file at the cap") << Planted::fileAtTheCap << true;
    QTest::newRow("a link to an icon of the user's") << Planted::linkToAnIcon << false;
}

// The cache reads what stands at an icon's name only as a file of its own,
// no larger than an icon from the network may be, and never waits on it:
// anything else is no icon, and the cache's thread stays free for the calls
// after it and for the quit.
void tst_IconDiskCache::onlyASmallFileOfItsOwnIsRead()
{
    QFETCH(Planted, planted);
    QFETCH(bool, read);
    QVERIFY(QDir().mkpath(folder_));
    const QString icon = path("app.png");
    const QString elsewhere = root_->filePath("icon.png");
    // Declared outside the switch so that the pipe and its writer are still there when the icon is
    // read.
    std::optional<SpecialFile> pipe;
    switch (planted) {
    case Planted::pipeWithWriter:
        pipe.emplace(SpecialFileKind::pipeWithWriter, icon);
        break;
    case Planted::linkToZeros:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), icon));
        break;
    case Planted::fileOverTheCap:
    case Planted::fileAtTheCap: {
        // Sparse: no time or room to write.
        QFile file(icon);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The limit itself is allowed: a file of exactly maxIconBytes is read whole, and one byte
        // more makes it no icon.
        QVERIFY(file.resize(IconDiskCache::maxIconBytes + (planted == Planted::fileOverTheCap ? 1 : 0)));
        break;
    }
    case Planted::linkToAnIcon:
        // The target is small and readable, so if the read is refused it is because of the link
        // and not the content.
        writeFile(elsewhere, "png bytes");
        QVERIFY(QFile::link(elsewhere, icon));
        break;
    }

    const std::optional<QByteArray> data = resultOf(cache_->iconData("app"));
    QCOMPARE(data.has_value(), read);
    if (data)
        QCOMPARE(data->size(), IconDiskCache::maxIconBytes);
    // A further call that must still be answered, which it would not be if the read before it were
    // stuck on the pipe or the device.
    QCOMPARE(resultOf(cache_->generation()), quint64(0));
}

void tst_IconDiskCache::withoutCachesFolderThereIsNoDiskCache()
{
    QCOMPARE(iconDiskCacheDirectory(QStringLiteral("/home/u/.cache")), QStringLiteral("/home/u/.cache/Tarnova/icons"));
    // Never a shared temporary folder, nor one relative to wherever the program runs.
    QCOMPARE(iconDiskCacheDirectory(QString()), QString());
    // A relative base gives the same answer as an empty one: an empty name, which stands for no
    // disk cache.
    QCOMPARE(iconDiskCacheDirectory(QStringLiteral(".cache")), QString());

    // Files that an empty folder name would reach, relative or at the root.
    const QString previous = QDir::currentPath();
    // Makes the temporary root the working folder, so that a relative "app.png" would hit the
    // planted file and any stray write would show in the listing.
    QVERIFY(QDir::setCurrent(root_->path()));
    writeFile(root_->filePath("app.png"), "planted");
    const QStringList before = filesBelow(root_->path());

    IconDiskCache none(QString(), clock_.clock());
    resultOf(none.purgeGeneratedFallbacks());
    QVERIFY(!resultOf(none.store("png", "app", 0, false)));
    resultOf(none.markMiss("app", 0));
    QVERIFY(!resultOf(none.isMissFresh("app", 900)));
    QVERIFY(!resultOf(none.iconData("app")).has_value());
    QVERIFY(!resultOf(none.removeIconIfOlder("app", epoch.addYears(10))));
    resultOf(none.clearAll());
    // The generation counts clears even when there is no folder to empty.
    QCOMPARE(resultOf(none.generation()), quint64(1));

    // The working folder belongs to the whole process, so it is put back before the temporary root
    // is deleted.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(filesBelow(root_->path()), before);
    QVERIFY(!QFile::exists(QStringLiteral("/app.png")));
}

// Runs with a core application only, so no display is needed. The generated moc source is included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_IconDiskCache)
#include "tst_IconDiskCache.moc"

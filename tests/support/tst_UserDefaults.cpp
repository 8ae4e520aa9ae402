#include "OrdinaryUser.h"
#include "PlantedLink.h"
#include "SpecialFile.h"

#include "support/UserDefaults.h"

#include <QCborMap>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

QByteArray readableFile()
{
    QCborMap map;
    map.insert(QStringLiteral("updateFeedURL"), QStringLiteral("https://example.org/releases/latest"));
    map.insert(QStringLiteral("zapOnUninstall"), true);
    map.insert(QStringLiteral("lastUpdateCheckDate"), QCborValue(QDateTime(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC)));
    return map.toCborValue().toCbor();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Puts a new file of another user's holding `bytes` in place of the one at
// `path` by a rename, as that user's editor saves it. The replaced file stays
// linked at `old`, so that no new file takes its inode.
bool replaceByRename(const QString& path, const QByteArray& bytes, const QString& old)
{
    const QString next = QFileInfo(path).path() + QStringLiteral("/.next");
    QFile file(next);
    const QByteArray name = QFile::encodeName(next);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && ::chown(name.constData(), OrdinaryUser::id - 1, gid_t(-1)) == 0 && ::chmod(name.constData(), 0644) == 0
        && ::link(QFile::encodeName(path).constData(), QFile::encodeName(old).constData()) == 0
        && ::rename(name.constData(), QFile::encodeName(path).constData()) == 0;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files (or folders) beside the settings file in `folder`, other than itself.
QStringList keptFiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("defaults.cbor"));
    return names;
}

QStringList keptFiles(const QTemporaryDir& dir)
{
    return keptFiles(dir.path());
}

// Makes the settings file unreadable; false when this user reads it all the same.
using Damage = std::function<bool(const QString& path)>;

// The settings file's lock, held as another program holds it until a writer
// that finds it held looks at who holds it: then it is let go. A writer that
// waits takes it on its next look; one that gave up at the first has lost.
class LockLetGoAtFirstLook {
public:
    explicit LockLetGoAtFirstLook(const QString& settingsPath)
        : path_(settingsPath + QStringLiteral(".lock")), lock_(path_)
    {
    }
    ~LockLetGoAtFirstLook()
    {
        if (watcher_.joinable())
            watcher_.join();
        if (watch_ >= 0)
            ::close(watch_);
    }

    bool hold() { return lock_.lock(); }
    // From now on, the first look lets go; a look that never comes lets go
    // after a long while, so that a failing test ends.
    bool letGoAtFirstLook()
    {
        watch_ = ::inotify_init1(IN_CLOEXEC);
        if (watch_ < 0 || ::inotify_add_watch(watch_, QFile::encodeName(path_).constData(), IN_CLOSE_NOWRITE) < 0)
            return false;
        watcher_ = std::thread([this] {
            pollfd look{watch_, POLLIN, 0};
            ::poll(&look, 1, 60'000);
            lock_.unlock();
        });
        return true;
    }

private:
    QString path_;
    QLockFile lock_;
    int watch_ = -1;
    std::thread watcher_;
};

// The test's child that stands for another program writing the settings.
constexpr const char* writerFlag = "--write-keys";

// Waits until the test closes standard input, so that every writer starts
// at once, then sets "<prefix><n>" to n for n below `count`, one change a
// write, and ends as a program does.
int writerMain(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const int count = QByteArray(argv[4]).toInt();
    UserDefaults defaults(QString::fromLocal8Bit(argv[2]));
    for (int n = 0; n < count; ++n)
        defaults.setValue(prefix + QString::number(n), n);
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class tst_UserDefaults : public QObject {
    Q_OBJECT
private:
    void linkedFileIsNeitherReadNorKept(const QString& path, const QString& target, const QByteArray& bytes);

private Q_SLOTS:
    void valuesKeepTheirTypeAcrossReopen_data();
    void valuesKeepTheirTypeAcrossReopen();
    void typedReadsRefuseOtherTypes();
    void registeredDefaultsAnswerOnlyForAbsentKeys();
    void changeSignalOnlyForRealChanges();
    void corruptFileReadsAsEmpty();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void readableFileIsNeverKept_data();
    void readableFileIsNeverKept();
    void fileTurnedUnreadableKeepsEveryKey_data();
    void fileTurnedUnreadableKeepsEveryKey();
    void keysAnotherProgramWroteStay();
    void everyChangeOfProgramsWritingAtOnceLands();
    void heldFileFailsTheChangeWithinItsWait();
    void heldFileIsWaitedForOnce();
    void aLastSaveWaitsForAHeldFile_data();
    void aLastSaveWaitsForAHeldFile();
    void changesNoSaveCarriedAreNamedAtTheEnd();
    void aRetryKeepsANewerChangeOfAnotherProgram_data();
    void aRetryKeepsANewerChangeOfAnotherProgram();
    void aFailedWriteNamesTheFolderThatStoppedIt_data();
    void aFailedWriteNamesTheFolderThatStoppedIt();
    void specialFileCountsAsUnreadable_data();
    void specialFileCountsAsUnreadable();
    void failedChangeIsSavedByItselfOnceItCan_data();
    void failedChangeIsSavedByItselfOnceItCan();
    void standardStoreSavesEveryTypeBeforeItEnds();
};

void tst_UserDefaults::valuesKeepTheirTypeAcrossReopen_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expectedType");
    QTest::newRow("bool") << QVariant(true) << int(QMetaType::Bool);
    QTest::newRow("integer") << QVariant(qint64(42)) << int(QMetaType::LongLong);
    QTest::newRow("int becomes 64-bit") << QVariant(7) << int(QMetaType::LongLong);
    QTest::newRow("whole double stays double") << QVariant(2.0) << int(QMetaType::Double);
    QTest::newRow("string") << QVariant(QStringLiteral("no")) << int(QMetaType::QString);
    QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 1), QTime(12, 30), Qt::UTC))
                          << int(QMetaType::QDateTime);
    QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("a")}) << int(QMetaType::QVariantList);
    QTest::newRow("dictionary") << QVariant(QVariantMap{{QStringLiteral("k"), true}}) << int(QMetaType::QVariantMap);
}

void tst_UserDefaults::valuesKeepTheirTypeAcrossReopen()
{
    QFETCH(QVariant, value);
    QFETCH(int, expectedType);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/defaults.cbor"));
    {
        UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("key"), value);
    }
    UserDefaults reopened(path);
    const QVariant read = reopened.value(QStringLiteral("key"));
    QCOMPARE(read.metaType().id(), expectedType);
    if (expectedType == QMetaType::QDateTime)
        QCOMPARE(read.toDateTime(), value.toDateTime());
    else if (expectedType == QMetaType::LongLong)
        QCOMPARE(read.toLongLong(), value.toLongLong());
    else
        QCOMPARE(read, value);
}

void tst_UserDefaults::typedReadsRefuseOtherTypes()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.cbor")));
    defaults.setValue(QStringLiteral("analyticsEnabled"), QStringLiteral("no"));
    QCOMPARE(defaults.boolValue(QStringLiteral("analyticsEnabled")), std::nullopt);
    QCOMPARE(defaults.stringValue(QStringLiteral("analyticsEnabled")), QStringLiteral("no"));
    defaults.setValue(QStringLiteral("n"), 3);
    QCOMPARE(defaults.boolValue(QStringLiteral("n")), std::nullopt);
    QCOMPARE(defaults.integerValue(QStringLiteral("n")), qint64(3));
    QCOMPARE(defaults.doubleValue(QStringLiteral("n")), 3.0);
    defaults.setValue(QStringLiteral("d"), 1.5);
    QCOMPARE(defaults.integerValue(QStringLiteral("d")), std::nullopt);
    QCOMPARE(defaults.boolValue(QStringLiteral("missing")), std::nullopt);
}

void tst_UserDefaults::registeredDefaultsAnswerOnlyForAbsentKeys()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.cbor")));
    defaults.registerDefaults({{QStringLiteral("NSInitialToolTipDelay"), 500}});
    QCOMPARE(defaults.integerValue(QStringLiteral("NSInitialToolTipDelay")), qint64(500));
    QVERIFY(!defaults.contains(QStringLiteral("NSInitialToolTipDelay")));
    defaults.setValue(QStringLiteral("NSInitialToolTipDelay"), 100);
    QCOMPARE(defaults.integerValue(QStringLiteral("NSInitialToolTipDelay")), qint64(100));
    defaults.remove(QStringLiteral("NSInitialToolTipDelay"));
    QCOMPARE(defaults.integerValue(QStringLiteral("NSInitialToolTipDelay")), qint64(500));
}

void tst_UserDefaults::changeSignalOnlyForRealChanges()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.cbor")));
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.setValue(QStringLiteral("zapOnUninstall"), true);
    defaults.setValue(QStringLiteral("zapOnUninstall"), true);
    QCOMPARE(spy.count(), 1);
    defaults.setValue(QStringLiteral("zapOnUninstall"), 1); // another type is a change
    QCOMPARE(spy.count(), 2);
    defaults.remove(QStringLiteral("zapOnUninstall"));
    defaults.remove(QStringLiteral("zapOnUninstall"));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("zapOnUninstall"));
}

void tst_UserDefaults::corruptFileReadsAsEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.cbor"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xff\x00garbage");
    file.close();
    UserDefaults defaults(path);
    QVERIFY(!defaults.value(QStringLiteral("anything")).isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read; it is kept as")));
    defaults.setValue(QStringLiteral("k"), true);
    QCOMPARE(defaults.boolValue(QStringLiteral("k")), true);
}

void tst_UserDefaults::unreadableFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Where the file is: "" in the user's own folder; "another user's file"
    // in a shared folder, which only its owner may move ("..., replaced":
    // by a new file at each of its owner's changes); "another user's link"
    // there, planted to lead to a file of the user's.
    QTest::addColumn<QString>("place");
    // For another user's file: the contents its owner writes to it in turn
    // afterwards, none of which reads either.
    QTest::addColumn<QByteArrayList>("later");
    const QByteArray cut = readableFile().left(readableFile().size() / 2);
    const QByteArray text = QCborValue(QStringLiteral("text")).toCbor();
    QTest::newRow("cut in half") << cut << QString() << QByteArrayList();
    // Valid CBOR: a map whose one value is an array nested 100,000 deep. A
    // reader without a depth bound would exhaust the stack on it.
    const QByteArray deep = "\xa1\x61k" + QByteArray(100'000, '\x81') + '\x01';
    QTest::newRow("nested 100,000 deep") << deep << QString() << QByteArrayList();
    QTest::newRow("not a map") << text << QString() << QByteArrayList();
    // Copied, as it cannot be moved: once, not at every try to replace it.
    QTest::newRow("cut in half, another user's file in a shared folder")
        << cut << QStringLiteral("another user's file") << QByteArrayList{text};
    // Each contents is copied once, whatever came between.
    QTest::newRow("two contents in turn, another user's file in a shared folder")
        << cut << QStringLiteral("another user's file") << QByteArrayList{text, cut, text};
    // Past the contents remembered, a file whose contents keep changing is
    // copied only so many times a run, and that is said once.
    QByteArrayList many;
    for (int n = 1; n <= 33; ++n)
        many += QCborValue(QStringLiteral("text %1").arg(n)).toCbor();
    QTest::newRow("more contents in turn than are remembered, another user's file in a shared folder")
        << cut << QStringLiteral("another user's file") << many + QByteArrayList{cut} + many.mid(0, 2);
    // A file its owner replaces by a new one at every change is a new file
    // each time; the copies made at its path are bounded all the same.
    QByteArrayList replacements;
    for (int n = 1; n <= 80; ++n)
        replacements += QCborValue(QStringLiteral("replacement %1").arg(n)).toCbor();
    QTest::newRow("replaced by a new file at every change, another user's file in a shared folder")
        << cut << QStringLiteral("another user's file, replaced") << replacements;
    // Neither read nor kept aside: what the link leads to stays the user's.
    QTest::newRow("notes through another user's link in a shared folder")
        << QByteArray("PIN 1234\n") << QStringLiteral("another user's link") << QByteArrayList();
    QTest::newRow("settings through another user's link in a shared folder")
        << readableFile() << QStringLiteral("another user's link") << QByteArrayList();
}

void tst_UserDefaults::unreadableFileIsKeptAside()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, place);
    QFETCH(QByteArrayList, later);
    QTemporaryDir dir;
    const QString folder = place.isEmpty() ? dir.path() : dir.filePath(QStringLiteral("shared"));
    const QString path = folder + QStringLiteral("/defaults.cbor");
    if (!place.isEmpty())
        QVERIFY(makeSharedFolder(folder));
    if (place == u"another user's link") {
        const QString notes = dir.filePath(QStringLiteral("home/notes.txt"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));
        writeBytes(notes, bytes);
        QVERIFY(QFile::setPermissions(notes,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        if (!plantLink(path, notes))
            QSKIP("only the superuser can give a link to another user");
        linkedFileIsNeitherReadNorKept(path, notes, bytes);
        return;
    }
    writeBytes(path, bytes);
    // The sticky folder stops the user, not the superuser, whom the tests
    // may run as, from moving another user's file.
    std::optional<OrdinaryUser> user;
    if (place.startsWith(u"another user's file")) {
        const QByteArray file = QFile::encodeName(path);
        if (::geteuid() != 0 || ::chown(file.constData(), OrdinaryUser::id - 1, gid_t(-1)) != 0)
            QSKIP("only the superuser gives a file to another user");
        QCOMPARE(::chmod(file.constData(), 0644), 0);
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        user.emplace();
    }
    const QDateTime now(QDate(2026, 12, 15), QTime(1, 40), Qt::UTC);
    const QString kept = path + QStringLiteral(".unreadable-2026-12-15T01-40-00");
    const auto keptAs = [&path](const QString& copy) {
        return QStringLiteral("tarnova: the settings file %1 could not be read; it is kept as %2")
            .arg(path, copy)
            .toLocal8Bit();
    };
    if (user) {
        UserDefaults defaults(path, nullptr, [now] { return now; });
        defaults.setLockWait(0);
        QCOMPARE(defaults.status(), QSettings::FormatError);
        QTest::ignoreMessage(QtWarningMsg, keptAs(kept).constData());
        defaults.setValue(QStringLiteral("automaticallyChecksForUpdates"), false);
        QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::fileNotWritable);
        QCOMPARE(keptFiles(folder), QStringList{QFileInfo(kept).fileName()});
        QCOMPARE(readBytes(kept), bytes);
        // The copy is the user's alone, in a folder others may read.
        QCOMPARE(QFileInfo(kept).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     | QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::Permissions());

        // Each try finds the same file, kept already.
        defaults.sync();
        defaults.setValue(QStringLiteral("zapOnUninstall"), true);
        defaults.sync();
        QCOMPARE(keptFiles(folder), QStringList{QFileInfo(kept).fileName()});

        // Other contents that do not read are kept once more, and contents
        // kept already are not, whatever the file held in between; once 32
        // copies of the file, or of files at its path, are kept, no more are
        // made, and that is said once.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("settings file")));
        QByteArrayList contents{bytes};
        QStringList copies{kept};
        bool saidFull = false;
        int replaced = 0;
        for (const QByteArray& next : std::as_const(later)) {
            user.reset();
            if (place.endsWith(u"replaced"))
                QVERIFY(replaceByRename(path, next, dir.filePath(QStringLiteral("replaced-%1").arg(++replaced))));
            else
                writeBytes(path, next);
            user.emplace();
            if (!contents.contains(next) && copies.size() < 32) {
                contents += next;
                copies += kept + u'-' + QString::number(copies.size() + 1);
                QTest::ignoreMessage(QtWarningMsg, keptAs(copies.last()).constData());
            } else if (!contents.contains(next) && !std::exchange(saidFull, true)) {
                QTest::ignoreMessage(QtWarningMsg,
                                     QStringLiteral("tarnova: the settings file %1 could not be read again; 32 "
                                                    "copies of it are kept, and no more are made until Tarnova "
                                                    "starts again")
                                         .arg(path)
                                         .toLocal8Bit()
                                         .constData());
            }
            defaults.sync();
            defaults.sync();
            QCOMPARE(readBytes(path), next);
        }
        QStringList names;
        for (qsizetype n = 0; n < copies.size(); ++n) {
            QCOMPARE(readBytes(copies[n]), contents[n]);
            names += QFileInfo(copies[n]).fileName();
        }
        names.sort();
        QCOMPARE(keptFiles(folder), names);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("these changes are lost")));
        return;
    }
    {
        UserDefaults defaults(path, nullptr, [now] { return now; });
        QCOMPARE(defaults.status(), QSettings::FormatError);
        QVERIFY(!defaults.contains(QStringLiteral("zapOnUninstall")));
        // Reading and registering leave the file as it is.
        defaults.registerDefaults({{QStringLiteral("zapOnUninstall"), false}});
        defaults.sync();
        QVERIFY(keptFiles(dir).isEmpty());
        QCOMPARE(readBytes(path), bytes);

        QTest::ignoreMessage(QtWarningMsg, keptAs(kept).constData());
        defaults.setValue(QStringLiteral("automaticallyChecksForUpdates"), false);
        QCOMPARE(keptFiles(dir), QStringList{QFileInfo(kept).fileName()});
        QCOMPARE(readBytes(kept), bytes);

        // Said once: later changes write over the new file without a word.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("settings file")));
        defaults.setValue(QStringLiteral("zapOnUninstall"), true);
        defaults.remove(QStringLiteral("zapOnUninstall"));
        defaults.sync();
        QCOMPARE(defaults.status(), QSettings::NoError);
    }
    UserDefaults reopened(path);
    QCOMPARE(reopened.status(), QSettings::NoError);
    QCOMPARE(reopened.boolValue(QStringLiteral("automaticallyChecksForUpdates")), false);
    QCOMPARE(readBytes(kept), bytes);
    QCOMPARE(keptFiles(dir).size(), 1);
}

// The settings file at `path` is another user's link in a shared folder to
// the user's `target`, which holds `bytes`.
void tst_UserDefaults::linkedFileIsNeitherReadNorKept(const QString& path, const QString& target,
                                                      const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).path();
    const QFile::Permissions permissions = QFileInfo(target).permissions();
    QTest::failOnWarning(QRegularExpression(QStringLiteral("could not be read")));
    {
        UserDefaults defaults(path);
        defaults.setLockWait(0);
        QCOMPARE(defaults.status(), QSettings::AccessError);
        QVERIFY(!defaults.contains(QStringLiteral("zapOnUninstall")));
        defaults.setValue(QStringLiteral("automaticallyChecksForUpdates"), false);
        // Told as a file that cannot be written, as the writer tells it.
        QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::fileNotWritable);
        QCOMPARE(defaults.saveFailureFolder(), folder);
        defaults.sync();
        QCOMPARE(defaults.status(), QSettings::AccessError);
        QVERIFY(!defaults.contains(QStringLiteral("zapOnUninstall")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("these changes are lost")));
    }
    QCOMPARE(keptFiles(folder), QStringList());
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(readBytes(target), bytes);
    QCOMPARE(QFileInfo(target).permissions(), permissions);
}

void tst_UserDefaults::readableFileIsNeverKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("settings") << readableFile();
    QTest::newRow("empty") << QByteArray();
}

void tst_UserDefaults::readableFileIsNeverKept()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    writeBytes(path, bytes);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("settings file")));
    {
        UserDefaults defaults(path);
        QCOMPARE(defaults.status(), QSettings::NoError);
        defaults.setValue(QStringLiteral("automaticallyChecksForUpdates"), false);
    }
    QVERIFY(keptFiles(dir).isEmpty());
    UserDefaults reopened(path);
    QCOMPARE(reopened.boolValue(QStringLiteral("automaticallyChecksForUpdates")), false);
    QCOMPARE(reopened.contains(QStringLiteral("zapOnUninstall")), !bytes.isEmpty());
}

void tst_UserDefaults::fileTurnedUnreadableKeepsEveryKey_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::newRow("cut short") << Damage([](const QString& path) { return QFile::resize(path, QFileInfo(path).size() / 2); });
    QTest::newRow("emptied") << Damage([](const QString& path) { return QFile::resize(path, 0); });
    QTest::newRow("not a map") << Damage([](const QString& path) {
        writeBytes(path, QCborValue(QStringLiteral("text")).toCbor());
        return true;
    });
    QTest::newRow("closed to reading") << Damage([](const QString& path) {
        QFile::setPermissions(path, {});
        return !QFile(path).open(QIODevice::ReadOnly);
    });
    QTest::newRow("a folder in its place")
        << Damage([](const QString& path) { return QFile::remove(path) && QDir().mkdir(path); });
}

void tst_UserDefaults::fileTurnedUnreadableKeepsEveryKey()
{
    QFETCH(Damage, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    writeBytes(path, readableFile());
    const QDateTime now(QDate(2026, 12, 15), QTime(1, 40), Qt::UTC);
    const QString kept = path + QStringLiteral(".unreadable-2026-12-15T01-40-00");
    const QString feed = QStringLiteral("https://example.org/releases/latest");

    UserDefaults defaults(path, nullptr, [now] { return now; });
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
    if (!damage(path))
        QSKIP("this user reads the file all the same");
    const QByteArray damaged = readBytes(path);
    // A look at the file keeps what the store read, and leaves the file be.
    defaults.sync();
    QVERIFY(defaults.status() != QSettings::NoError);
    QCOMPARE(defaults.stringValue(QStringLiteral("updateFeedURL")), feed);
    QVERIFY(keptFiles(dir).isEmpty());

    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("tarnova: the settings file %1 could not be read; it is kept as %2")
                                        .arg(path, kept)));
    defaults.setValue(QStringLiteral("automaticallyChecksForUpdates"), false);
    QCOMPARE(keptFiles(dir), QStringList{QFileInfo(kept).fileName()});
    QCOMPARE(readBytes(kept), damaged);

    UserDefaults reopened(path);
    QCOMPARE(reopened.status(), QSettings::NoError);
    QCOMPARE(reopened.stringValue(QStringLiteral("updateFeedURL")), feed);
    QCOMPARE(reopened.boolValue(QStringLiteral("zapOnUninstall")), true);
    QCOMPARE(reopened.dateValue(QStringLiteral("lastUpdateCheckDate")), QDateTime(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC));
    QCOMPARE(reopened.stringValue(QStringLiteral("viewMode")), QStringLiteral("list"));
    QCOMPARE(reopened.boolValue(QStringLiteral("automaticallyChecksForUpdates")), false);
}

void tst_UserDefaults::keysAnotherProgramWroteStay()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    UserDefaults ours(path);
    ours.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
    ours.sync();
    {
        UserDefaults theirs(path);
        theirs.setValue(QStringLiteral("appTheme"), QStringLiteral("dark"));
        theirs.setValue(QStringLiteral("viewMode"), QStringLiteral("grid"));
    }
    // Their keys join ours; a key ours has not changed since is theirs.
    ours.setValue(QStringLiteral("zapOnUninstall"), true);
    ours.sync();
    QCOMPARE(ours.stringValue(QStringLiteral("appTheme")), QStringLiteral("dark"));
    UserDefaults reopened(path);
    QCOMPARE(reopened.stringValue(QStringLiteral("appTheme")), QStringLiteral("dark"));
    QCOMPARE(reopened.stringValue(QStringLiteral("viewMode")), QStringLiteral("grid"));
    QCOMPARE(reopened.boolValue(QStringLiteral("zapOnUninstall")), true);
}

void tst_UserDefaults::everyChangeOfProgramsWritingAtOnceLands()
{
    // Each program waits its turn for each change, and gives up on a file
    // held past its wait: whatever it could not write then goes with a
    // later write, the last one as it ends.
    constexpr int writers = 6;
    constexpr int changes = 100;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int writer = 0; writer < writers; ++writer) {
        auto& program = programs.emplace_back(std::make_unique<QProcess>());
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(QCoreApplication::applicationFilePath(),
                       {QString::fromLatin1(writerFlag), path, QStringLiteral("writer%1.").arg(writer),
                        QString::number(changes)});
        QVERIFY(program->waitForStarted());
    }
    for (const auto& program : programs)
        program->closeWriteChannel();
    for (const auto& program : programs) {
        QVERIFY(program->waitForFinished(60000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
    }

    UserDefaults written(path);
    QStringList missing;
    for (int writer = 0; writer < writers; ++writer) {
        for (int n = 0; n < changes; ++n) {
            const QString key = QStringLiteral("writer%1.%2").arg(writer).arg(n);
            if (written.integerValue(key) != n)
                missing += key;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 changes lost: %3")
                                               .arg(missing.size())
                                               .arg(writers * changes)
                                               .arg(missing.join(u' '))));
}

void tst_UserDefaults::heldFileFailsTheChangeWithinItsWait()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    UserDefaults defaults(path);
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
    const QByteArray before = readBytes(path);
    QSignalSpy failures(&defaults, &UserDefaults::saveFailureChanged);

    // Another program stopped while it held the file: the change waits a
    // moment, is told as unsaved, and stays in the store.
    QLockFile held(path + QStringLiteral(".lock"));
    QVERIFY(held.lock());
    defaults.setLockWait(50);
    defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("dark"));
    QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::busy);
    QCOMPARE(defaults.status(), QSettings::AccessError);
    QCOMPARE(defaults.stringValue(QStringLiteral("appTheme")), QStringLiteral("dark"));
    QCOMPARE(readBytes(path), before);
    defaults.setValue(QStringLiteral("zapOnUninstall"), true);
    QCOMPARE(failures.count(), 1);

    // Once it lets go, the next change carries the earlier ones with it.
    held.unlock();
    defaults.setValue(QStringLiteral("greedyUpdates"), true);
    QCOMPARE(defaults.saveFailure(), std::nullopt);
    QCOMPARE(failures.count(), 2);
    UserDefaults reopened(path);
    QCOMPARE(reopened.stringValue(QStringLiteral("viewMode")), QStringLiteral("list"));
    QCOMPARE(reopened.stringValue(QStringLiteral("appTheme")), QStringLiteral("dark"));
    QCOMPARE(reopened.boolValue(QStringLiteral("zapOnUninstall")), true);
    QCOMPARE(reopened.boolValue(QStringLiteral("greedyUpdates")), true);
}

void tst_UserDefaults::heldFileIsWaitedForOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    UserDefaults defaults(path);
    QLockFile held(path + QStringLiteral(".lock"));
    QVERIFY(held.lock());
    defaults.setLockWait(0);
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
    QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::busy);

    // Found held once, the file is not waited for again: were it, these
    // changes would hold the test for a day.
    defaults.setLockWait(24 * 60 * 60 * 1000);
    defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
    defaults.remove(QStringLiteral("viewMode"));
    QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::busy);
    QCOMPARE(defaults.stringValue(QStringLiteral("appTheme")), QStringLiteral("Dark"));
}

void tst_UserDefaults::aLastSaveWaitsForAHeldFile_data()
{
    QTest::addColumn<QString>("save");
    QTest::newRow("the store's end") << QStringLiteral("end");
    QTest::newRow("a sync") << QStringLiteral("sync");
    QTest::newRow("the save at quit") << QStringLiteral("quit");
}

void tst_UserDefaults::aLastSaveWaitsForAHeldFile()
{
    QFETCH(QString, save);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    std::unique_ptr<UserDefaults> own;
    if (save == u"quit")
        UserDefaults::setStandardFilePath(path);
    else
        own = std::make_unique<UserDefaults>(path);
    UserDefaults& defaults = own ? *own : UserDefaults::standard();

    // Found held once, the changes that follow do not wait for the file.
    LockLetGoAtFirstLook held(path);
    QVERIFY(held.hold());
    defaults.setLockWait(0);
    defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
    QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::busy);
    defaults.setLockWait(24 * 60 * 60 * 1000);
    defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
    QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::busy);

    // The last save waits its turn all the same.
    QVERIFY(held.letGoAtFirstLook());
    if (save == u"end") {
        own.reset();
    } else if (save == u"sync") {
        defaults.sync();
        QCOMPARE(defaults.saveFailure(), std::nullopt);
    } else {
        UserDefaults::saveStandard();
        QCOMPARE(defaults.saveFailure(), std::nullopt);
    }
    UserDefaults reopened(path);
    QCOMPARE(reopened.stringValue(QStringLiteral("viewMode")), QStringLiteral("list"));
    QCOMPARE(reopened.stringValue(QStringLiteral("appTheme")), QStringLiteral("Dark"));
}

void tst_UserDefaults::changesNoSaveCarriedAreNamedAtTheEnd()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    QLockFile held(path + QStringLiteral(".lock"));
    QVERIFY(held.lock());
    {
        UserDefaults defaults(path);
        defaults.setLockWait(0);
        defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
        defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("tarnova: the settings file %1 could not be written; these "
                                                       "changes are lost: appTheme, viewMode")
                                            .arg(path)));
    }
    QVERIFY(!QFileInfo::exists(path));
}

void tst_UserDefaults::aRetryKeepsANewerChangeOfAnotherProgram_data()
{
    // The file holds appTheme Dark, and viewMode as stored here; this store
    // changes viewMode to "list" while another program holds the file, which
    // then, free again, another program writes before this store's retry.
    QTest::addColumn<QVariant>("stored");
    // Their change: a key and its value; an invalid value removes the key.
    QTest::addColumn<QString>("theirKey");
    QTest::addColumn<QVariant>("theirValue");
    // How they make it: "" as the window does, "command" as `--set-default`
    // and `--remove-default` do, written even where the key held the value
    // already, "and back" as the window does after a change to "columns".
    QTest::addColumn<QString>("how");
    // Changed here once more after theirs, failing as well; invalid: not.
    QTest::addColumn<QVariant>("ourLater");
    QTest::addColumn<QVariant>("viewMode");
    // Whether the retry changed what this store holds for viewMode.
    QTest::addColumn<bool>("taken");
    // The count of viewMode's changes the file keeps, written there by hand
    // before this store's change; invalid: as the store wrote it.
    QTest::addColumn<QVariant>("count");

    const QString viewMode = QStringLiteral("viewMode");
    const QString appTheme = QStringLiteral("appTheme");
    const QVariant grid(QStringLiteral("grid"));
    const QVariant list(QStringLiteral("list"));
    const QString command = QStringLiteral("command");
    QTest::newRow("set there since") << QVariant() << viewMode << grid << QString() << QVariant() << grid << true
                                     << QVariant();
    QTest::newRow("removed there since") << grid << viewMode << QVariant() << QString() << QVariant() << QVariant()
                                         << true << QVariant();
    QTest::newRow("set there to ours since") << QVariant() << viewMode << list << QString() << QVariant() << list
                                             << false << QVariant();
    QTest::newRow("another key set there since")
        << QVariant() << appTheme << QVariant(QStringLiteral("Light")) << QString() << QVariant() << list << false
        << QVariant();
    QTest::newRow("changed here again after theirs")
        << QVariant() << viewMode << grid << QString() << QVariant(QStringLiteral("columns"))
        << QVariant(QStringLiteral("columns")) << false << QVariant();
    // Their change ends at the value the key held when this store's change
    // failed: the file tells it all the same.
    QTest::newRow("set there to the value it held, by a command")
        << grid << viewMode << grid << command << QVariant() << grid << true << QVariant();
    QTest::newRow("removed there where it was absent, by a command")
        << QVariant() << viewMode << QVariant() << command << QVariant() << QVariant() << true << QVariant();
    QTest::newRow("set there and back since") << grid << viewMode << grid << QStringLiteral("and back") << QVariant()
                                              << grid << true << QVariant();
    QTest::newRow("another key set there to its value, by a command")
        << QVariant() << appTheme << QVariant(QStringLiteral("Dark")) << command << QVariant() << list << false
        << QVariant();

    // The file's count for viewMode, written there by hand: theirs still
    // tells their change, and ours counts on from it.
    const QVariant largest(std::numeric_limits<qint64>::max());
    QTest::newRow("set there to the value it held, by a command, from the largest count")
        << grid << viewMode << grid << command << QVariant() << grid << true << largest;
    QTest::newRow("set there to the value it held, by a command, from a negative count")
        << grid << viewMode << grid << command << QVariant() << grid << true << QVariant(qint64(-1));
    QTest::newRow("set there to the value it held, by a command, from a count that is no integer")
        << grid << viewMode << grid << command << QVariant() << grid << true << QVariant(2.5);
    QTest::newRow("another key set there since, ours from the largest count")
        << grid << appTheme << QVariant(QStringLiteral("Light")) << QString() << QVariant() << list << false
        << largest;
}

void tst_UserDefaults::aRetryKeepsANewerChangeOfAnotherProgram()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, theirKey);
    QFETCH(QVariant, theirValue);
    QFETCH(QString, how);
    QFETCH(QVariant, ourLater);
    QFETCH(QVariant, viewMode);
    QFETCH(bool, taken);
    QFETCH(QVariant, count);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    const QString key = QStringLiteral("viewMode");
    {
        UserDefaults earlier(path);
        earlier.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
        earlier.setValue(key, stored);
    }
    if (count.isValid()) {
        QCborMap file = QCborValue::fromCbor(readBytes(path)).toMap();
        QCborMap counts = file.value(UserDefaults::keyChangesKey()).toMap();
        counts.insert(key, QCborValue::fromVariant(count));
        file.insert(UserDefaults::keyChangesKey(), counts);
        writeBytes(path, file.toCborValue().toCbor());
    }
    UserDefaults ours(path);
    ours.setLockWait(0);
    ours.setRetryInterval(10);

    std::optional<QLockFile> held(std::in_place, path + QStringLiteral(".lock"));
    QVERIFY(held->lock());
    ours.setValue(key, QStringLiteral("list"));
    QCOMPARE(ours.saveFailure(), UserDefaults::SaveFailure::busy);
    held.reset();
    {
        UserDefaults theirs(path);
        if (how == u"and back")
            theirs.setValue(theirKey, QStringLiteral("columns"));
        if (how == u"command")
            theirs.setValueAsNewest(theirKey, theirValue);
        else
            theirs.setValue(theirKey, theirValue);
        QCOMPARE(theirs.saveFailure(), std::nullopt);
    }
    if (ourLater.isValid()) {
        held.emplace(path + QStringLiteral(".lock"));
        QVERIFY(held->lock());
        ours.setValue(key, ourLater);
        QCOMPARE(ours.saveFailure(), UserDefaults::SaveFailure::busy);
        held.reset();
    }

    QSignalSpy changes(&ours, &UserDefaults::valueChanged);
    QTRY_COMPARE(ours.saveFailure(), std::nullopt);
    QCOMPARE(ours.value(key), viewMode);
    QCOMPARE(changes.count(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(changes.first().first().toString(), key);
    UserDefaults reopened(path);
    QCOMPARE(reopened.value(key), viewMode);
    QCOMPARE(reopened.stringValue(QStringLiteral("appTheme")),
             theirKey == u"appTheme" ? theirValue.toString() : QStringLiteral("Dark"));
    // Nothing of the old change is left to write.
    ours.sync();
    QCOMPARE(UserDefaults(path).value(key), viewMode);
}

void tst_UserDefaults::aFailedWriteNamesTheFolderThatStoppedIt_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("a settings folder that cannot be written") << false;
    // As a dotfile manager leaves it: the folder is the user's, the file a
    // link into a folder of its own.
    QTest::newRow("a link into a folder that cannot be written") << true;
}

void tst_UserDefaults::aFailedWriteNamesTheFolderThatStoppedIt()
{
    QFETCH(bool, linked);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tarnova"));
    const QString dotfiles = dir.filePath(QStringLiteral("dotfiles"));
    const QString path = folder + QStringLiteral("/defaults.cbor");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(dotfiles));
    writeBytes(dotfiles + QStringLiteral("/defaults.cbor"), readableFile());
    if (linked)
        QVERIFY(QFile::link(QStringLiteral("../dotfiles/defaults.cbor"), path));
    else
        writeBytes(path, readableFile());
    // Everyone may pass; only the folder that stops the write is closed.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto closed = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QString stopping = linked ? dotfiles : folder;
    for (const QString& each : {dir.path(), folder, dotfiles})
        QVERIFY(QFile::setPermissions(each, each == stopping ? closed : open));
    // The file itself may be written; a read-only one is named as the file.
    QVERIFY(QFile::setPermissions(dotfiles + QStringLiteral("/defaults.cbor"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                      | QFileDevice::WriteOther));
    const auto reopen = qScopeGuard([&] { QFile::setPermissions(stopping, open); });
    {
        // Permissions do not stop the superuser, whom the tests may run as.
        const test::OrdinaryUser user;
        if (!user.held())
            QSKIP("this process cannot take an ordinary user's rights");
        UserDefaults defaults(path);
        defaults.setLockWait(0);
        QSignalSpy failures(&defaults, &UserDefaults::saveFailureChanged);
        defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
        QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::notWritable);
        QCOMPARE(defaults.saveFailureFolder(), linked ? QDir(stopping).canonicalPath() : stopping);
        QCOMPARE(failures.count(), 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("these changes are lost: viewMode$")));
    }
    QCOMPARE(readBytes(dotfiles + QStringLiteral("/defaults.cbor")), readableFile());
}

void tst_UserDefaults::specialFileCountsAsUnreadable_data()
{
    addSpecialFileRows();
}

void tst_UserDefaults::specialFileCountsAsUnreadable()
{
    QFETCH(SpecialFileKind, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    SpecialFile special(kind, path);
    const QPair<mode_t, ino_t> node = nodeAt(path);
    const QDateTime now(QDate(2026, 12, 15), QTime(1, 40), Qt::UTC);
    const QString kept = path + QStringLiteral(".unreadable-2026-12-15T01-40-00");
    {
        // Neither the start nor a look waits on it.
        UserDefaults defaults(path, nullptr, [now] { return now; });
        QCOMPARE(defaults.status(), QSettings::AccessError);
        defaults.sync();
        QCOMPARE(nodeAt(path), node);

        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("tarnova: the settings file %1 could not be read; it is kept as %2")
                                            .arg(path, kept)));
        defaults.setValue(QStringLiteral("viewMode"), QStringLiteral("list"));
        QCOMPARE(defaults.saveFailure(), std::nullopt);
        QCOMPARE(nodeAt(kept), node);
    }
    UserDefaults reopened(path);
    QCOMPARE(reopened.status(), QSettings::NoError);
    QCOMPARE(reopened.stringValue(QStringLiteral("viewMode")), QStringLiteral("list"));
}

void tst_UserDefaults::failedChangeIsSavedByItselfOnceItCan_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("held by another program") << true;
    // Permission bits do not stop root, who runs the tests: a file where the
    // folder goes stops anyone.
    QTest::newRow("a file where its folder goes") << false;
}

void tst_UserDefaults::failedChangeIsSavedByItselfOnceItCan()
{
    QFETCH(bool, held);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tarnova"));
    const QString path = folder + QStringLiteral("/defaults.cbor");
    UserDefaults defaults(path);
    defaults.setLockWait(0);
    defaults.setRetryInterval(10);
    QSignalSpy failures(&defaults, &UserDefaults::saveFailureChanged);

    std::optional<QLockFile> lock;
    if (held) {
        lock.emplace(path + QStringLiteral(".lock"));
        QVERIFY(lock->lock());
    } else {
        QVERIFY(QDir(folder).removeRecursively());
        writeBytes(folder, "not a folder\n");
    }
    defaults.setValue(QStringLiteral("lastUpdateCheckDate"), QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC));
    QVERIFY(defaults.saveFailure().has_value());
    QCOMPARE(failures.count(), 1);

    // The way cleared, the change is written with no further change.
    if (held) {
        lock->unlock();
    } else {
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkdir(folder));
    }
    QTRY_COMPARE(defaults.saveFailure(), std::nullopt);
    QCOMPARE(failures.count(), 2);
    QCOMPARE(defaults.status(), QSettings::NoError);
    UserDefaults reopened(path);
    QCOMPARE(reopened.dateValue(QStringLiteral("lastUpdateCheckDate")),
             QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC));
}

void tst_UserDefaults::standardStoreSavesEveryTypeBeforeItEnds()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    writeBytes(path, readableFile());
    UserDefaults::setStandardFilePath(path);
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setLockWait(0);
    const QVariantMap ignored{{QStringLiteral("slack"), QDateTime(QDate(2026, 11, 2), QTime(7, 15), Qt::UTC)}};
    defaults.setValue(QStringLiteral("adoptIgnoredDates"), ignored);
    {
        QLockFile held(path + QStringLiteral(".lock"));
        QVERIFY(held.lock());
        defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
        QCOMPARE(defaults.saveFailure(), UserDefaults::SaveFailure::busy);
    }
    UserDefaults::saveStandard();
    QCOMPARE(defaults.saveFailure(), std::nullopt);

    UserDefaults reopened(path);
    QCOMPARE(reopened.stringValue(QStringLiteral("appTheme")), QStringLiteral("Dark"));
    QCOMPARE(reopened.dictionaryValue(QStringLiteral("adoptIgnoredDates")), ignored);
    QCOMPARE(reopened.dictionaryValue(QStringLiteral("adoptIgnoredDates"))->value(QStringLiteral("slack")).metaType(),
             QMetaType::fromType<QDateTime>());
    QCOMPARE(reopened.dateValue(QStringLiteral("lastUpdateCheckDate")), QDateTime(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC));
    QCOMPARE(reopened.boolValue(QStringLiteral("zapOnUninstall")), true);
    QCOMPARE(reopened.stringValue(QStringLiteral("updateFeedURL")), QStringLiteral("https://example.org/releases/latest"));
}

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], writerFlag) == 0)
        return writerMain(argc, argv);
    QCoreApplication application(argc, argv);
    tst_UserDefaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_UserDefaults.moc"

// Every file the program writes, written where the system lets no file grow
// past a few bytes (a full disk or a file-size limit as the writer meets
// it), or where the file is a mount point that nothing can replace: the
// file that was there stays byte for byte, nothing is left beside it, and
// the writer says that it failed, and why. Each write runs in a child of the
// test: under RLIMIT_FSIZE, with SIGXFSZ ignored so that the write itself
// fails rather than the process, or in a user and mount namespace of its
// own where the machine allows one.

#include "FileTree.h"

#include "catalog/IconDiskCache.h"
#include "support/Localizable.h"
#include "support/UserDefaults.h"
#include "views/help_setup/BrewfileFiles.h"
#include "views/settings/LoginItemManaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaEnum>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

const char* const childFlag = "--write-under-limit";

// What a child reports: the writer said it failed.
constexpr int failureReported = 3;
// What a child in a namespace reports: no file can be bound here.
constexpr int notPossibleHere = 77;

QString bigText()
{
    return QString(10 * 1024, u'x');
}

QStringList manyTokens()
{
    QStringList tokens;
    for (int n = 0; n < 400; ++n)
        tokens.append(QStringLiteral("cask-%1").arg(n));
    return tokens;
}

QString settingsPath(const QString& root)
{
    return root + QStringLiteral("/config/Tarnova/defaults.cbor");
}

QString autostartFolder(const QString& root)
{
    return root + QStringLiteral("/autostart");
}

// One write, as the program makes it; when it was told as failed, the reason
// it gave (empty where it gives none).
std::optional<QString> writeFailure(const QString& writer, const QString& root)
{
    if (writer == u"settings") {
        UserDefaults defaults(settingsPath(root));
        defaults.setValue(QStringLiteral("note"), bigText());
        defaults.sync();
        if (defaults.status() == QSettings::NoError || !defaults.saveFailure())
            return std::nullopt;
        return QString::fromLatin1(
            QMetaEnum::fromType<UserDefaults::SaveFailure>().valueToKey(int(*defaults.saveFailure())));
    }
    if (writer == u"brewfile") {
        const QString home = root + QStringLiteral("/home");
        const BrewfileNote note = exportBrewfile(home + QStringLiteral("/Brewfile"), manyTokens(), home).note;
        return note.isFailure ? std::optional(note.message) : std::nullopt;
    }
    if (writer == u"autostart") {
        SystemLoginItemManager entries(root + QStringLiteral("/bin/") + QString(300, u't'), autostartFolder(root));
        try {
            entries.setEnabled(true);
        } catch (const LoginItemError&) {
            return QString();
        }
        return std::nullopt;
    }
    if (writer == u"icon") {
        IconDiskCache cache(root + QStringLiteral("/icons"));
        try {
            const quint64 generation = cache.generation().result();
            if (cache.store(bigText().toUtf8(), QStringLiteral("firefox"), generation, true).result())
                return std::nullopt;
        } catch (...) {
        }
        return QString();
    }
    qFatal("unknown writer");
}

void limitFileSizes(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit {bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(125);
}

int childMain(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::optional<QString> reason
        = writeFailure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!reason)
        return 0;
    std::fputs(reason->toUtf8().constData(), stdout);
    return failureReported;
}

// Every file below the folder with its bytes.
QMap<QString, QByteArray> contentsBelow(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString& file : filesBelow(folder))
        contents.insert(file, readFile(folder + u'/' + file));
    return contents;
}

} // namespace

class tst_FailedWrites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aWriteThatFailsLeavesTheOldFile_data();
    void aWriteThatFailsLeavesTheOldFile();
};

void tst_FailedWrites::aWriteThatFailsLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("writer");
    // Room for the lock file the settings take on the way, not for any new
    // contents; none for a write over a mount point.
    QTest::addColumn<int>("limit");
    // The file bound over itself, when the write meets a mount point.
    QTest::addColumn<QString>("mounted");
    // What the writer says of why it failed.
    QTest::addColumn<QString>("reason");
    QTest::newRow("settings") << QStringLiteral("settings") << 1024 << QString() << QString();
    QTest::newRow("settings, from the command line") << QStringLiteral("settings command") << 1024 << QString()
                                                     << QString();
    QTest::newRow("Brewfile export") << QStringLiteral("brewfile") << 64 << QString() << QString();
    QTest::newRow("autostart entry") << QStringLiteral("autostart") << 64 << QString() << QString();
    QTest::newRow("icon cache") << QStringLiteral("icon") << 1024 << QString() << QString();
    const QString settings = QStringLiteral("config/Tarnova/defaults.cbor");
    QTest::newRow("settings, a mounted file") << QStringLiteral("settings") << 0 << settings
                                              << QStringLiteral("mountedFile");
    QTest::newRow("settings from the command line, a mounted file")
        << QStringLiteral("settings command") << 0 << settings
        << QStringLiteral("it is a mounted file, which cannot be replaced");
    QTest::newRow("Brewfile export, a mounted file")
        << QStringLiteral("brewfile") << 0 << QStringLiteral("home/Brewfile")
        << localized(QStringLiteral("shelfSetup.brewfile.export.mountedFile"), {QStringLiteral("~/Brewfile")});
}

void tst_FailedWrites::aWriteThatFailsLeavesTheOldFile()
{
    QFETCH(QString, writer);
    QFETCH(int, limit);
    QFETCH(QString, mounted);
    QFETCH(QString, reason);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (!mounted.isEmpty()
        && (unshare.isEmpty() || QProcess::execute(unshare, {QStringLiteral("-rm"), QStringLiteral("true")}) != 0))
        QSKIP("this machine makes no user and mount namespace");
    QTemporaryDir dir;
    const QString root = dir.path();
    {
        UserDefaults defaults(settingsPath(root));
        defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
        defaults.setValue(QStringLiteral("greedyUpdates"), true);
    }
    writeFile(root + QStringLiteral("/home/Brewfile"),
              "# Taps and comments of the user's own\ntap \"homebrew/cask-fonts\"\ncask \"firefox\"\n");
    SystemLoginItemManager(root + QStringLiteral("/bin/tarnova"), autostartFolder(root)).setEnabled(true);
    writeFile(root + QStringLiteral("/icons/firefox.png"), "an earlier icon");
    const QMap<QString, QByteArray> before = contentsBelow(root);
    QVERIFY(before.size() == 4);

    QProcess child;
    if (limit > 0)
        child.setChildProcessModifier([limit] { limitFileSizes(rlim_t(limit)); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    child.setProcessEnvironment(environment);
    QStringList command = writer == u"settings command"
        ? QStringList{QStringLiteral(TARNOVA_EXECUTABLE), QStringLiteral("--set-default"), QStringLiteral("note"),
                      bigText()}
        : QStringList{QCoreApplication::applicationFilePath(), QString::fromLatin1(childFlag), writer, root};
    if (!mounted.isEmpty())
        command = QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("mount --bind \"$1\" \"$1\" || exit 77; shift; exec \"$@\""),
                              QStringLiteral("sh"), root + u'/' + mounted}
            + command;
    child.start(mounted.isEmpty() ? command.takeFirst() : unshare, command);
    QVERIFY(child.waitForFinished(60000));
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.constData());
    if (!mounted.isEmpty() && child.exitCode() == notPossibleHere)
        QSKIP("no file can be bound here");
    if (writer == u"settings command") {
        QVERIFY2(child.exitCode() == 1, errors.constData());
        QVERIFY2(errors.contains("nothing was written"), errors.constData());
        QVERIFY2(QString::fromUtf8(errors).contains(reason), errors.constData());
    } else {
        QVERIFY2(child.exitCode() == failureReported, errors.constData());
        if (!reason.isEmpty())
            QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), reason);
    }
    // Every file that was there is as it was, and no other file is left.
    const QMap<QString, QByteArray> after = contentsBelow(root);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], childFlag) == 0)
        return childMain(argc, argv);
    QCoreApplication application(argc, argv);
    tst_FailedWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FailedWrites.moc"

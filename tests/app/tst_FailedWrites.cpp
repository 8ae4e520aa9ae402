// Every file the program writes, written where the system lets no file grow
// past a few bytes (a full disk or a file-size limit as the writer meets
// it): the file that was there stays byte for byte, nothing is left beside
// it, and the writer says that it failed. Each write runs in a child of the
// test under RLIMIT_FSIZE, with SIGXFSZ ignored so that the write itself
// fails rather than the process.

#include "FileTree.h"

#include "catalog/IconDiskCache.h"
#include "support/UserDefaults.h"
#include "views/help_setup/BrewfileFiles.h"
#include "views/settings/LoginItemManaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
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

// One write, as the program makes it; whether it was told as failed.
bool writeFailed(const QString& writer, const QString& root)
{
    if (writer == u"settings") {
        UserDefaults defaults(settingsPath(root));
        defaults.setValue(QStringLiteral("note"), bigText());
        defaults.sync();
        return defaults.status() != QSettings::NoError && defaults.saveFailure().has_value();
    }
    if (writer == u"brewfile")
        return exportBrewfile(root + QStringLiteral("/home/Brewfile"), manyTokens(), root + QStringLiteral("/home"))
            .note.isFailure;
    if (writer == u"autostart") {
        SystemLoginItemManager entries(root + QStringLiteral("/bin/") + QString(300, u't'), autostartFolder(root));
        try {
            entries.setEnabled(true);
        } catch (const LoginItemError&) {
            return true;
        }
        return false;
    }
    if (writer == u"icon") {
        IconDiskCache cache(root + QStringLiteral("/icons"));
        try {
            const quint64 generation = cache.generation().result();
            return !cache.store(bigText().toUtf8(), QStringLiteral("firefox"), generation, true).result();
        } catch (...) {
            return true;
        }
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
    return writeFailed(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? failureReported : 0;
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
    // contents.
    QTest::addColumn<int>("limit");
    QTest::newRow("settings") << QStringLiteral("settings") << 1024;
    QTest::newRow("settings, from the command line") << QStringLiteral("settings command") << 1024;
    QTest::newRow("Brewfile export") << QStringLiteral("brewfile") << 64;
    QTest::newRow("autostart entry") << QStringLiteral("autostart") << 64;
    QTest::newRow("icon cache") << QStringLiteral("icon") << 1024;
}

void tst_FailedWrites::aWriteThatFailsLeavesTheOldFile()
{
    QFETCH(QString, writer);
    QFETCH(int, limit);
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
    child.setChildProcessModifier([limit] { limitFileSizes(rlim_t(limit)); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    child.setProcessEnvironment(environment);
    if (writer == u"settings command") {
        child.start(QStringLiteral(TARNOVA_EXECUTABLE), {QStringLiteral("--set-default"), QStringLiteral("note"), bigText()});
    } else {
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childFlag), writer, root});
    }
    QVERIFY(child.waitForFinished(60000));
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.constData());
    if (writer == u"settings command") {
        QVERIFY2(child.exitCode() == 1, errors.constData());
        QVERIFY2(errors.contains("nothing was written"), errors.constData());
    } else {
        QVERIFY2(child.exitCode() == failureReported, errors.constData());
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

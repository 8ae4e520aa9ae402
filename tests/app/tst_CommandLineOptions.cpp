// The built program's own options as a user types them at a terminal with
// no display: nothing of Qt's windowing may be needed to answer them.

#include "app/LaunchArguments.h"

#include "PlantedLink.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace tarnova;

namespace {

// The defaults are also what a failed run returns: exit code -1 and two empty texts. No test
// expects -1, so comparing the exit code is what catches a program that hung or crashed; an empty
// standard error alone proves nothing.
struct Run {
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

} // namespace

// Each test starts the built program through run() as a separate process whose home folder is a
// temporary one, then judges it by exit code, output and the files left there. Exit code 0 means
// answered or written, 1 a refused write, 2 arguments that could not be used.
class tst_CommandLineOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void settingsOptionsStillWrite();
    void settingsOptionsWriteTheFileThePathReaches();
    void settingsOptionsFollowNoLinkAnotherUserPlanted_data();
    void settingsOptionsFollowNoLinkAnotherUserPlanted();

private:
    Run run(const QStringList& arguments);

    std::unique_ptr<QTemporaryDir> home_;
};

void tst_CommandLineOptions::initTestCase()
{
    // Checked once up front, since a missing program would otherwise show only as exit code -1 in
    // every later test.
    QVERIFY2(QFileInfo(QStringLiteral(TARNOVA_EXECUTABLE)).isExecutable(), TARNOVA_EXECUTABLE);
}

// Qt Test calls this before each test function and each data row. Assigning the new folder deletes
// the previous one, so no row sees settings or links an earlier one made.
void tst_CommandLineOptions::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
}

Run tst_CommandLineOptions::run(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display of any kind, and Qt left to pick its platform: a program
    // that made its application object would fail here.
    for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(name);
    environment.insert(QStringLiteral("HOME"), home_->path());
    // Set explicitly, because a value inherited from the caller would win over HOME and send the
    // writes to the caller's own settings. The tests look for the file at
    // .config/Tarnova/defaults.cbor below this home.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_->filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_->path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARNOVA_EXECUTABLE), arguments);
    // A program that does not start, runs past 30 seconds or crashes gives the default Run. If it
    // is still running, the QProcess destructor kills it on return.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void tst_CommandLineOptions::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QString>("standardError");

    const QString version = QStringLiteral("tarnova " TARNOVA_VERSION "\n");
    // A rejected argument is named first and the usage text follows: "firefox" gives "tarnova:
    // unexpected argument: firefox", a line break, then usage(). An option lacking its key or
    // value gets the usage text alone.
    const auto unexpected = [](const QString& argument) {
        return QStringLiteral("tarnova: unexpected argument: %1\n").arg(argument) + usage();
    };
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage() << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage() << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    // The Qt option and its value must be skipped together; otherwise "xcb" would count as a stray
    // word and give exit code 2.
    QTest::newRow("after a Qt option") << QStringList{"-platform", "xcb", "--version"} << 0 << version << QString();
    QTest::newRow("unknown option") << QStringList{"--verbose"} << 2 << QString() << unexpected("--verbose");
    QTest::newRow("-?") << QStringList{"-?"} << 2 << QString() << unexpected("-?");
    QTest::newRow("stray word") << QStringList{"firefox"} << 2 << QString() << unexpected("firefox");
    QTest::newRow("--set-default without a value") << QStringList{"--set-default", "viewMode"} << 2 << QString()
                                                   << usage();
    QTest::newRow("--remove-default without a key") << QStringList{"--remove-default"} << 2 << QString() << usage();
    const QString own = QStringLiteral("tarnova: nothing was written: tarnova.keyChanges is Tarnova's own record of "
                                       "changes, not a setting\n");
    // These arguments are well formed, so the refusal is exit code 1 with a reason, not 2 with the
    // usage text.
    QTest::newRow("--set-default of the store's own record")
        << QStringList{"--set-default", "tarnova.keyChanges", "x"} << 1 << QString() << own;
    QTest::newRow("--remove-default of the store's own record")
        << QStringList{"--remove-default", "tarnova.keyChanges"} << 1 << QString() << own;
}

void tst_CommandLineOptions::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);

    const Run result = run(arguments);
    // Standard error is compared first, so that a failure shows the program's own message rather
    // than a bare number.
    QCOMPARE(result.standardError, standardError);
    QCOMPARE(result.standardOutput, standardOutput);
    QCOMPARE(result.exitCode, exitCode);
}

void tst_CommandLineOptions::settingsOptionsStillWrite()
{
    const QString stored = home_->filePath(QStringLiteral(".config/Tarnova/defaults.cbor"));
    const Run set = run({QStringLiteral("--set-default"), QStringLiteral("homebrewAPIBaseURL"),
                         QStringLiteral("https://mirror.example.org/homebrew")});
    QCOMPARE(set.standardError, QString());
    QCOMPARE(set.exitCode, 0);
    QFile file(stored);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // CBOR keeps text as plain UTF-8 bytes, so the value can be searched for without decoding the
    // file.
    QVERIFY(file.readAll().contains("https://mirror.example.org/homebrew"));
    file.close();

    const Run removed = run({QStringLiteral("--remove-default"), QStringLiteral("homebrewAPIBaseURL")});
    QCOMPARE(removed.exitCode, 0);
    // Opened again by path to read what is there now. The file must still exist after its setting
    // is removed.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("mirror.example.org"));
}

void tst_CommandLineOptions::settingsOptionsWriteTheFileThePathReaches()
{
    // The settings folder is a link, and the settings file in it a link with
    // "..": the file written is the one the system reaches, not the user's
    // own file that the path's text would name.
    QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("other/deep")));
    QVERIFY(QDir(home_->path()).mkpath(QStringLiteral(".config")));
    // Only .config was made beforehand, because symlink() fails when the name is already taken.
    QCOMPARE(::symlink(QFile::encodeName(home_->filePath(QStringLiteral("other/deep"))).constData(),
                       QFile::encodeName(home_->filePath(QStringLiteral(".config/Tarnova"))).constData()),
             0);
    const QByteArray link = QFile::encodeName(home_->filePath(QStringLiteral("other/deep/defaults.cbor")));
    // The system resolves ".." from the folder the link really lies in, other/deep, which gives
    // other/real.cbor. Shortening the text .config/Tarnova/../real.cbor would give
    // .config/real.cbor instead. The target does not exist yet, so the program has to create it
    // through the link.
    QCOMPARE(::symlink("../real.cbor", link.constData()), 0);
    QFile own(home_->filePath(QStringLiteral(".config/real.cbor")));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("the user's own file\n");
    own.close();

    const Run set = run({QStringLiteral("--set-default"), QStringLiteral("second"), QStringLiteral("2")});
    QCOMPARE(set.standardError, QString());
    QCOMPARE(set.exitCode, 0);
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("the user's own file\n"));
    QFile settings(home_->filePath(QStringLiteral("other/real.cbor")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("second"));
}

void tst_CommandLineOptions::settingsOptionsFollowNoLinkAnotherUserPlanted_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to other settings of the user's") << true;
    QTest::newRow("a link to nothing yet") << false;
}

// The settings folder is shared as the system's temporary folder is, and
// the settings file in it a link that another user planted.
void tst_CommandLineOptions::settingsOptionsFollowNoLinkAnotherUserPlanted()
{
    QFETCH(bool, targetExists);
    const QString folder = home_->filePath(QStringLiteral(".config/Tarnova"));
    const QString stored = folder + QStringLiteral("/defaults.cbor");
    QFile own(home_->filePath(QStringLiteral("own.cbor")));
    QVERIFY(QDir(home_->path()).mkpath(QStringLiteral(".config/Tarnova")));
    QByteArray ownBytes;
    if (targetExists) {
        // The program itself writes a genuine settings file, which is then moved away. That frees
        // the name defaults.cbor for the link and gives it a target whose bytes can be compared
        // later.
        const Run earlier = run({QStringLiteral("--set-default"), QStringLiteral("viewMode"), QStringLiteral("grid")});
        QCOMPARE(earlier.exitCode, 0);
        QVERIFY(QFile::rename(stored, own.fileName()));
        QVERIFY(own.open(QIODevice::ReadOnly));
        ownBytes = own.readAll();
        own.close();
        QVERIFY(ownBytes.contains("grid"));
    }
    QVERIFY(tarnova::test::makeSharedFolder(folder));
    // Without the needed rights both rows end here as skipped, not failed.
    if (!tarnova::test::plantLink(stored, own.fileName()))
        QSKIP("only the superuser can give a link to another user");

    const Run set = run({QStringLiteral("--set-default"), QStringLiteral("viewMode"), QStringLiteral("list")});
    // The message names the link's path, not the file it points to.
    QCOMPARE(set.standardError,
             QStringLiteral("tarnova: nothing was written: cannot write the settings file %1: the file may not be "
                            "written\n")
                 .arg(stored));
    QCOMPARE(set.exitCode, 1);
    // For the link to nothing, this shows that the refused write did not create own.cbor through
    // it.
    QCOMPARE(own.exists(), targetExists);
    if (targetExists) {
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), ownBytes);
    }
    QVERIFY(QFileInfo(stored).isSymLink());
    // No temporary or lock file may stay behind. QDir::System is needed because Qt lists a link
    // with no target only under that filter.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("defaults.cbor")});
}

// Runs on a QCoreApplication, so the test needs no display either.
QTEST_GUILESS_MAIN(tst_CommandLineOptions)
#include "tst_CommandLineOptions.moc"

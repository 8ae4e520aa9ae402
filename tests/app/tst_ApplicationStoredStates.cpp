// The built program started on the settings users leave behind: every
// stored value it reads at start, written by the program's own settings
// store, then a start in a real X server with the catalogue from a server on
// this machine. Whatever was stored, the main window shows, the program keeps
// running and quits cleanly. The settings commands are run against settings
// files they cannot use, and a change that could not be saved is saved at
// quit with every other value as it was, unless a settings command changed
// it meanwhile.

#include "ProgramHarness.h"
#include "ProgramUnderTest.h"
#include "SpecialFile.h"

#include "support/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

enum class Damage { none, corrupt, truncated, pipe };

const QString settingsFile = QStringLiteral("/.config/Tarnova/defaults.cbor");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "%ROOT%" and "%API%" in stored texts name the row's folder and the loopback server.
QVariant substituted(const QVariant& value, const QString& root, const QString& api)
{
    if (value.metaType() != QMetaType::fromType<QString>())
        return value;
    return value.toString().replace(QStringLiteral("%ROOT%"), root).replace(QStringLiteral("%API%"), api);
}

} // namespace

class tst_ApplicationStoredStates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startsOnWhatWasStored_data();
    void startsOnWhatWasStored();
    void settingsCommandsSayWhenNothingWasWritten_data();
    void settingsCommandsSayWhenNothingWasWritten();
    void changeSavedAtQuitKeepsEveryType_data();
    void changeSavedAtQuitKeepsEveryType();

private:
    // Ctrl+Q in the main window; the exit status.
    int quitByKey(ProgramUnderTest& program);

    // One X server and catalogue for every row.
    std::unique_ptr<ProgramHarness> harness_;
    const Xdotool* xdotool_ = nullptr;
};

void tst_ApplicationStoredStates::initTestCase()
{
    // A settings file the program cannot read leaves it on its default
    // addresses; the harness's dead proxy keeps those requests here.
    harness_ = std::make_unique<ProgramHarness>(QStringLiteral(TARNOVA_EXECUTABLE));
    QVERIFY2(harness_->error().isEmpty(), qPrintable(harness_->error()));
    xdotool_ = &harness_->xdotool();
}

void tst_ApplicationStoredStates::cleanupTestCase()
{
    harness_.reset();
}

void tst_ApplicationStoredStates::startsOnWhatWasStored_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<Damage>("damage");
    // Keys pressed in an earlier run, which leaves its own state behind.
    QTest::addColumn<QString>("earlierRunKey");
    // Whether the served catalogue shows, or the error view.
    QTest::addColumn<bool>("catalogue");
    // "dark" or "light": how the menu bar strip must look; empty: either.
    QTest::addColumn<QString>("menuBar");

    const auto row = [](const char* name, QVariantMap stored, const QString& menuBar = {}) {
        QTest::newRow(name) << stored << Damage::none << QString() << true << menuBar;
    };
    const QString viewMode = QStringLiteral("viewMode");
    row("view mode grid", {{viewMode, QStringLiteral("grid")}});
    row("view mode list", {{viewMode, QStringLiteral("list")}});
    QTest::newRow("list chosen by key in an earlier run")
        << QVariantMap() << Damage::none << QStringLiteral("ctrl+2") << true << QString();
    QTest::newRow("sidebar hidden by key in an earlier run")
        << QVariantMap() << Damage::none << QStringLiteral("ctrl+alt+s") << true << QString();

    const QString theme = QStringLiteral("appTheme");
    row("theme System", {{theme, QStringLiteral("System")}});
    row("theme Light", {{theme, QStringLiteral("Light")}}, QStringLiteral("light"));
    row("theme Dark", {{theme, QStringLiteral("Dark")}}, QStringLiteral("dark"));
    row("theme Dark with a list", {{theme, QStringLiteral("Dark")}, {viewMode, QStringLiteral("list")}},
        QStringLiteral("dark"));
    row("theme of no known name", {{theme, QStringLiteral("dark")}});

    const QString textSize = QStringLiteral("catalogTextSize");
    row("text size standard", {{textSize, QStringLiteral("standard")}});
    row("text size largest", {{textSize, QStringLiteral("largest")}});

    const QString adopt = QStringLiteral("showAdoptApps");
    row("Show Adopt Apps on", {{adopt, true}});
    row("Show Adopt Apps off", {{adopt, false}});

    const QString period = QStringLiteral("analyticsPeriod");
    row("analytics period 30d", {{period, QStringLiteral("30d")}});
    row("analytics period 90d", {{period, QStringLiteral("90d")}});
    row("analytics period 365d", {{period, QStringLiteral("365d")}});

    const QString window = QStringLiteral("recentlyAddedWindow");
    row("recently added 30 days", {{window, 30}});
    row("recently added 60 days", {{window, 60}});
    row("recently added 90 days", {{window, 90}});

    const QString prefix = QStringLiteral("customBrewPrefix");
    row("custom brew prefix valid", {{prefix, QStringLiteral("%ROOT%/homebrew")}});
    row("custom brew prefix without brew", {{prefix, QStringLiteral("%ROOT%/home")}});
    row("custom brew prefix missing", {{prefix, QStringLiteral("%ROOT%/nowhere")}});

    row("makers' sources set", {{QStringLiteral("metadataReleaseAssetBaseURL"), QStringLiteral("%API%/metadata/")},
                                {QStringLiteral("iconMirrorBaseURL"), QStringLiteral("%API%/icons/")},
                                {QStringLiteral("iconRepositoryBaseURL"), QStringLiteral("%API%/repository/")},
                                {QStringLiteral("fallbackIconArchiveBaseURL"), QStringLiteral("%API%/archive/")}});
    row("makers' sources unset", {});

    row("consents withheld", {{QStringLiteral("analyticsEnabled"), false}, {QStringLiteral("crashReportingEnabled"), false}});
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addDays(-3);
    row("the other settings", {{QStringLiteral("greedyUpdates"), true},
                               {QStringLiteral("zapOnUninstall"), true},
                               {QStringLiteral("adoptIgnoredDates"), QVariantMap{{QStringLiteral("firefox"), earlier}}},
                               {QStringLiteral("maintenanceLastChecked"), earlier},
                               {QStringLiteral("maintenanceAdvisoryCount"), 3},
                               {QStringLiteral("NSInitialToolTipDelay"), 100},
                               {QStringLiteral("automaticallyChecksForUpdates"), false},
                               {QStringLiteral("lastUpdateCheckDate"), earlier}});
    row("values of other types", {{viewMode, 2},
                                  {theme, true},
                                  {textSize, 3},
                                  {adopt, QStringLiteral("no")},
                                  {period, 30},
                                  {window, QStringLiteral("30d")},
                                  {prefix, 5},
                                  {QStringLiteral("adoptIgnoredDates"), QStringLiteral("firefox")},
                                  {QStringLiteral("maintenanceLastChecked"), QStringLiteral("yesterday")}});

    QTest::newRow("corrupt settings file") << QVariantMap{{viewMode, QStringLiteral("list")}} << Damage::corrupt
                                           << QString() << false << QString();
    QTest::newRow("truncated settings file") << QVariantMap{{viewMode, QStringLiteral("list")}} << Damage::truncated
                                             << QString() << false << QString();
    // A blocking open of it would wait for a writer for good.
    QTest::newRow("a pipe for a settings file") << QVariantMap{{viewMode, QStringLiteral("list")}} << Damage::pipe
                                                << QString() << false << QString();
}

int tst_ApplicationStoredStates::quitByKey(ProgramUnderTest& program)
{
    if (!xdotool_->run({QStringLiteral("key"), QStringLiteral("ctrl+q")}))
        return -1;
    return program.finish();
}

void tst_ApplicationStoredStates::startsOnWhatWasStored()
{
    QFETCH(QVariantMap, stored);
    QFETCH(Damage, damage);
    QFETCH(QString, earlierRunKey);
    QFETCH(bool, catalogue);
    QFETCH(QString, menuBar);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString prefixMade = makeBrewPrefix(root.filePath(QStringLiteral("homebrew")));
    QVERIFY2(prefixMade.isEmpty(), qPrintable(prefixMade));
    ProgramUnderTest program(*harness_, root.path());

    const QString path = program.home() + settingsFile;
    {
        // As the program itself stores them.
        UserDefaults defaults(path);
        const QString api = harness_->catalogue().baseUrl().toString();
        defaults.setValue(QStringLiteral("homebrewAPIBaseURL"), api);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            defaults.setValue(it.key(), substituted(it.value(), root.path(), api));
        defaults.sync();
        QCOMPARE(defaults.status(), QSettings::NoError);
    }
    const QByteArray written = fileBytes(path);
    QVERIFY(!written.isEmpty());
    if (damage == Damage::corrupt)
        QVERIFY(writeFile(path, QByteArray("\xff\x00not what the store writes", 27)));
    if (damage == Damage::truncated)
        QVERIFY(writeFile(path, written.left(written.size() / 2)));
    std::optional<SpecialFile> pipe;
    if (damage == Damage::pipe) {
        QVERIFY(QFile::remove(path));
        pipe.emplace(SpecialFileKind::pipeWithWriter, path);
    }
    const QByteArray damaged = damage == Damage::pipe ? QByteArray() : fileBytes(path);
    // Read only once a regular file is there: a read of the pipe would wait.
    const auto savedAsList = [&path] { return nodeAt(path).first == S_IFREG && fileBytes(path).contains("list"); };

    if (!earlierRunKey.isEmpty()) {
        const QString started = program.startAndFocusMainWindow();
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // The View menu acts on the main window once it is the focused one.
        QTRY_VERIFY_WITH_TIMEOUT(program.windows().value(QStringLiteral("main")).value(QStringLiteral("active")).toBool(), 30000);
        QVERIFY(xdotool_->run({QStringLiteral("key"), earlierRunKey}));
        if (earlierRunKey == u"ctrl+2")
            QTRY_VERIFY_WITH_TIMEOUT(fileBytes(path).contains("list"), 30000);
        QCOMPARE(quitByKey(program), 0);
    }

    const QString started = program.startAndFocusMainWindow();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    // The first load has ended: the catalogue, or the view that says why there is none.
    const QString loaded = catalogue ? QStringLiteral("Mozilla Firefox") : QStringLiteral("Try Again");
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(loaded), 60000);
    QCOMPARE(program.process().state(), QProcess::Running);
    const QJsonObject main = program.windows().value(QStringLiteral("main"));
    QVERIFY(main.value(QStringLiteral("visible")).toBool());

    if (!menuBar.isEmpty()) {
        const QImage picture = program.picture(QStringLiteral("main"));
        QVERIFY(!picture.isNull());
        // The strip at the top, to the right of the menus' titles.
        const QColor strip = picture.pixelColor(picture.width() - 40, 3);
        QVERIFY2((strip.lightness() < 128) == (menuBar == u"dark"), qPrintable(strip.name()));
    }

    if (damage != Damage::none) {
        // A change (the list view) writes the settings: the file it could
        // not read is kept beside itself, byte for byte, and named once.
        QTRY_VERIFY_WITH_TIMEOUT(program.windows().value(QStringLiteral("main")).value(QStringLiteral("active")).toBool(), 30000);
        QVERIFY(xdotool_->run({QStringLiteral("key"), QStringLiteral("ctrl+2")}));
        QTRY_VERIFY_WITH_TIMEOUT(savedAsList(), 30000);
        QCOMPARE(quitByKey(program), 0);
        const QDir folder = QFileInfo(path).dir();
        const QStringList kept =
            folder.entryList({QStringLiteral("defaults.cbor.unreadable-*")}, QDir::Files | QDir::System);
        QCOMPARE(kept.size(), 1);
        if (damage == Damage::pipe)
            QCOMPARE(nodeAt(folder.filePath(kept.first())).first, mode_t(S_IFIFO));
        else
            QCOMPARE(fileBytes(folder.filePath(kept.first())), damaged);
        QCOMPARE(program.process().readAllStandardError().count("could not be read; it is kept as"), 1);
        return;
    }
    QCOMPARE(quitByKey(program), 0);
}

void tst_ApplicationStoredStates::settingsCommandsSayWhenNothingWasWritten_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("written");

    const QStringList set{QStringLiteral("--set-default"), QStringLiteral("viewMode"), QStringLiteral("list")};
    const QStringList remove{QStringLiteral("--remove-default"), QStringLiteral("appTheme")};
    QTest::newRow("set, nothing in the way") << QString() << set << true;
    QTest::newRow("remove, nothing in the way") << QString() << remove << true;
    QTest::newRow("set, a file where the folder goes") << QStringLiteral("file for folder") << set << false;
    // Nothing to remove, yet no settings could be there: told, not passed over.
    QTest::newRow("remove, a file where the folder goes") << QStringLiteral("file for folder") << remove << false;
    QTest::newRow("set, corrupt file") << QStringLiteral("corrupt") << set << false;
    QTest::newRow("remove, corrupt file") << QStringLiteral("corrupt") << remove << false;
    QTest::newRow("set, truncated file") << QStringLiteral("truncated") << set << false;
    QTest::newRow("set, a pipe for the file") << QStringLiteral("pipe") << set << false;
    QTest::newRow("remove, a pipe for the file") << QStringLiteral("pipe") << remove << false;
    // Waited for once; the holder gone right after the failure was told,
    // nothing is written late.
    QTest::newRow("set, the file held by another program") << QStringLiteral("held") << set << false;
}

void tst_ApplicationStoredStates::settingsCommandsSayWhenNothingWasWritten()
{
    QFETCH(QString, obstacle);
    QFETCH(QStringList, arguments);
    QFETCH(bool, written);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    const QString path = home + settingsFile;
    {
        UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("appTheme"), QStringLiteral("Dark"));
        defaults.sync();
    }
    // Tests run as root, whom permission bits do not stop: a file where the
    // settings folder belongs makes the write fail for anyone.
    QString kept = path;
    if (obstacle == u"file for folder") {
        kept = QFileInfo(path).absolutePath();
        QVERIFY(QDir(kept).removeRecursively());
        QVERIFY(writeFile(kept, "not a folder\n"));
    } else if (obstacle == u"corrupt") {
        QVERIFY(writeFile(path, "\xa3 half a map"));
    } else if (obstacle == u"truncated") {
        QVERIFY(writeFile(path, fileBytes(path).chopped(3)));
    }
    std::optional<SpecialFile> pipe;
    if (obstacle == u"pipe") {
        QVERIFY(QFile::remove(path));
        pipe.emplace(SpecialFileKind::pipeWithWriter, path);
    }
    std::optional<QLockFile> held;
    if (obstacle == u"held") {
        held.emplace(path + QStringLiteral(".lock"));
        QVERIFY(held->lock());
    }
    const QPair<mode_t, ino_t> node = nodeAt(kept);
    const QByteArray before = pipe ? QByteArray() : fileBytes(kept);

    QProcess command;
    command.setProcessEnvironment(harness_->environment(home, root.filePath(QStringLiteral("run"))));
    command.setReadChannel(QProcess::StandardError);
    command.start(QStringLiteral(TARNOVA_EXECUTABLE), arguments);
    QByteArray errors;
    if (held) {
        while (!errors.contains("nothing was written") && command.waitForReadyRead(Xdotool::commandTimeout))
            errors += command.readAllStandardError();
        held->unlock();
    }
    QVERIFY(command.waitForFinished(Xdotool::commandTimeout));
    errors += command.readAllStandardError();
    QVERIFY2(command.exitStatus() == QProcess::NormalExit, errors.constData());
    if (written) {
        QVERIFY2(command.exitCode() == 0, errors.constData());
        QVERIFY2(errors.isEmpty(), errors.constData());
        QVERIFY(fileBytes(path) != before);
        return;
    }
    QVERIFY2(command.exitCode() != 0, errors.constData());
    QVERIFY2(errors.contains("nothing was written") && errors.contains(QFile::encodeName(kept)), errors.constData());
    QCOMPARE(nodeAt(kept), node);
    if (!pipe)
        QCOMPARE(fileBytes(kept), before);
}

void tst_ApplicationStoredStates::changeSavedAtQuitKeepsEveryType_data()
{
    // The view stored before the start; empty: none.
    QTest::addColumn<QString>("stored");
    // A settings command run once the file is free, before the window tries
    // again; empty: none.
    QTest::addColumn<QStringList>("command");
    // The view in the file once the program has quit; empty: none.
    QTest::addColumn<QString>("saved");
    const QString viewMode = QStringLiteral("viewMode");
    const QString grid = QStringLiteral("grid");
    QTest::newRow("saved at quit") << grid << QStringList() << QStringLiteral("list");
    QTest::newRow("a newer --set-default stays")
        << QString() << QStringList{QStringLiteral("--set-default"), viewMode, grid} << grid;
    QTest::newRow("a newer --remove-default stays")
        << grid << QStringList{QStringLiteral("--remove-default"), viewMode} << QString();
    // The command ends at the value the file held when the window's change
    // failed: newer all the same.
    QTest::newRow("a newer --set-default of the value held stays")
        << grid << QStringList{QStringLiteral("--set-default"), viewMode, grid} << grid;
    QTest::newRow("a newer --remove-default of a key not held stays")
        << QString() << QStringList{QStringLiteral("--remove-default"), viewMode} << QString();
}

void tst_ApplicationStoredStates::changeSavedAtQuitKeepsEveryType()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, command);
    QFETCH(QString, saved);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString prefixMade = makeBrewPrefix(root.filePath(QStringLiteral("homebrew")));
    QVERIFY2(prefixMade.isEmpty(), qPrintable(prefixMade));
    ProgramUnderTest program(*harness_, root.path());
    const QString path = program.home() + settingsFile;
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addDays(-3);
    const QVariantMap ignored{{QStringLiteral("slack"), earlier}};
    {
        UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("homebrewAPIBaseURL"), harness_->catalogue().baseUrl().toString());
        defaults.setValue(QStringLiteral("adoptIgnoredDates"), ignored);
        defaults.setValue(QStringLiteral("lastUpdateCheckDate"), earlier);
        defaults.setValue(QStringLiteral("automaticallyChecksForUpdates"), false);
        defaults.setValue(QStringLiteral("maintenanceAdvisoryCount"), 3);
        if (!stored.isEmpty())
            defaults.setValue(QStringLiteral("viewMode"), stored);
        defaults.sync();
        QCOMPARE(defaults.status(), QSettings::NoError);
    }

    const QString started = program.startAndFocusMainWindow();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(QStringLiteral("Mozilla Firefox")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(program.windows().value(QStringLiteral("main")).value(QStringLiteral("active")).toBool(), 30000);
    // The list view chosen while another program holds the file: not saved,
    // and the window says so.
    const auto noticeShows = [&program] {
        const QStringList texts = program.texts(QStringLiteral("main"));
        return std::any_of(texts.begin(), texts.end(),
                           [](const QString& text) { return text.contains(QStringLiteral("couldn't save")); });
    };
    std::optional<QLockFile> held(std::in_place, path + QStringLiteral(".lock"));
    QVERIFY(held->lock());
    QVERIFY(xdotool_->run({QStringLiteral("key"), QStringLiteral("ctrl+2")}));
    QTRY_VERIFY_WITH_TIMEOUT(noticeShows(), 30000);
    if (!command.isEmpty()) {
        // Started while the file is held, the command waits for it and
        // takes it as it is freed, ahead of the window's next try; that try
        // then keeps the command's newer change, and the notice goes.
        QProcess settings;
        settings.setProcessEnvironment(program.environment());
        settings.setProcessChannelMode(QProcess::ForwardedChannels);
        settings.start(QStringLiteral(TARNOVA_EXECUTABLE), command);
        QVERIFY(settings.waitForStarted());
        held.reset();
        QVERIFY(settings.waitForFinished(Xdotool::commandTimeout));
        QCOMPARE(settings.exitStatus(), QProcess::NormalExit);
        QCOMPARE(settings.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!noticeShows(), 30000);
    }
    // Freed, and quit at once: what is left is written as the program ends.
    held.reset();
    QCOMPARE(quitByKey(program), 0);

    UserDefaults reopened(path);
    QCOMPARE(reopened.status(), QSettings::NoError);
    QCOMPARE(reopened.stringValue(QStringLiteral("viewMode")),
             saved.isEmpty() ? std::nullopt : std::optional(saved));
    const std::optional<QVariantMap> dates = reopened.dictionaryValue(QStringLiteral("adoptIgnoredDates"));
    QVERIFY(dates);
    QCOMPARE(dates->value(QStringLiteral("slack")).metaType(), QMetaType::fromType<QDateTime>());
    QCOMPARE(*dates, ignored);
    QCOMPARE(reopened.dateValue(QStringLiteral("lastUpdateCheckDate")), earlier);
    QCOMPARE(reopened.boolValue(QStringLiteral("automaticallyChecksForUpdates")), false);
    QCOMPARE(reopened.integerValue(QStringLiteral("maintenanceAdvisoryCount")), qint64(3));
    QCOMPARE(reopened.stringValue(QStringLiteral("homebrewAPIBaseURL")), harness_->catalogue().baseUrl().toString());
}

QTEST_GUILESS_MAIN(tst_ApplicationStoredStates)
#include "tst_ApplicationStoredStates.moc"

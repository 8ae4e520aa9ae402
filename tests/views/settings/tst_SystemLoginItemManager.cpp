/*
 * Checks how the login item is kept as a desktop entry in an XDG autostart folder, down to the
 * bytes on disk. A marker, X-Tarnova-Autostart=true in the [Desktop Entry] group, separates the
 * entries the manager may rewrite, move or delete from foreign ones, which have to survive
 * unchanged. Tests that need existing entries write them before they construct the manager,
 * because an entry under the earlier file name is taken over without a call to setEnabled(). Two
 * free functions, for the folder and for the quoting of Exec, are tested on their own with tables.
 */
#include "views/settings/LoginItemManaging.h"

#include "FileTree.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;
using tarnova::test::filesBelow;
using tarnova::test::readFile;
using tarnova::test::writeFile;

namespace {

// The blank in the path forces quoting, so the tests that enable the item also cover the quoted
// form of Exec.
const QString executable = QStringLiteral("/opt/My Apps/tarnova");

} // namespace

class tst_SystemLoginItemManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void autostartDirectory_data();
    void autostartDirectory();
    void execArgument_data();
    void execArgument();
    void enableThenDisable();
    void status_data();
    void status();
    void foreignEntryIsNeverTouched();
    void enablingAgainRevivesAHiddenEntry();
    void honoursXdgConfigHome();
    void refusesARelativeExecutable();
    void earlierEntryIsAdopted_data();
    void earlierEntryIsAdopted();
    void enablingBesideAForeignEarlierEntry();

private:
    // Replaced by init() before each test; destroying the old object removes its directory, so no
    // entry carries over.
    std::unique_ptr<QTemporaryDir> dir_;
    // init() does not create this folder. enableThenDisable() starts without it, so the manager
    // has to make the path itself.
    QString autostart() const { return dir_->filePath(QStringLiteral("config/autostart")); }
    QString entry() const { return autostart() + QStringLiteral("/io.github.tarnova.Tarnova.desktop"); }
    QString earlierEntry() const { return autostart() + QStringLiteral("/tarnova.desktop"); }
};

void tst_SystemLoginItemManager::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void tst_SystemLoginItemManager::autostartDirectory_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unset") << QString() << "/home/ada/.config/autostart";
    QTest::newRow("absolute") << "/var/cfg" << "/var/cfg/autostart";
    QTest::newRow("trailing slash") << "/var/cfg/" << "/var/cfg/autostart";
    // The XDG rules accept only absolute paths here, so "cfg" is treated like an unset variable
    // and the folder under the home directory is used.
    QTest::newRow("relative is ignored") << "cfg" << "/home/ada/.config/autostart";
}

void tst_SystemLoginItemManager::autostartDirectory()
{
    QFETCH(QString, configHome);
    QFETCH(QString, expected);
    QCOMPARE(xdgAutostartDirectory(configHome, QStringLiteral("/home/ada")), expected);
}

void tst_SystemLoginItemManager::execArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/usr/bin/tarnova" << "/usr/bin/tarnova";
    QTest::newRow("blank") << "/opt/My Apps/tarnova" << R"("/opt/My Apps/tarnova")";
    // Two layers of escaping add up. Quoting for Exec puts a backslash before the dollar sign, the
    // backtick and the double quote; escaping for a string value then doubles each of those
    // backslashes, so a$b ends up with two backslashes before the dollar sign.
    QTest::newRow("shell characters") << "/opt/a$b`c\"d/t" << R"("/opt/a\\$b\\`c\\"d/t")";
    // One backslash becomes two by the quoting and four by the string escaping.
    QTest::newRow("backslash") << R"(/opt/a\b)" << R"("/opt/a\\\\b")";
    // A percent sign starts a field code in Exec, so a literal one is doubled. That alone does not
    // call for quotes.
    QTest::newRow("percent") << "/opt/100%/t" << "/opt/100%%/t";
    // A real line break would end the key's line in the file; it is written as a backslash
    // followed by the letter n, inside quotes.
    QTest::newRow("line break") << "/opt/a\nb" << R"("/opt/a\nb")";
    // The tilde is reserved, so the argument is quoted, but unlike the dollar sign it takes no
    // backslash.
    QTest::newRow("tilde") << "/opt/~t" << R"("/opt/~t")";
}

void tst_SystemLoginItemManager::execArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(desktopEntryExecArgument(argument), expected);
}

void tst_SystemLoginItemManager::enableThenDisable()
{
    SystemLoginItemManager manager(executable, autostart());
    QVERIFY(!manager.isEnabled());

    manager.setEnabled(true);
    QVERIFY(manager.isEnabled());
    QCOMPARE(manager.entryPath(), entry());
    // Renamed into place: nothing else is left in the folder.
    QCOMPARE(filesBelow(autostart()), QStringList{QStringLiteral("io.github.tarnova.Tarnova.desktop")});
    const QByteArray contents = readFile(entry());
    QVERIFY(contents.startsWith("[Desktop Entry]\n"));
    QVERIFY(contents.contains("\nType=Application\n"));
    QVERIFY(contents.contains("\nExec=\"/opt/My Apps/tarnova\"\n"));
    QVERIFY(contents.contains("\nX-Tarnova-Autostart=true\n"));

    // Both switches are repeated: enabling has to accept the manager's own entry already in place,
    // and disabling has to accept that there is no file left to remove.
    manager.setEnabled(true);
    QVERIFY(manager.isEnabled());
    manager.setEnabled(false);
    QVERIFY(!manager.isEnabled());
    QVERIFY(!QFile::exists(entry()));
    manager.setEnabled(false);
    QVERIFY(!manager.isEnabled());
}

void tst_SystemLoginItemManager::status_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("enabled");
    // Ends in a line break so that a line appended by the rows below is a key of its own and still
    // belongs to the [Desktop Entry] group.
    const QByteArray ours = "[Desktop Entry]\nType=Application\nExec=/usr/bin/tarnova\nX-Tarnova-Autostart=true\n";
    QTest::newRow("ours") << ours << true;
    QTest::newRow("ours, hidden") << ours + "Hidden=true\n" << false;
    QTest::newRow("ours, hidden false") << ours + "Hidden=false\n" << true;
    // A marked entry is not enough to count as enabled: this key set to false switches it off just
    // as Hidden=true does.
    QTest::newRow("ours, switched off in GNOME") << ours + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("blanks around =") << QByteArray("[Desktop Entry]\nX-Tarnova-Autostart = true\n") << true;
    // The marker counts only in the main group. A reader that searched the whole file for the line
    // would report this entry as enabled.
    QTest::newRow("key in another group")
        << QByteArray("[Desktop Entry]\nType=Application\n[Desktop Action x]\nX-Tarnova-Autostart=true\n") << false;
    QTest::newRow("commented out") << QByteArray("[Desktop Entry]\n# X-Tarnova-Autostart=true\n") << false;
    QTest::newRow("foreign") << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n") << false;
    QTest::newRow("key false") << QByteArray("[Desktop Entry]\nX-Tarnova-Autostart=false\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_SystemLoginItemManager::status()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, enabled);
    writeFile(entry(), contents);
    QCOMPARE(SystemLoginItemManager(executable, autostart()).isEnabled(), enabled);
}

void tst_SystemLoginItemManager::foreignEntryIsNeverTouched()
{
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
    writeFile(entry(), foreign);
    SystemLoginItemManager manager(executable, autostart());

    // Disabling passes over a foreign entry without an error, whereas enabling below has to throw,
    // since it could not do its work without overwriting the file.
    manager.setEnabled(false);
    QCOMPARE(readFile(entry()), foreign);

    // Caught by hand because the error's code and text are checked as well, not just its type.
    try {
        manager.setEnabled(true);
        QFAIL("a foreign entry was overwritten");
    } catch (const LoginItemError& error) {
        QCOMPARE(error.code(), qint64(LoginItemError::foreignEntry));
        // The description must not contain the path of the autostart folder.
        QVERIFY(!error.errorDescription().contains(autostart()));
    }
    QCOMPARE(readFile(entry()), foreign);
    QVERIFY(!manager.isEnabled());
}

void tst_SystemLoginItemManager::enablingAgainRevivesAHiddenEntry()
{
    // Carries the marker, so the manager may replace it, but has an outdated Exec and is switched
    // off by Hidden.
    writeFile(entry(), "[Desktop Entry]\nExec=/old/tarnova\nX-Tarnova-Autostart=true\nHidden=true\n");
    SystemLoginItemManager manager(executable, autostart());
    QVERIFY(!manager.isEnabled());
    manager.setEnabled(true);
    QVERIFY(manager.isEnabled());
    // The entry is written anew, not patched: the Hidden line is gone and Exec names the current
    // executable instead of /old/tarnova.
    QVERIFY(!readFile(entry()).contains("Hidden"));
    QVERIFY(readFile(entry()).contains("Exec=\"/opt/My Apps/tarnova\""));
}

void tst_SystemLoginItemManager::honoursXdgConfigHome()
{
    const QString configHome = dir_->filePath(QStringLiteral("elsewhere"));
    // Has to be set before the manager is constructed, as this constructor gets no folder and
    // depends on the environment. The helper is scoped to this function and outlives the manager
    // declared after it.
    test::ScopedEnvironmentVariable variable("XDG_CONFIG_HOME", configHome);
    SystemLoginItemManager manager(executable);
    manager.setEnabled(true);
    QVERIFY(QFile::exists(configHome + QStringLiteral("/autostart/io.github.tarnova.Tarnova.desktop")));
    QVERIFY(manager.isEnabled());
    manager.setEnabled(false);
    QVERIFY(!QFile::exists(configHome + QStringLiteral("/autostart/io.github.tarnova.Tarnova.desktop")));
}

void tst_SystemLoginItemManager::refusesARelativeExecutable()
{
    SystemLoginItemManager manager(QStringLiteral("bin/tarnova"), autostart());
    // The refusal has to leave no entry behind, so the path must be checked before the file is put
    // in place.
    QVERIFY_THROWS_EXCEPTION(LoginItemError, manager.setEnabled(true));
    QVERIFY(!QFile::exists(entry()));
}

void tst_SystemLoginItemManager::earlierEntryIsAdopted_data()
{
    // Contents before and after, under the earlier and the current file
    // name; a null array is no file.
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("earlierAfter");
    QTest::addColumn<QByteArray>("currentAfter");
    QTest::addColumn<bool>("enabled");
    const QByteArray ours = "[Desktop Entry]\nType=Application\nExec=/usr/bin/tarnova\nX-Tarnova-Autostart=true\n";
    const QByteArray oursHidden = ours + "Hidden=true\n";
    // Differs from the other entry in its Exec line, so the comparison afterwards tells which of
    // the two files survived.
    const QByteArray oursNewer = "[Desktop Entry]\nExec=/opt/tarnova\nX-Tarnova-Autostart=true\n";
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
    const QByteArray none;

    // The file moves with its contents unchanged: Exec still reads /usr/bin/tarnova, although the
    // manager is constructed with another executable.
    QTest::newRow("ours moves") << ours << none << none << ours << true;
    // Taking over an entry must not switch it on again, so the Hidden line has to survive the
    // move.
    QTest::newRow("ours, switched off, moves and stays off") << oursHidden << none << none << oursHidden << false;
    QTest::newRow("foreign stays") << foreign << none << foreign << none << false;
    // When both files carry the marker, the one under the current name wins and the earlier one is
    // deleted, so the program is not listed twice.
    QTest::newRow("ours beside ours: the duplicate goes") << ours << oursNewer << none << oursNewer << true;
    // Moving would overwrite the foreign file, so both stay. The status follows the current name
    // alone and is therefore false, even though the earlier entry is marked and not hidden.
    QTest::newRow("ours beside a foreign current entry") << ours << foreign << ours << foreign << false;
    QTest::newRow("none") << none << ours << none << ours << true;
}

void tst_SystemLoginItemManager::earlierEntryIsAdopted()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, earlierAfter);
    QFETCH(QByteArray, currentAfter);
    QFETCH(bool, enabled);
    QDir().mkpath(autostart());
    if (!earlier.isNull())
        writeFile(earlierEntry(), earlier);
    if (!current.isNull())
        writeFile(entry(), current);

    SystemLoginItemManager manager(executable, autostart());

    QCOMPARE(manager.isEnabled(), enabled);
    // Existence is compared first, so the contents are read only where a file is expected.
    QCOMPARE(QFile::exists(earlierEntry()), !earlierAfter.isNull());
    QCOMPARE(QFile::exists(entry()), !currentAfter.isNull());
    if (!earlierAfter.isNull())
        QCOMPARE(readFile(earlierEntry()), earlierAfter);
    if (!currentAfter.isNull())
        QCOMPARE(readFile(entry()), currentAfter);
}

void tst_SystemLoginItemManager::enablingBesideAForeignEarlierEntry()
{
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
    writeFile(earlierEntry(), foreign);
    SystemLoginItemManager manager(executable, autostart());

    manager.setEnabled(true);
    QVERIFY(manager.isEnabled());
    // Disabling removes only the file under the current name; the foreign one keeps its contents
    // and is the only file left in the folder.
    manager.setEnabled(false);
    QVERIFY(!manager.isEnabled());
    QCOMPARE(readFile(earlierEntry()), foreign);
    QCOMPARE(filesBelow(autostart()), QStringList{QStringLiteral("tarnova.desktop")});
}

QTEST_GUILESS_MAIN(tst_SystemLoginItemManager)
#include "tst_SystemLoginItemManager.moc"

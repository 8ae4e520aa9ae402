/*
 * Writes askpass scripts into temporary folders and checks their text, what they do when run,
 * where they are put and which folders are refused. The tests give writeAskpassScript() either a
 * folder of its own or a set of root locations, wait for the task, and then inspect the disk or
 * the AskpassScriptError that came out. Scripts that were written are taken away again with
 * removeAskpassScript(). The folder tests rest on real owners, groups and modes, so rows that hand
 * a folder to another user or group need root and are skipped without it.
 */
#include "homebrew/AskpassScript.h"

#include "FakeBrew.h"
#include "TaskWaiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Uses lstat, so a link is judged itself and not what it points to. The mask drops the file type
// but keeps the setuid, setgid and sticky bits. If the call fails, the zeroed struct gives 0,
// which no test expects.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// mkpath() leaves the mode to the umask, so it is set explicitly afterwards. Only the last folder
// is changed; parents created on the way keep what the umask gave them.
QString makePrivateFolder(const QString& path)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

// Runs a script the way sudo does and returns what it printed.
QStringList runScript(const QString& script)
{
    QProcess process;
    // Started directly and not through a shell, so the script needs its execute bit and a valid
    // interpreter line of its own.
    process.start(script, {});
    if (!process.waitForFinished(30000))
        return {QStringLiteral("<did not finish>")};
    // Empty lines are dropped, so an empty argument printed by the executable does not show up in
    // the list.
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Returns the error that waiting for the task throws. If the script is written after all, the
// result is an unknown stage with an unknown kind, which no caller expects, so the comparison
// fails there. The default executable exists on ordinary systems, which leaves the folder as the
// reason for a failure.
AskpassScriptError writeFailure(const std::optional<QString>& directory, const AskpassScriptLocations& locations,
                                const std::optional<QString>& executable = QStringLiteral("/bin/true"))
{
    try {
        waitForTask(writeAskpassScript(QStringLiteral("keka"), directory, executable, locations));
    } catch (const AskpassScriptError& error) {
        return error;
    }
    return AskpassScriptError::fileSystem(AskpassFailureStage::unknown, HomebrewFailureKind::unknown);
}

} // namespace

class tst_AskpassScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scriptRunsTheExecutable_data();
    void scriptRunsTheExecutable();
    void removingDeletesScriptAndMarker();
    void folderUnderEachRoot_data();
    void folderUnderEachRoot();
    void refusesFoldersOthersCouldTouch_data();
    void refusesFoldersOthersCouldTouch();
    void parentsOthersCouldWriteTo_data();
    void parentsOthersCouldWriteTo();
    void createdParentsArePrivate();
    void withoutExecutable();
    void unavailableErrors_data();
    void unavailableErrors();
};

void tst_AskpassScript::scriptRunsTheExecutable_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("passed");

    QTest::newRow("plain") << "keka" << "keka";
    QTest::newRow("space, slash and semicolon go") << "a b/c;d" << "abcd";
    QTest::newRow("accents, digits and the five marks stay") << "café-2_x+y@z.1" << "café-2_x+y@z.1";
    // The quote, dollar sign, brackets, space and backticks are removed while the letters between
    // them stay, so the command text survives only as one harmless-looking word.
    QTest::newRow("quotes and substitutions go") << "it's$(touch pwned)`id`" << "itstouchpwnedid";
    // All characters are filtered out, so the script passes an empty token.
    QTest::newRow("nothing left") << "/;'" << "";
}

void tst_AskpassScript::scriptRunsTheExecutable()
{
    QFETCH(QString, token);
    QFETCH(QString, passed);

    QTemporaryDir root;
    // This folder and the one of the executable contain an apostrophe and spaces, so the script
    // only works if it quotes both paths properly for the shell.
    const QString folder = makePrivateFolder(root.filePath(QStringLiteral("it's a folder")));
    QDir().mkpath(root.filePath(QStringLiteral("the app's bin")));
    const QString executable = root.filePath(QStringLiteral("the app's bin/Tar nova"));
    QFile app(executable);
    QVERIFY(app.open(QIODevice::WriteOnly));
    // Prints each argument on a line of its own, which lets runScript() hand back the argument
    // list as the executable saw it.
    app.write("#!/bin/sh\nfor word; do printf '%s\\n' \"$word\"; done\n");
    app.close();
    // The owner needs read access as well as execute, because the shell has to open the file to
    // interpret it.
    QVERIFY(app.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const QString script = waitForTask(writeAskpassScript(token, folder, executable, {}));

    QCOMPARE(QFileInfo(script).path(), folder);
    // The name is "askpass-" followed by an upper-case UUID without braces, in groups of 8, 4, 4,
    // 4 and 12 digits.
    QVERIFY(QRegularExpression(QStringLiteral("^askpass-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.sh$"))
                .match(QFileInfo(script).fileName())
                .hasMatch());
    QCOMPARE(modeOf(script), mode_t(0700));
    // The marker must not exist yet, as its presence is what stands for a cancelled prompt.
    QVERIFY(!QFile::exists(askpassCancelMarkerPath(script)));
    QFile text(script);
    QVERIFY(text.open(QIODevice::ReadOnly));
    // The text is built from the filtered token, not the one handed in, and the marker is the
    // script's own path with ".cancelled" added.
    QCOMPARE(QString::fromUtf8(text.readAll()),
             askpassScriptText(executable, passed, script + QStringLiteral(".cancelled")));

    // The filter keeps strings with at least one character. In the row where nothing is left of
    // the token it removes the empty entry, just as runScript() drops the blank line, so three
    // entries are compared instead of four.
    QCOMPARE(runScript(script), (QStringList{QStringLiteral("--askpass"), passed,
                                             QStringLiteral("--askpass-cancel-marker"),
                                             script + QStringLiteral(".cancelled")})
                                    .filter(QRegularExpression(QStringLiteral("."))));
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("pwned"))));
    waitForTask(removeAskpassScript(script));
}

void tst_AskpassScript::removingDeletesScriptAndMarker()
{
    QTemporaryDir root;
    FakeBrewBuilder fake;
    // The prompt's cancel: the executable leaves the marker it was given.
    const QString executable = fake.writeScript(QStringLiteral("tarnova"), "touch \"$4\"\nexit 1\n");
    const QString folder = makePrivateFolder(root.filePath(QStringLiteral("scripts")));

    const QString cancelled = waitForTask(writeAskpassScript(QStringLiteral("keka"), folder, executable, {}));
    // The executable gets --askpass, the token, --askpass-cancel-marker and the marker path, so
    // "$4" is the marker. Its exit status 1 has to come through the script unchanged.
    QVERIFY(QProcess::execute(cancelled, {}) == 1);
    QVERIFY(QFile::exists(askpassCancelMarkerPath(cancelled)));
    waitForTask(removeAskpassScript(cancelled));
    QVERIFY(!QFile::exists(cancelled));
    QVERIFY(!QFile::exists(askpassCancelMarkerPath(cancelled)));

    // This script is never run, so it has no marker, and removing it must work all the same. The
    // listing at the end shows that neither round left anything in the folder.
    const QString answered = waitForTask(writeAskpassScript(QStringLiteral("keka"), folder, executable, {}));
    waitForTask(removeAskpassScript(answered));
    QVERIFY(!QFile::exists(answered));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_AskpassScript::folderUnderEachRoot_data()
{
    QTest::addColumn<bool>("applicationSupport");
    QTest::addColumn<bool>("runtime");
    QTest::addColumn<QString>("expectedRoot");

    // Both roots are available here, so the row fixes which of them is preferred.
    QTest::newRow("application support first") << true << true << "support";
    QTest::newRow("runtime folder without application support") << false << true << "runtime";
}

void tst_AskpassScript::folderUnderEachRoot()
{
    QFETCH(bool, applicationSupport);
    QFETCH(bool, runtime);
    QFETCH(QString, expectedRoot);

    QTemporaryDir root;
    AskpassScriptLocations locations;
    // The application support folder is only named and not created, so the writer has to make it,
    // including the level above. The runtime folder below exists beforehand and is private.
    if (applicationSupport)
        locations.applicationSupportFolder = root.filePath(QStringLiteral("support/deeper"));
    if (runtime)
        locations.runtimeFolder = makePrivateFolder(root.filePath(QStringLiteral("runtime")));

    const QString script
        = waitForTask(writeAskpassScript(QStringLiteral("keka"), std::nullopt, QStringLiteral("/bin/true"), locations));
    const QString folder = QFileInfo(script).path();
    // The script goes into a subfolder of the chosen root, and that subfolder must be closed to
    // everyone but its owner.
    QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("Tarnova"));
    QVERIFY2(folder.startsWith(root.filePath(expectedRoot)), qPrintable(folder));
    QCOMPARE(modeOf(folder), mode_t(0700));
    waitForTask(removeAskpassScript(script));
}

void tst_AskpassScript::refusesFoldersOthersCouldTouch_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("script folder is a link") << "link";
    QTest::newRow("script folder belongs to someone else") << "foreign";
    QTest::newRow("runtime folder open to others") << "open runtime";
    QTest::newRow("no root at all") << "none";
}

void tst_AskpassScript::refusesFoldersOthersCouldTouch()
{
    QFETCH(QString, setup);
    QTemporaryDir root;
    // This folder is private and belongs to the user, so in the link row the link itself is the
    // only thing to object to.
    const QString elsewhere = makePrivateFolder(root.filePath(QStringLiteral("elsewhere")));
    AskpassScriptLocations locations;

    if (setup == QStringLiteral("link")) {
        locations.applicationSupportFolder = makePrivateFolder(root.filePath(QStringLiteral("support")));
        QVERIFY(QFile::link(elsewhere, root.filePath(QStringLiteral("support/Tarnova"))));
    } else if (setup == QStringLiteral("foreign")) {
        if (::geteuid() != 0)
            QSKIP("handing a folder to another user needs root");
        locations.applicationSupportFolder = makePrivateFolder(root.filePath(QStringLiteral("support")));
        const QString foreign = makePrivateFolder(root.filePath(QStringLiteral("support/Tarnova")));
        // The folder keeps mode 0700, which leaves its owner as the only reason to refuse it.
        // Changing the owner is what needs root.
        QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    } else if (setup == QStringLiteral("open runtime")) {
        locations.runtimeFolder = root.filePath(QStringLiteral("runtime"));
        // Application support stays unset, so the writer has to turn to this runtime folder and
        // finds it writable by everyone.
        QDir().mkpath(locations.runtimeFolder);
        ::chmod(QFile::encodeName(locations.runtimeFolder).constData(), 0777);
    }

    const AskpassScriptError error = writeFailure(std::nullopt, locations);
    // All four setups must end in the same error at the directory stage, including the one where
    // no location is set.
    QCOMPARE(error, AskpassScriptError::fileSystem(AskpassFailureStage::directory, HomebrewFailureKind::askpassUnavailable));
    // In the link row this shows that nothing was written through the link before the refusal.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_AskpassScript::parentsOthersCouldWriteTo_data()
{
    QTest::addColumn<QString>("opened"); // relative to the temporary root
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("group"); // "shared", "own" or empty
    QTest::addColumn<bool>("refused");

    QTest::newRow("parent open to everyone") << "outer/inner/support" << 0777 << "" << true;
    // The folder "outer" lies two levels above the support folder. Whoever can write to it could
    // rename "inner" and put another folder in its place.
    QTest::newRow("a folder further up open to everyone") << "outer" << 0777 << "" << true;
    // With the sticky bit, only the owner of an entry, the owner of the folder or root may rename
    // or delete it, so others cannot replace the folder below.
    QTest::newRow("open parent with the sticky bit") << "outer/inner/support" << 01777 << "" << false;
    QTest::newRow("open to everyone behind a link") << "elsewhere" << 0777 << "" << true;
    QTest::newRow("parent writable by a shared group") << "outer/inner" << 0770 << "shared" << true;
    QTest::newRow("parent writable by the user's own group") << "outer/inner" << 0770 << "own" << false;
    QTest::newRow("parent readable by everyone") << "outer/inner" << 0755 << "" << false;
}

void tst_AskpassScript::parentsOthersCouldWriteTo()
{
    QFETCH(QString, opened);
    QFETCH(int, mode);
    QFETCH(QString, group);
    QFETCH(bool, refused);

    QTemporaryDir root;
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("outer/inner/support"))));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("elsewhere/support"))));
    AskpassScriptLocations locations;
    locations.applicationSupportFolder = root.filePath(QStringLiteral("outer/inner/support"));
    if (opened == QStringLiteral("elsewhere")) {
        // The path as written runs through private folders only.
        locations.applicationSupportFolder = root.filePath(QStringLiteral("support"));
        // Once resolved, the path leads through "elsewhere", which gets mode 0777 further down.
        // Checking only the parents in the written path would miss it.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere/support")), locations.applicationSupportFolder));
    }
    const QByteArray openedPath = QFile::encodeName(root.filePath(opened));
    if (group == QStringLiteral("shared")) {
        if (::geteuid() != 0)
            QSKIP("handing a folder to another group needs root");
        QCOMPARE(::chown(openedPath.constData(), ::geteuid(), 65534), 0);
    } else if (group == QStringLiteral("own")) {
        const struct passwd* user = ::getpwuid(::geteuid());
        const struct group* own = ::getgrgid(::getegid());
        // A group counts as the user's own when it bears the user's name and lists no members.
        // With anyone else in it, 0770 would open the folder to them, and the row would no longer
        // fit its expectation.
        if (!user || !own || std::strcmp(user->pw_name, own->gr_name) != 0 || (own->gr_mem && *own->gr_mem))
            QSKIP("this user has no group of its own");
        // The group is set explicitly because a new folder can inherit the group of its parent
        // instead.
        QCOMPARE(::chown(openedPath.constData(), ::geteuid(), ::getegid()), 0);
    }
    // chmod() ignores the umask, so the folder gets exactly the mode of the row, including the
    // sticky bit of 01777.
    QCOMPARE(::chmod(openedPath.constData(), static_cast<mode_t>(mode)), 0);

    if (refused) {
        QCOMPARE(writeFailure(std::nullopt, locations),
                 AskpassScriptError::fileSystem(AskpassFailureStage::directory, HomebrewFailureKind::askpassUnavailable));
        // A folder given straight is refused just the same.
        QCOMPARE(writeFailure(locations.applicationSupportFolder + QStringLiteral("/scripts"), {}),
                 AskpassScriptError::fileSystem(AskpassFailureStage::directory, HomebrewFailureKind::askpassUnavailable));
    } else {
        const QString script = waitForTask(
            writeAskpassScript(QStringLiteral("keka"), std::nullopt, QStringLiteral("/bin/true"), locations));
        QVERIFY(QFile::exists(script));
        waitForTask(removeAskpassScript(script));
    }
}

void tst_AskpassScript::createdParentsArePrivate()
{
    QTemporaryDir root;
    AskpassScriptLocations locations;
    locations.applicationSupportFolder = root.filePath(QStringLiteral("home/.local/share"));
    // With an empty umask, folders created with default permissions would be 0777, so 0700 can
    // only come from the writer itself. The umask holds for the whole process, and a failed check
    // returns from the test at once; that is why the outcome is stored and only checked after the
    // old value is back.
    const mode_t previous = ::umask(0);
    const TaskOutcome<QString> outcome = awaitTask(
        writeAskpassScript(QStringLiteral("keka"), std::nullopt, QStringLiteral("/bin/true"), locations));
    ::umask(previous);

    QVERIFY(outcome.value);
    // Each level is checked, since one open folder in the chain would be enough to let others
    // exchange what is below it.
    for (const char* folder : {"home", "home/.local", "home/.local/share", "home/.local/share/Tarnova"})
        QCOMPARE(modeOf(root.filePath(QString::fromLatin1(folder))), mode_t(0700));
    waitForTask(removeAskpassScript(*outcome.value));
}

void tst_AskpassScript::withoutExecutable()
{
    QTemporaryDir root;
    const QString folder = makePrivateFolder(root.filePath(QStringLiteral("scripts")));
    const AskpassScriptError error = writeFailure(folder, {}, std::nullopt);
    QCOMPARE(error, AskpassScriptError::executableUnavailable());
    // The folder itself is acceptable, so the missing executable is the only cause of the error,
    // and no partly written script may remain.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_AskpassScript::unavailableErrors_data()
{
    QTest::addColumn<int>("errorCase");
    QTest::addColumn<AskpassFailureStage>("stage");
    QTest::addColumn<HomebrewFailureKind>("kind");

    // A full disk keeps its own kind through both conversions, while EACCES in the next row
    // becomes the general askpassUnavailable.
    QTest::newRow("full disk while writing") << 0 << AskpassFailureStage::script << HomebrewFailureKind::storageFull;
    QTest::newRow("folder not creatable") << 1 << AskpassFailureStage::directory
                                          << HomebrewFailureKind::askpassUnavailable;
    QTest::newRow("no executable") << 2 << AskpassFailureStage::executable << HomebrewFailureKind::askpassUnavailable;
    QTest::newRow("anything else") << 3 << AskpassFailureStage::unknown << HomebrewFailureKind::askpassUnavailable;
}

void tst_AskpassScript::unavailableErrors()
{
    QFETCH(int, errorCase);
    QFETCH(AskpassFailureStage, stage);
    QFETCH(HomebrewFailureKind, kind);

    // The rows carry a number because the errors to convert differ in type: cases 0 to 2 are
    // AskpassScriptError values, and the default is a CancellationError, which has no stage and so
    // ends up as unknown.
    const auto convert = [errorCase] {
        switch (errorCase) {
        case 0:
            return askpassUnavailableError(
                AskpassScriptError::fileSystem(AskpassFailureStage::script, askpassFailureKind(ENOSPC)));
        case 1:
            return askpassUnavailableError(
                AskpassScriptError::fileSystem(AskpassFailureStage::directory, askpassFailureKind(EACCES)));
        case 2:
            return askpassUnavailableError(AskpassScriptError::executableUnavailable());
        default:
            return askpassUnavailableError(CancellationError());
        }
    };
    QCOMPARE(convert(), LocalHomebrewError::askpassUnavailable(stage, kind));
}

QTEST_GUILESS_MAIN(tst_AskpassScript)
#include "tst_AskpassScript.moc"

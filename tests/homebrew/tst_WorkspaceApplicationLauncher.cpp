/*
 * Puts small scripts in the place of the system's opener and checks what the launcher passes to
 * them and what it reports back. A successful launch gives no value; a failed one gives the text
 * that says why. The failures are rows of a table, each with its opener and the expected text.
 */
#include "homebrew/ApplicationLaunching.h"

#include "FakeBrew.h"
#include "TaskWaiting.h"

#include <QFile>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

class tst_WorkspaceApplicationLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handsThePathToTheOpener();
    void saysWhyNothingOpenedIt_data();
    void saysWhyNothingOpenedIt();
};

void tst_WorkspaceApplicationLauncher::handsThePathToTheOpener()
{
    FakeBrewBuilder fake;
    const QString opened = fake.filePath(QStringLiteral("opened"));
    // printf repeats its format for each argument, so every argument ends in a bar, and a path
    // split at its blanks would show several. The rename makes the file appear under its final
    // name only once it is whole.
    const QString opener = fake.writeScript(
        QStringLiteral("opener"), "printf '%s|' \"$@\" > \"$FAKE_BREW_DIR/opened.tmp\"\n"
                                  "mv \"$FAKE_BREW_DIR/opened.tmp\" \"$FAKE_BREW_DIR/opened\"\n");
    // Blanks and both kinds of quote would be altered if the path passed through a shell unquoted.
    const QString application = QStringLiteral("/Applications/Keka's \"Best\" App.app");

    WorkspaceApplicationLauncher launcher(opener);
    // Taken: nothing to say.
    QCOMPARE(waitForTask(launcher.openApplication(application)), std::nullopt);

    QVERIFY(QFile::exists(opened));
    QFile file(opened);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), application + u'|');
}

void tst_WorkspaceApplicationLauncher::saysWhyNothingOpenedIt_data()
{
    QTest::addColumn<QByteArray>("opener");
    QTest::addColumn<QString>("said");

    // As xdg-open answers on a desktop with nothing for the bundle's type.
    QTest::newRow("no method") << QByteArray("echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n")
                               << QStringLiteral("Nothing on this system could open Acme.app.\n\n"
                                                 "xdg-open: no method available for opening '/Applications/Acme.app'");
    // With nothing on standard error, the message is the first sentence alone, without the blank
    // line that sets off the opener's words.
    QTest::newRow("silent failure") << QByteArray("exit 4\n")
                                    << QStringLiteral("Nothing on this system could open Acme.app.");
    QTest::newRow("no opener") << QByteArray()
                               << QStringLiteral("Tarnova couldn't open Acme.app: this system has no "
                                                 "tarnova-no-such-opener to open applications with.");
}

void tst_WorkspaceApplicationLauncher::saysWhyNothingOpenedIt()
{
    QFETCH(QByteArray, opener);
    QFETCH(QString, said);

    FakeBrewBuilder fake;
    // A row without a script body names a program that does not exist, so starting it fails.
    WorkspaceApplicationLauncher launcher(opener.isEmpty() ? QStringLiteral("tarnova-no-such-opener")
                                                           : fake.writeScript(QStringLiteral("opener"), opener));
    QCOMPARE(waitForTask(launcher.openApplication(QStringLiteral("/Applications/Acme.app"))),
             std::optional<QString>(said));
}

QTEST_GUILESS_MAIN(tst_WorkspaceApplicationLauncher)
#include "tst_WorkspaceApplicationLauncher.moc"

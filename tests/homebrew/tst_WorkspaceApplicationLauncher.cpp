#include "homebrew/ApplicationLaunching.h"

#include "FakeBrew.h"

#include <QFile>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

class tst_WorkspaceApplicationLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handsThePathToTheOpener();
};

void tst_WorkspaceApplicationLauncher::handsThePathToTheOpener()
{
    FakeBrewBuilder fake;
    const QString opened = fake.filePath(QStringLiteral("opened"));
    const QString opener = fake.writeScript(
        QStringLiteral("opener"), "printf '%s|' \"$@\" > \"$FAKE_BREW_DIR/opened.tmp\"\n"
                                  "mv \"$FAKE_BREW_DIR/opened.tmp\" \"$FAKE_BREW_DIR/opened\"\n");
    const QString application = QStringLiteral("/Applications/Keka's \"Best\" App.app");

    WorkspaceApplicationLauncher launcher(opener);
    launcher.openApplication(application);

    QTRY_VERIFY(QFile::exists(opened));
    QFile file(opened);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), application + u'|');
}

QTEST_GUILESS_MAIN(tst_WorkspaceApplicationLauncher)
#include "tst_WorkspaceApplicationLauncher.moc"

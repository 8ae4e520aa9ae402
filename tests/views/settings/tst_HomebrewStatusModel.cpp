/*
 * Checks the texts and signals that the Homebrew pane of the settings window offers: the version
 * line, the date of the last scan, the cask count and the link to the website. The free functions
 * `brewStatusText` and `lastScanText` are called straight from tables of values. The model tests
 * go through `SettingsFixture`, which gives a window for a named scenario whose scanner, local
 * Homebrew service and web pages the test can change or read. Both ways meet in `showsTheService`,
 * where the model's scan date must equal what the free function returns.
 */
#include "views/settings/HomebrewStatusModel.h"

#include "SettingsFixture.h"
#include "TaskWaiting.h"
#include "TestSupport.h"

#include "operations/LocalHomebrewService.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

// QTest stores table cells by meta type, so an optional used as a column is declared here for
// addColumn() and QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

class tst_HomebrewStatusModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusText_data();
    void statusText();
    void lastScan_data();
    void lastScan();
    void showsTheService_data();
    void showsTheService();
    void aNewStoredPrefixMovesTheRadioGroup();
    void websiteOpensInTheBrowser();

private:
    // The shared web addresses are read from the standard defaults.
    ScopedStandardDefaults defaults_;
};

void tst_HomebrewStatusModel::statusText_data()
{
    QTest::addColumn<std::optional<QString>>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("found") << std::optional<QString>(QStringLiteral("4.6.3")) << "Installed (4.6.3)";
    QTest::newRow("not found") << std::optional<QString>() << "Not Found";
}

void tst_HomebrewStatusModel::statusText()
{
    QFETCH(std::optional<QString>, version);
    QFETCH(QString, text);
    QCOMPARE(brewStatusText(version), text);
}

void tst_HomebrewStatusModel::lastScan_data()
{
    QTest::addColumn<std::optional<QDateTime>>("scannedAt");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    const QDateTime moment(QDate(2026, 3, 14), QTime(21, 5), Qt::UTC);
    QTest::newRow("never") << std::optional<QDateTime>() << "en_US" << "Never";
    QTest::newRow("American English") << std::optional(moment) << "en_US" << "Mar 14, 2026, 9:05\u202fPM";
    // The abbreviated date names the month, as in every other date text of the program.
    QTest::newRow("German") << std::optional(moment) << "de_DE" << "14. M\u00e4rz 2026, 21:05";
}

void tst_HomebrewStatusModel::lastScan()
{
    QFETCH(std::optional<QDateTime>, scannedAt);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // Locale and zone are passed in, so neither the machine's language nor its time zone can shift
    // 21:05.
    QCOMPARE(lastScanText(scannedAt, QLocale(locale), QTimeZone("UTC")), text);
}

void tst_HomebrewStatusModel::showsTheService_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("count");
    QTest::newRow("brew found") << "brewFound" << true << "Installed (4.6.3)" << "12";
    QTest::newRow("brew missing") << "brewMissing" << false << "Not Found" << "0";
}

void tst_HomebrewStatusModel::showsTheService()
{
    QFETCH(QString, scenario);
    QFETCH(bool, found);
    QFETCH(QString, status);
    QFETCH(QString, count);
    SettingsFixture fixture;
    HomebrewStatusModel* model = fixture.window(scenario)->homebrew();
    QCOMPARE(model->brewFound(), found);
    QCOMPARE(model->brewStatusText(), status);
    QCOMPARE(model->installedCaskCountText(), count);
    QCOMPARE(model->architectureText(), QStringLiteral("x86_64"));
    QCOMPARE(model->lastScanText(), lastScanText(fixtureMoment()));
}

void tst_HomebrewStatusModel::aNewStoredPrefixMovesTheRadioGroup()
{
    SettingsFixture fixture;
    SettingsFixture::Scenario& scenario = fixture.scenario(QStringLiteral("brewFound"));
    HomebrewStatusModel* model = scenario.window->homebrew();
    HomebrewLocationSettingsModel* location = model->location();
    // Starts from the custom choice, so that the later move to the shared Linux prefix is a
    // visible change.
    waitForTask(location->select(HomebrewLocationChoice::custom));
    QCOMPARE(location->selection(), HomebrewLocationChoice::custom);
    // The spies are made after the selection above has finished, so its own signals are not
    // counted.
    QSignalSpy version(model, &HomebrewStatusModel::brewVersionChanged);
    QSignalSpy scans(model, &HomebrewStatusModel::installationSnapshotChanged);

    // Stored elsewhere (the help window's setup page, say): the pane follows.
    scenario.scanner->snapshot.installedCasks.clear();
    // The stored path ends in a slash and must still match the shared Linux choice. The scanner's
    // cask list was emptied first, so a count of 0 instead of the scenario's 12 proves that a new
    // scan was made.
    waitForTask(scenario.localHomebrew->setCustomBrewPrefix(QStringLiteral("/home/linuxbrew/.linuxbrew/")));
    QCOMPARE(location->selection(), HomebrewLocationChoice::linuxShared);
    QVERIFY(!location->invalidSelection());
    // The version was forgotten and read again, and the new scan shows.
    QCOMPARE(version.size(), 2);
    QVERIFY(model->brewFound());
    QVERIFY(scans.size() >= 1);
    QCOMPARE(model->installedCaskCountText(), QStringLiteral("0"));
}

void tst_HomebrewStatusModel::websiteOpensInTheBrowser()
{
    SettingsFixture fixture;
    SettingsFixture::Scenario& scenario = fixture.scenario(QStringLiteral("brewMissing"));
    scenario.window->homebrew()->openHomebrewWebsite();
    // The whole list is compared, so a second opened page would fail too.
    QCOMPARE(scenario.webPages->opened, QList<QUrl>{QUrl(QStringLiteral("https://brew.sh"))});
    QCOMPARE(scenario.window->homebrew()->websiteButtonTitle(), QStringLiteral("Visit brew.sh"));
}

QTEST_MAIN(tst_HomebrewStatusModel)
#include "tst_HomebrewStatusModel.moc"

/*
 * Drives the settings window's model through fixture scenarios and checks how its panes react to
 * being shown and hidden. The window's visibility and the selected section together decide whether
 * a pane is on screen, so the tests change one while the other stays put. The General pane may
 * report itself as shown only while both agree. The Homebrew pane has to come back with the stored
 * location, not with an edit that never became valid.
 */
#include "views/settings/SettingsWindowModel.h"

#include "SettingsFixture.h"
#include "TaskWaiting.h"

#include "operations/LocalHomebrewService.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

// Lets the optional choice pass through QVariant as a column of the data table. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<tarnova::HomebrewLocationChoice>)

// The settings window's model as the window's visibility and the tabs drive it.
class tst_SettingsWindowModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void generalPaneCountsAsShownOnlyOnScreen();
    void homebrewPaneDropsAnUnappliedEditWhenItComesBack_data();
    void homebrewPaneDropsAnUnappliedEditWhenItComesBack();
};

void tst_SettingsWindowModel::generalPaneCountsAsShownOnlyOnScreen()
{
    SettingsFixture fixture;
    SettingsFixture::Scenario& scenario = fixture.scenario(QStringLiteral("brewFound"));
    SettingsWindowModel& window = *scenario.window;
    GeneralSettingsModel& general = *window.general();
    QVERIFY(!window.windowVisible());
    QVERIFY(!general.shown());

    window.setWindowVisible(true);
    QVERIFY(general.shown());
    scenario.selection->setSection(SettingsSection::homebrew);
    QVERIFY(!general.shown());
    scenario.selection->setSection(SettingsSection::general);
    QVERIFY(general.shown());

    // Closed, the window is only hidden: its General pane is not on screen.
    window.setWindowVisible(false);
    QVERIFY(!general.shown());
    // Leaving General and returning to it while the window is hidden must not mark it as shown:
    // the section alone is not enough.
    scenario.selection->setSection(SettingsSection::about);
    scenario.selection->setSection(SettingsSection::general);
    QVERIFY(!general.shown());
    window.setWindowVisible(true);
    QVERIFY(general.shown());
}

void tst_SettingsWindowModel::homebrewPaneDropsAnUnappliedEditWhenItComesBack_data()
{
    QTest::addColumn<QString>("scenario");
    // A choice of the radio group, if any, then the text typed in the field, if any.
    QTest::addColumn<std::optional<HomebrewLocationChoice>>("choice");
    QTest::addColumn<QString>("typed");
    // Whether the pane leaves the screen with the window, else by another tab.
    QTest::addColumn<bool>("windowCloses");
    // An empty optional makes the test skip the select step, just as an empty text skips the
    // typing.
    const std::optional<HomebrewLocationChoice> none;
    QTest::newRow("a path typed, window closed")
        << "customPath+tab2" << none << "/opt/tools/missing/bin/brew" << true;
    QTest::newRow("a path typed, another tab") << "customPath+tab2" << none << "/opt/tools/missing/bin/brew" << false;
    QTest::newRow("a standard location without brew, window closed")
        << "brewFound+tab2" << std::optional(HomebrewLocationChoice::linuxHome) << QString() << true;
    // Both steps run here: the custom choice is selected first, then its field gets a text that is
    // no usable path.
    QTest::newRow("custom with an unusable field, window closed")
        << "brewFound+tab2" << std::optional(HomebrewLocationChoice::custom) << "nowhere" << true;
}

void tst_SettingsWindowModel::homebrewPaneDropsAnUnappliedEditWhenItComesBack()
{
    QFETCH(QString, scenario);
    QFETCH(std::optional<HomebrewLocationChoice>, choice);
    QFETCH(QString, typed);
    QFETCH(bool, windowCloses);
    SettingsFixture fixture;
    SettingsFixture::Scenario& parts = fixture.scenario(scenario);
    SettingsWindowModel& window = *parts.window;
    HomebrewLocationSettingsModel& location = *window.homebrew()->location();
    window.setWindowVisible(true);
    // The baseline is read before the first edit; the same three values are expected again after
    // the pane has returned.
    const HomebrewLocationChoice storedChoice = location.selection();
    const QString storedField = location.customPathField();
    const std::optional<QString> storedPrefix = parts.localHomebrew->customBrewPrefix();
    QVERIFY(!location.invalidSelection());

    // The selection runs as a task, so it has to finish before the field is edited or the outcome
    // is judged.
    if (choice)
        waitForTask(location.select(*choice));
    if (!typed.isEmpty())
        location.editCustomPath(typed);
    QVERIFY(location.invalidSelection());
    // The edit shows as invalid in the model while the service still holds the old prefix, so
    // there is something to drop.
    QCOMPARE(parts.localHomebrew->customBrewPrefix(), storedPrefix);

    // The pane leaves the screen and comes back.
    if (windowCloses) {
        window.setWindowVisible(false);
        window.setWindowVisible(true);
    } else {
        parts.selection->setSection(SettingsSection::general);
        parts.selection->setSection(SettingsSection::homebrew);
    }

    QCOMPARE(location.selection(), storedChoice);
    QCOMPARE(location.customPathField(), storedField);
    QVERIFY(!location.invalidSelection());
    // Dropping the edit must not write to the service either.
    QCOMPARE(parts.localHomebrew->customBrewPrefix(), storedPrefix);
}

QTEST_MAIN(tst_SettingsWindowModel)
#include "tst_SettingsWindowModel.moc"

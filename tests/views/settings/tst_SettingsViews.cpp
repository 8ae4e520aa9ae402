#include "SettingsFixture.h"
#include "ViewTestSupport.h"

#include "operations/LocalHomebrewService.h"
#include "views/design/FocusRegion.h"
#include "views/settings/SettingsSection.h"
#include "support/UserDefaults.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Refers to the statically linked QML plugins by name, so that the linker keeps them and the
// imports in the QML sources resolve.
Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsFixturesPlugin)

using namespace tarnova;
using namespace tarnova::test;

// The settings window in a real offscreen window, used with the mouse and keyboard.
class tst_SettingsViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tabsFollowTheSelectionBothWays();
    void everyTabStopAndHeadingIsNamed_data();
    void everyTabStopAndHeadingIsNamed();
    void checkNowGivesWayToTheIndicator();
    void launchAtLoginShowsWhatTheRegistryHolds_data();
    void launchAtLoginShowsWhatTheRegistryHolds();
    void themeCardAndSliderStoreTheirChoice();
    void aboutLinkIsNamedForWhatItViews();
    void aStepsLabelChoosesThatStep_data();
    void aStepsLabelChoosesThatStep();
    void homebrewChoicesAndReturnInThePathField();
    void menuActionChecksOnlyWhenACheckMayStart();
    void tabBringsEveryControlIntoView_data();
    void tabBringsEveryControlIntoView();

private:
    std::unique_ptr<QQuickWindow> show(const QString& scenario, const QByteArray& body);
    // The item must have been found, as it is dereferenced here. The point is in the item's own
    // coordinates, so a 100 by 20 item is clicked at 50, 10.
    static void clickCentre(QQuickItem* item) { click(*item, QPointF(item->width() / 2, item->height() / 2)); }

    // Made anew by init() for each test row and released by cleanup(), whose order matters.
    std::unique_ptr<ScopedAppearance> appearance_;
    std::unique_ptr<WarningCollector> warnings_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<SettingsFixture> fixture_;
};

void tst_SettingsViews::init()
{
    appearance_ = std::make_unique<ScopedAppearance>();
    warnings_ = std::make_unique<WarningCollector>();
    engine_ = std::make_unique<QQmlEngine>();
    configureEngine(*engine_);
    // Watching starts before any QML is loaded, so warnings from loading count as well.
    warnings_->watch(*engine_);
    fixture_ = std::make_unique<SettingsFixture>();
    // show() builds sources that read this name, so it must be set before the first of them loads.
    // The context gets a plain pointer, and the fixture stays owned by the test.
    engine_->rootContext()->setContextProperty(QStringLiteral("fixture"), fixture_.get());
}

void tst_SettingsViews::cleanup()
{
    QVERIFY2(warnings_->warnings().isEmpty(), qPrintable(warnings_->warnings().join(QLatin1Char('\n'))));
    // The engine goes first: its context still points at the fixture, and its warnings go to the
    // collector, so both have to outlive it. A test's window is a local of the test function and
    // is gone by now.
    engine_.reset();
    fixture_.reset();
    warnings_.reset();
    appearance_.reset();
}

// Places the body inside a 650 by 560 root item whose settings property is the scenario's window
// model, so a body reaches its model as root.settings. The scenario name is pasted between quotes
// in the source and must contain neither quotes nor backslashes. Load errors are only logged here;
// callers must check the returned window.
std::unique_ptr<QQuickWindow> tst_SettingsViews::show(const QString& scenario, const QByteArray& body)
{
    const QByteArray source = "import QtQuick\nimport Tarnova.Views.Design\nimport Tarnova.Views.Settings\n"
                              "Item {\n  id: root\n  width: 650; height: 560\n"
                              "  readonly property SettingsWindowModel settings: fixture.window(\""
        + scenario.toUtf8() + "\")\n" + body + "\n}\n";
    QStringList errors;
    auto window = showSource(*engine_, source, &errors);
    if (!errors.isEmpty())
        qWarning().noquote() << errors.join(QLatin1Char('\n'));
    return window;
}

void tst_SettingsViews::tabsFollowTheSelectionBothWays()
{
    auto window = show(QStringLiteral("brewFound"), "SettingsView { objectName: \"view\"; settings: root.settings }");
    QVERIFY(window);
    QQuickItem* view = findItem(*window, QStringLiteral("view"));
    QQuickItem* panes = findItem(*window, QStringLiteral("panes"));
    QVERIFY(view && panes);
    // The test depends on one scenario name leading to one model: the selection read here has to
    // be the one that the QML above is bound to.
    SettingsSelection& selection = *fixture_->window(QStringLiteral("brewFound"))->selection();

    clickCentre(findItem(*window, QStringLiteral("tab2")));
    QCOMPARE(selection.section(), SettingsSection::homebrew);
    QCOMPARE(panes->property("currentIndex").toInt(), 2);
    // Changing panes must not change the size of the view, whatever the new pane would like to
    // have.
    QCOMPARE(view->size(), QSizeF(650, 560));

    // The help window's request switches the open window.
    selection.setSection(SettingsSection::about);
    QCOMPARE(panes->property("currentIndex").toInt(), 5);
    QCOMPARE(view->size(), QSizeF(650, 560));
}

void tst_SettingsViews::everyTabStopAndHeadingIsNamed_data()
{
    QTest::addColumn<int>("pane");
    // One row for each tab, so the 6 has to follow the number of tabs.
    for (int pane = 0; pane < 6; ++pane)
        QTest::addRow("pane %d", pane) << pane;
}

void tst_SettingsViews::everyTabStopAndHeadingIsNamed()
{
    QFETCH(int, pane);
    auto window = show(QStringLiteral("brewFound"), "SettingsView { settings: root.settings }");
    QVERIFY(window);
    // Only the chosen pane is shown, so it has to be opened before its tab stops and headings are
    // collected.
    clickCentre(findItem(*window, QStringLiteral("tab") + QString::number(pane)));
    const QStringList unnamed = unnamedTabStops(*window);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    // A reader that lists the pane's headings hears each one's words.
    int headings = 0;
    for (const auto& [role, name] : shownAccessibles(*window)) {
        if (role != QAccessible::Heading)
            continue;
        ++headings;
        QVERIFY2(!name.isEmpty(), "a heading without a name");
    }
    // Without this, a pane that exposed no headings would pass, since the loop would have had
    // nothing to check.
    QVERIFY(headings > 0);
}

void tst_SettingsViews::checkNowGivesWayToTheIndicator()
{
    auto window = show(QStringLiteral("upToDate"), "UpdateSettingsView { anchors.fill: parent; updater: root.settings.updater }");
    QVERIFY(window);
    SettingsFixture::Scenario& scenario = fixture_->scenario(QStringLiteral("upToDate"));
    QQuickItem* checkNow = findItem(*window, QStringLiteral("checkNow"));
    QQuickItem* checking = findItem(*window, QStringLiteral("checking"));
    QVERIFY(checkNow && checking);
    QVERIFY(checkNow->isVisible() && checkNow->isEnabled() && !checking->isVisible());

    clickCentre(checkNow);
    QCOMPARE(scenario.standInUpdater->userChecks, 1);
    // The indicator appears with the click itself, before the updater has reported anything.
    QVERIFY(!checkNow->isVisible() && checking->isVisible());

    // The updater becoming busy does not end the indicator; only its being able to check again
    // brings the button back.
    scenario.standInUpdater->reportCanCheck(false);
    QVERIFY(checking->isVisible());
    scenario.standInUpdater->reportCanCheck(true);
    QVERIFY(checkNow->isVisible() && checkNow->isEnabled() && !checking->isVisible());

    // A check the updater runs by itself leaves the button, disabled.
    scenario.standInUpdater->reportCanCheck(false);
    // This is the same report that left the indicator showing above. The difference is that no
    // click came before it, so the view has to know who started the check.
    QVERIFY(checkNow->isVisible() && !checkNow->isEnabled() && !checking->isVisible());
}

void tst_SettingsViews::launchAtLoginShowsWhatTheRegistryHolds_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("after");
    QTest::newRow("accepted") << "brewFound" << true;
    // The click asks for on, but the entry is not this program's to replace, so the setting stays
    // off.
    QTest::newRow("another program's entry in the way") << "foreignAutostart" << false;
}

void tst_SettingsViews::launchAtLoginShowsWhatTheRegistryHolds()
{
    QFETCH(QString, scenario);
    QFETCH(bool, after);
    auto window = show(scenario, "GeneralSettingsView { anchors.fill: parent; model: root.settings.general; "
                                 "preferences: root.settings.generalPreferences }");
    QVERIFY(window);
    QQuickItem* toggle = findItem(*window, QStringLiteral("launchAtLogin"));
    QVERIFY(toggle);
    // Both scenarios start switched off, so the click is a request to switch on.
    QVERIFY(!toggle->property("checked").toBool());
    clickCentre(toggle);
    QCOMPARE(fixture_->window(scenario)->general()->launchAtLogin(), after);
    // The toggle has to show the model's result and not its own click: after a refusal it must be
    // off again.
    QCOMPARE(toggle->property("checked").toBool(), after);
    // No button that would do nothing where the system has no such permission.
    QVERIFY(!findItem(*window, QStringLiteral("openSystemSettings"))->isVisible());
}

void tst_SettingsViews::themeCardAndSliderStoreTheirChoice()
{
    auto window = show(QStringLiteral("brewFound"),
                       "AppearanceSettingsView { anchors.fill: parent; model: root.settings.appearance }");
    QVERIFY(window);
    SettingsFixture::Scenario& scenario = fixture_->scenario(QStringLiteral("brewFound"));
    // As a screen reader turns it on: a tile says whether it is the chosen theme.
    QAccessible::setActive(true);
    // Looks the tile up by name on each call and returns its state as assistive technology would
    // get it, in words.
    const auto choice = [&window](const char* name) {
        return choiceState(*findItem(*window, QString::fromLatin1(name)));
    };
    QCOMPARE(choice("themeSystem"), QStringLiteral("chosen"));
    QCOMPARE(choice("themeDark"), QStringLiteral("not chosen"));
    clickCentre(findItem(*window, QStringLiteral("themeDark")));
    QCOMPARE(scenario.defaults->stringValue(QStringLiteral("appTheme")), QStringLiteral("Dark"));
    QCOMPARE(scenario.events.size(), 1);
    // The stored value is compared at once, but the announced state may need a turn of the event
    // loop, hence the retry.
    QTRY_COMPARE(choice("themeDark"), QStringLiteral("chosen"));
    QCOMPARE(choice("themeSystem"), QStringLiteral("not chosen"));
    clickCentre(findItem(*window, QStringLiteral("themeDark")));
    // Clicking the theme that is already chosen records no second event and does not unchoose it.
    QCOMPARE(scenario.events.size(), 1);
    QCOMPARE(choice("themeDark"), QStringLiteral("chosen"));
    // Space chooses the tile Tab reached.
    findItem(*window, QStringLiteral("themeLight"))->forceActiveFocus(Qt::TabFocusReason);
    // The key goes to the window and from there to the item with focus, so the tile must have been
    // focused first.
    QTest::keyClick(window.get(), Qt::Key_Space);
    QCOMPARE(scenario.defaults->stringValue(QStringLiteral("appTheme")), QStringLiteral("Light"));
    QTRY_COMPARE(choice("themeLight"), QStringLiteral("chosen"));
    QCOMPARE(choice("themeDark"), QStringLiteral("not chosen"));

    QQuickItem* slider = findItem(*window, QStringLiteral("textSizeSlider"));
    QVERIFY(slider);
    // Two pixels from the right end lands on the last step. The click below, at 0.45 of the width,
    // lies nearest the middle one: with steps 0 to 2, 0.45 x 2 = 0.9, which rounds to 1, "larger".
    click(*slider, QPointF(slider->width() - 2, slider->height() / 2));
    QCOMPARE(scenario.defaults->stringValue(QStringLiteral("catalogTextSize")), QStringLiteral("largest"));
    click(*slider, QPointF(slider->width() * 0.45, slider->height() / 2));
    QCOMPARE(scenario.defaults->stringValue(QStringLiteral("catalogTextSize")), QStringLiteral("larger"));
}

void tst_SettingsViews::aboutLinkIsNamedForWhatItViews()
{
    auto window = show(QStringLiteral("brewFound"), "SettingsView { settings: root.settings }");
    QVERIFY(window);
    clickCentre(findItem(*window, QStringLiteral("tab5")));
    QQuickItem* link = findItem(*window, QStringLiteral("reportIssue"));
    QVERIFY(link);
    // The visible title is only "View", which says little when heard without the text beside it,
    // so the accessible name has to carry the purpose.
    QCOMPARE(link->property("title").toString(), QStringLiteral("View"));
    QCOMPARE(accessibleName(*link), QStringLiteral("Submit a bug or feature request"));
}

void tst_SettingsViews::aStepsLabelChoosesThatStep_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("stored");
    // Each row starts from a step other than its target, so a click that did nothing could not
    // pass.
    QTest::newRow("first") << "largest" << 0 << "standard";
    QTest::newRow("middle") << "standard" << 1 << "larger";
    QTest::newRow("last") << "standard" << 2 << "largest";
}

void tst_SettingsViews::aStepsLabelChoosesThatStep()
{
    QFETCH(QString, start);
    QFETCH(int, step);
    QFETCH(QString, stored);
    SettingsFixture::Scenario& scenario = fixture_->scenario(QStringLiteral("brewFound"));
    // Written before show(), so the view is built with the starting size already in the defaults.
    scenario.defaults->setValue(QStringLiteral("catalogTextSize"), start);
    auto window = show(QStringLiteral("brewFound"),
                       "AppearanceSettingsView { anchors.fill: parent; model: root.settings.appearance }");
    QVERIFY(window);
    QQuickItem* label = findItem(*window, QStringLiteral("textSizeLabel") + QString::number(step));
    QVERIFY(label && label->isVisible());
    clickCentre(label);
    QCOMPARE(scenario.defaults->stringValue(QStringLiteral("catalogTextSize")), stored);
    // The slider counts steps as 0, 1, 2 while the defaults hold words, so both sides are
    // compared: step 1 goes with "larger".
    QCOMPARE(findItem(*window, QStringLiteral("textSizeSlider"))->property("value").toInt(), step);
}

void tst_SettingsViews::homebrewChoicesAndReturnInThePathField()
{
    auto window = show(QStringLiteral("brewFound"),
                       "HomebrewSettingsView { anchors.fill: parent; model: root.settings.homebrew }");
    QVERIFY(window);
    SettingsFixture::Scenario& scenario = fixture_->scenario(QStringLiteral("brewFound"));
    QQuickItem* invalid = findItem(*window, QStringLiteral("invalidMessage"));
    QVERIFY(invalid && !invalid->isVisible());

    // No Homebrew in the home folder: nothing is stored and the choice shows as unusable.
    clickCentre(findItem(*window, QStringLiteral("choice1")));
    // What the group shows and what is stored part ways here: the choice stays checked with its
    // message, while the service keeps no custom prefix.
    QVERIFY(invalid->isVisible());
    QCOMPARE(scenario.localHomebrew->customBrewPrefix(), std::nullopt);
    QVERIFY(findItem(*window, QStringLiteral("choice1"))->property("checked").toBool());

    // Custom takes the field's `brew`, the shared one, only on Return; the group then shows where it is.
    clickCentre(findItem(*window, QStringLiteral("choice2")));
    QVERIFY(!invalid->isVisible());
    QQuickItem* field = findItem(*window, QStringLiteral("customPath"));
    // The path can be edited only while Custom is chosen; it is disabled again at the end, when
    // the group has moved to another choice.
    QVERIFY(field && field->isEnabled());
    clickCentre(field);
    QTest::keyClick(window.get(), Qt::Key_Return);
    // What is stored is the prefix, not the path of the `brew` program in the field. It may arrive
    // after the key press has returned, so the comparison is retried.
    QTRY_COMPARE(scenario.localHomebrew->customBrewPrefix(), std::optional(QStringLiteral("/home/linuxbrew/.linuxbrew")));
    QTRY_VERIFY(findItem(*window, QStringLiteral("choice0"))->property("checked").toBool());
    QVERIFY(!field->isEnabled());
}

void tst_SettingsViews::menuActionChecksOnlyWhenACheckMayStart()
{
    // findItem() returns items, so the action is handed out through a property of a named Item and
    // fetched from there as a plain QObject.
    auto window = show(QStringLiteral("cannotCheck"),
                       "CheckForUpdatesView { id: check; updater: root.settings.updater }\n"
                       "  Item { objectName: \"action\"; property QtObject action: check }");
    QVERIFY(window);
    SettingsFixture::Scenario& scenario = fixture_->scenario(QStringLiteral("cannotCheck"));
    QObject* action = findItem(*window, QStringLiteral("action"))->property("action").value<QObject*>();
    QVERIFY(action);
    QCOMPARE(action->property("text").toString(), QStringLiteral("Check for Updates…"));
    // The entry stays enabled although no check can start; the guard works at the moment of
    // triggering, where the first call must leave the count at 0.
    QVERIFY(action->property("enabled").toBool());

    QMetaObject::invokeMethod(action, "trigger");
    QCOMPARE(scenario.standInUpdater->userChecks, 0);
    scenario.standInUpdater->reportCanCheck(true);
    QMetaObject::invokeMethod(action, "trigger");
    QCOMPARE(scenario.standInUpdater->userChecks, 1);
    QVERIFY(scenario.updater->isCheckingForUpdates());
}

void tst_SettingsViews::tabBringsEveryControlIntoView_data()
{
    QTest::addColumn<int>("tab");
    const QVariantList tabs = SettingsSelection::tabs();
    for (int tab = 0; tab < tabs.size(); ++tab)
        QTest::addRow("%s", qPrintable(tabs.at(tab).toMap().value(QStringLiteral("title")).toString())) << tab;
}

// Walks the whole window with the Tab key and requires that every stop of the pane is reached, and
// that each one is scrolled fully into view when it gets focus.
void tst_SettingsViews::tabBringsEveryControlIntoView()
{
    QFETCH(int, tab);
    auto window = show(QStringLiteral("brewFound"),
                       "SettingsView { anchors.fill: parent; settings: root.settings }\n  FocusRing {}");
    QVERIFY(window);
    // A window shorter than the panes, as a small screen leaves it.
    window->contentItem()->childItems().constFirst()->setSize(QSizeF(650, 300));
    // The root item has a height of its own, 560 from show(), so it and the window are both set to
    // 300; the view follows through its anchors.
    window->resize(650, 300);
    window->requestActivate();
    // An item gets active focus only in an active window; without this wait the key presses could
    // find no focused item.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    clickCentre(findItem(*window, QStringLiteral("tab") + QString::number(tab)));
    QQuickItem* panes = findItem(*window, QStringLiteral("panes"));
    QVERIFY(panes);
    QTRY_COMPARE(panes->property("currentIndex").toInt(), tab);
    // The pane is taken by position, so the children of panes have to stand in tab order.
    QQuickItem* pane = panes->childItems().at(tab);

    const QList<QQuickItem*> stops = shownStopsIn(*pane);
    QVERIFY(!stops.isEmpty());

    QList<QQuickItem*> reached;
    // The walk ends when focus comes back to an item already seen: stops A, B, C are noted and the
    // second A ends it. The limit of 80 stops a walk that never repeats, so a window with more
    // stops than that would need a higher one.
    for (int press = 0; press < 80; ++press) {
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        QVERIFY(focused);
        if (reached.contains(focused))
            break;
        reached.append(focused);
        // Stops outside the pane, such as the tabs, are noted but need not be scrolled to.
        // Scrolling may take a moment, so the check is retried.
        if (pane->isAncestorOf(focused))
            QTRY_VERIFY2(showsWhole(*focused), qPrintable(focused->objectName() + u' ' + accessibleName(*focused)));
    }
    // Catches a stop that is shown but skipped by the Tab order, which the walk alone would not
    // notice.
    for (QQuickItem* stop : std::as_const(stops))
        QVERIFY2(reached.contains(stop), qPrintable(stop->objectName() + u' ' + accessibleName(*stop)));
}

// Windows, mouse and keys need a GUI application, which the guiless main of the model tests does
// not create.
QTEST_MAIN(tst_SettingsViews)
#include "tst_SettingsViews.moc"

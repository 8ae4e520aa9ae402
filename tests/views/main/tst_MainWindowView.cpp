#include "MainWindowFixture.h"
#include "ViewTestSupport.h"

#include "AnalyticsTrail.h"
#include "views/design/FocusRegion.h"
#include "views/design/FocusInView.h"
#include "views/design/KeyboardFocusRing.h"
#include "homebrew/CaskOperationStore.h"
#include "views/main/KeyboardShortcuts.h"
#include "support/Localizable.h"

#include <QAccessible>
#include <QImage>
#include <QKeySequence>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_MainPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_MainFixturesPlugin)

using namespace tarnova;
using namespace tarnova::test;

namespace {

// How far apart two colours are, summed over the channels.
int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The popup named `name` under `owner` or under one of its items: one
// made only when it first opens sits in an item of its own.
const QObject* findPopup(const QQuickItem& owner, const QString& name)
{
    if (const auto* popup = owner.findChild<QObject*>(name))
        return popup;
    for (const QQuickItem* child : owner.childItems()) {
        if (const QObject* popup = findPopup(*child, name))
            return popup;
    }
    return nullptr;
}

// The background of a popup declared under `owner`, in scene coordinates.
QRectF popupPanel(QQuickItem& owner, const QString& popupName)
{
    const QObject* popup = findPopup(owner, popupName);
    const auto* background = popup ? popup->property("background").value<QQuickItem*>() : nullptr;
    if (!background || !background->isVisible())
        return {};
    return background->mapRectToScene(QRectF(0, 0, background->width(), background->height()));
}

// From now on each `brew upgrade` brings its cask to the catalogue's version, as brew does.
void upgradesTakeEffect(MainWindowMachine& machine)
{
    machine.harness.local.runner->answer = [&machine](const QStringList& arguments) {
        const QString token = arguments.value(2);
        for (const Cask& cask : machine.harness->casks()) {
            if (arguments.value(0) == u"upgrade" && cask.token == token)
                machine.harness.local.installOnDisk(
                    token, cask.version, machine.harness.local->installationSnapshot().installedCasks.value(token).appBundleNames);
        }
        return BrewProcessResult{};
    };
}

// Why `item` could not be seen where it stands, or nothing when it shows:
// inside the window and inside every list around it.
QString unseenBecause(const QQuickItem& item)
{
    if (!item.isVisible())
        return QStringLiteral("is hidden");
    const QRectF area = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    const QRectF window(QPointF(0, 0), item.window()->size());
    if (!window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(area))
        return QStringLiteral("lies outside the window");
    for (const QQuickItem* ancestor = item.parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!ancestor->clip())
            continue;
        const QRectF viewport = ancestor->mapRectToScene(QRectF(0, 0, ancestor->width(), ancestor->height()));
        if (!viewport.intersects(area))
            return QStringLiteral("lies outside ") + ancestor->objectName();
    }
    return {};
}

// Where `item` lies beyond the view of `list`, or nothing when it shows whole there.
QString outsideTheView(const QQuickItem& list, const QQuickItem& item)
{
    const QRectF at = item.mapRectToItem(&list, QRectF(0, 0, item.width(), item.height()));
    if (at.top() >= -0.5 && at.bottom() <= list.height() + 0.5)
        return {};
    return QStringLiteral("%1 at %2 to %3 in a view of %4")
        .arg(accessibleName(const_cast<QQuickItem&>(item)))
        .arg(at.top())
        .arg(at.bottom())
        .arg(list.height());
}

// The card or row that holds `item`; null outside one.
QQuickItem* caskItemAround(const QQuickItem& item)
{
    for (QQuickItem* at = const_cast<QQuickItem*>(&item); at; at = at->parentItem()) {
        if (at->property("caskToken").isValid() && at->property("entryIndex").isValid())
            return at;
    }
    return nullptr;
}

// The index in its list of the cask whose card or row holds `item`; -1 outside one.
int caskIndexAround(const QQuickItem& item)
{
    const QQuickItem* cask = caskItemAround(item);
    return cask ? cask->property("entryIndex").toInt() : -1;
}

SidebarSelection pageNamed(const QString& name)
{
    if (name == QLatin1String("topCharts"))
        return SidebarSelection::discover(DiscoverItem::topCharts);
    if (name == QLatin1String("installed"))
        return SidebarSelection::library(LibraryItem::installed);
    return SidebarSelection::category(name);
}

} // namespace

// The main window in a real offscreen window, used with the keyboard and
// the mouse: the search shortcut, the focus rule for clicks outside a text
// field, and the bars' and pages' controls reaching the model.
class tst_MainWindowView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shortcutsUseThePlatformsCommandKey();
    void searchShortcutTypingAndReturn();
    void clickOutsideATextFieldDropsItsFocus();
    void sidebarAndViewModeSwitch();
    void sortMenuChoosesAndCloses();
    void menusCloseOnEscapeOrAClickOutside_data();
    void menusCloseOnEscapeOrAClickOutside();
    void menusAnswerTheKeysAndNameTheirChoice_data();
    void menusAnswerTheKeysAndNameTheirChoice();
    void choicesSayWhetherTheyAreChosen();
    void aReplacedListKeepsItsPlace_data();
    void aReplacedListKeepsItsPlace();
    void aListReplacedByLessShowsItsRowsFromTheEnd();
    void aSearchTypedFarDownStartsAtItsFirstResult();
    void searchResultsFillTheGridInOrder();
    void rowsTakenBackShowTheirNewCasks_data();
    void rowsTakenBackShowTheirNewCasks();
    void browseStartsAtTheHousePickWhenComingBack_data();
    void browseStartsAtTheHousePickWhenComingBack();
    void updateAllShowsAsTheUpdatesPageOpens();
    void updateAllAsksFirst_data();
    void updateAllAsksFirst();
    void updateAllHandsTheFocusOnAsItGoes();
    void retryFromTheErrorView();
    void sidebarLeadsToTheUtilityPages();
    void sidebarScrollsUnderARuleBelowTheWordmark();
    void arrowKeysMoveTheFocusAlongTheSidebar();
    void menusAndTheConfirmationDrawTheirPanels();
    void tabReachesNamedControlsAndShowsThem();
    void tabGoesFromTheViewSwitchThroughTheSearchFieldToTheCards();
    void tabAndBacktabWalkTheSidebarInReadingOrder_data();
    void tabAndBacktabWalkTheSidebarInReadingOrder();
    void tabWalksBrowseInReadingOrderAfterScrolling_data();
    void tabWalksBrowseInReadingOrderAfterScrolling();
    void searchShortcutChoosesTheFieldsText();
    void onlyShownCardsTakeTheFocusOrAreReadOut_data();
    void onlyShownCardsTakeTheFocusOrAreReadOut();
    void theViewModeKeepsTheFocusWithItsCask_data();
    void theViewModeKeepsTheFocusWithItsCask();
    void aRowThatLeavesHandsItsFocusOn_data();
    void aRowThatLeavesHandsItsFocusOn();
    void tabWalksEveryCaskInReadingOrder_data();
    void tabWalksEveryCaskInReadingOrder();
    void pagingKeysMoveThroughThePage_data();
    void pagingKeysMoveThroughThePage();
    void pageDownKeepsTheColumnAndTheControl_data();
    void pageDownKeepsTheColumnAndTheControl();
    void theWheelMovesTheListAwayFromTheFocusAndBack_data();
    void theWheelMovesTheListAwayFromTheFocusAndBack();
    void aListAtRestLeavesTheKeysOnlyWithWhatShows_data();
    void aListAtRestLeavesTheKeysOnlyWithWhatShows();
    void theListGivesBackTheKeysOfAProgressThatEndedOutOfView();
    void pagingKeysMoveThroughTheLandingPage();
    void restoringTheLastIgnoredAppKeepsTheFocusOnTheCard();

private:
    QQuickWindow* show(const QString& scenario, QSize size = QSize(1360, 880));
    QQuickItem* item(const QString& name) const { return findItem(*window_, name); }
    static void clickCentre(QQuickItem* item) { click(*item, QPointF(item->width() / 2, item->height() / 2)); }
    void clickSidebarRow(const SidebarSelection& page) { clickCentre(item(page.id().prepend(QStringLiteral("sidebarRow_")))); }
    // Whether the keyboard focus is on `item` or inside it.
    bool holdsFocus(const QQuickItem* item) const
    {
        const QQuickItem* focused = window_->activeFocusItem();
        return focused && (focused == item || item->isAncestorOf(focused));
    }
    // How far a list is scrolled below its top, once it has laid out.
    static qreal scrolled(QQuickItem* list);
    // Top Charts in the view mode, its list scrolled well down.
    void showScrolledTopCharts(const QString& viewMode, QQuickItem*& list);
    // Top Charts in the view mode at its top, laid out, its list more than eight screens long.
    void showTallTopCharts(const QString& viewMode, QQuickItem*& list);
    // How many casks show in `list`'s viewport, and how many its whole rows hold at least.
    static int shownCasks(QQuickItem& list);
    int screenfulOfCasks(QQuickItem& list) const;
    // Presses `key` and waits for the window to lay out what it changed.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window_.get(), key, modifiers);
        QVERIFY(QQuickTest::qWaitForPolish(window_.get()));
    }
    // The focused control: shown, named and ringed.
    QQuickItem* ringedFocus(const QString& where) const;
    // Waits for `list` to rest, then checks that the keys are with the list
    // or with a control of it that shows whole (`ringed` when the keyboard
    // put the focus there), and that Space, where the list has the keys,
    // starts nothing.
    void verifyRestingFocus(QQuickItem& list, bool ringed, const QString& where);
    MainWindowModel& model() const { return *fixture_->model(); }

    std::unique_ptr<ScopedAppearance> appearance_;
    std::unique_ptr<WarningCollector> warnings_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    MainWindowFixture* fixture_ = nullptr;
};

void tst_MainWindowView::init()
{
    appearance_ = std::make_unique<ScopedAppearance>();
    warnings_ = std::make_unique<WarningCollector>();
    engine_ = std::make_unique<QQmlEngine>();
    configureEngine(*engine_);
    warnings_->watch(*engine_);
}

void tst_MainWindowView::cleanup()
{
    QVERIFY2(warnings_->warnings().isEmpty(), qPrintable(warnings_->warnings().join(QLatin1Char('\n'))));
    window_.reset();
    engine_.reset();
    warnings_.reset();
    appearance_.reset();
}

QQuickWindow* tst_MainWindowView::show(const QString& scenario, QSize size)
{
    const QByteArray source = "import QtQuick\nimport Tarnova.Views.Main\nimport Tarnova.Views.MainFixtures\n"
                              "ContentView {\n  width: " + QByteArray::number(size.width()) + "; height: "
        + QByteArray::number(size.height()) + "\n  model: fixture.model\n"
        "  MainWindowFixture { id: fixture; objectName: \"fixture\"; scenario: \"" + scenario.toUtf8() + "\" }\n}\n";
    QStringList errors;
    window_ = showSource(*engine_, source, &errors);
    if (!errors.isEmpty())
        qWarning().noquote() << errors.join(QLatin1Char('\n'));
    if (!window_)
        return nullptr;
    window_->requestActivate();
    fixture_ = window_->contentItem()->childItems().first()->findChild<MainWindowFixture*>(QStringLiteral("fixture"));
    return window_.get();
}

int tst_MainWindowView::shownCasks(QQuickItem& list)
{
    QSet<int> shown;
    const QRectF viewport(0, 0, list.width(), list.height());
    const std::function<void(QQuickItem&)> collect = [&](QQuickItem& at) {
        for (QQuickItem* child : at.childItems()) {
            if (!child->isVisible())
                continue;
            if (const int index = caskIndexAround(*child); index >= 0 && child->property("caskToken").isValid()) {
                if (child->mapRectToItem(&list, QRectF(0, 0, child->width(), child->height())).intersects(viewport))
                    shown.insert(index);
                continue;
            }
            collect(*child);
        }
    };
    collect(list);
    return int(shown.size());
}

int tst_MainWindowView::screenfulOfCasks(QQuickItem& list) const
{
    // A row as tall as the first one that shows, and the space between rows.
    qreal rowHeight = 0;
    for (QQuickItem* row : list.property("contentItem").value<QQuickItem*>()->childItems()) {
        if (row->isVisible() && row->property("cardCount").toInt() > 0)
            rowHeight = std::max(rowHeight, row->height());
    }
    const qreal pitch = rowHeight + list.property("spacing").toReal();
    const int rows = pitch > 0 ? int(list.height() / pitch) : 0;
    return rows * model().revealedCasks()->columns();
}

QQuickItem* tst_MainWindowView::ringedFocus(const QString& where) const
{
    QQuickItem* focused = window_->activeFocusItem();
    if (!focused) {
        qWarning().noquote() << where << "nothing has the focus";
        return nullptr;
    }
    const QString unseen = unseenBecause(*focused);
    const QQuickItem* ring = item(QStringLiteral("focusRing"));
    QString fault;
    if (!focused->activeFocusOnTab())
        fault = QStringLiteral("is no stop");
    else if (accessibleName(*focused).isEmpty())
        fault = QStringLiteral("has no name");
    else if (!unseen.isEmpty())
        fault = unseen;
    else if (!ring || ring->property("target").value<QQuickItem*>() != focused)
        fault = QStringLiteral("has no ring");
    if (fault.isEmpty())
        return focused;
    qWarning().noquote() << where << focused->metaObject()->className() << accessibleName(*focused) << fault;
    return nullptr;
}

void tst_MainWindowView::shortcutsUseThePlatformsCommandKey()
{
    // Qt reads Ctrl in a sequence as the Command key on macOS, so this one
    // sequence is Command-F there and Ctrl-F here.
    QCOMPARE(QKeySequence(KeyboardShortcuts::searchSequence()), QKeySequence(Qt::CTRL | Qt::Key_F));
#ifdef Q_OS_MACOS
    QCOMPARE(KeyboardShortcuts::commandModifierText(), QString());
#else
    QCOMPARE(KeyboardShortcuts::commandModifierText(), QStringLiteral("Ctrl"));
#endif
}

void tst_MainWindowView::searchShortcutTypingAndReturn()
{
    QVERIFY(show(QStringLiteral("browse")));
    QQuickItem* input = item(QStringLiteral("searchInput"));
    QVERIFY(input);
    QTRY_VERIFY(!model().searchFocused());
    QVERIFY(!input->hasActiveFocus());

    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(model().searchFocused());
    QTRY_VERIFY(input->hasActiveFocus());
    for (const char key : QByteArrayLiteral("video"))
        QTest::keyClick(window_.get(), key);
    QCOMPARE(model().searchText(), QStringLiteral("video"));
    QVERIFY(item(QStringLiteral("clearSearch"))->isVisible());

    QTest::keyClick(window_.get(), Qt::Key_Return);
    QVERIFY(!model().searchFocused());
    QVERIFY(!input->hasActiveFocus());
    QQuickItem* header = item(QStringLiteral("resultsHeader"));
    QVERIFY(header->isVisible());
    QCOMPARE(header->property("text").toString(), QStringLiteral("Results for “video”"));

    // The clear button empties the text; the header goes with it.
    clickCentre(item(QStringLiteral("clearSearch")));
    QCOMPARE(model().searchText(), QString());
    QVERIFY(!header->isVisible());
}

void tst_MainWindowView::clickOutsideATextFieldDropsItsFocus()
{
    QVERIFY(show(QStringLiteral("browse")));
    QQuickItem* input = item(QStringLiteral("searchInput"));
    QTRY_VERIFY(!model().searchFocused());

    // A click into the field keeps the focus there.
    clickCentre(input);
    QTRY_VERIFY(model().searchFocused());
    clickCentre(input);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QVERIFY(model().searchFocused());
    QVERIFY(input->hasActiveFocus());

    // A click on a card elsewhere takes it away, a turn later; the click
    // itself still reaches what it landed on.
    QQuickItem* viewAll = item(QStringLiteral("viewAll"));
    QVERIFY(viewAll);
    clickCentre(viewAll);
    QTRY_COMPARE(model().page(), SidebarSelection::discover(DiscoverItem::topCharts));
    QTRY_VERIFY(!model().searchFocused());
    QVERIFY(!input->hasActiveFocus());

    // A click while the field has no focus changes nothing.
    clickCentre(item(QStringLiteral("topBarTitle")));
    QVERIFY(!model().searchFocused());
}

void tst_MainWindowView::sidebarAndViewModeSwitch()
{
    QVERIFY(show(QStringLiteral("browse")));
    clickCentre(item(SidebarSelection::library(LibraryItem::installed).id().prepend(QStringLiteral("sidebarRow_"))));
    QCOMPARE(model().page(), SidebarSelection::library(LibraryItem::installed));
    QCOMPARE(item(QStringLiteral("topBarTitle"))->property("text").toString(), QStringLiteral("Installed"));
    QVERIFY(item(QStringLiteral("caskList")));

    clickCentre(item(QStringLiteral("viewMode_list")));
    QCOMPARE(model().viewMode(), ViewMode::list);
    QCOMPARE(model().revealedCasks()->columns(), 1);
    clickCentre(item(QStringLiteral("viewMode_grid")));
    QCOMPARE(model().viewMode(), ViewMode::grid);
}

void tst_MainWindowView::sortMenuChoosesAndCloses()
{
    QVERIFY(show(QStringLiteral("category")));
    QQuickItem* menu = item(QStringLiteral("sortMenu"));
    QVERIFY(menu && menu->isVisible());
    clickCentre(menu);
    QVERIFY(menu->property("menuShown").toBool());
    QQuickItem* row = nullptr;
    QTRY_VERIFY((row = findItem(*window_, QStringLiteral("menuRow1"))) && row->isVisible());
    clickCentre(row);
    QCOMPARE(model().catalog().sortOption(), SortOption::nameAZ);
    QVERIFY(!menu->property("menuShown").toBool());
}

qreal tst_MainWindowView::scrolled(QQuickItem* list)
{
    QQuickTest::qWaitForPolish(list->window());
    return list->property("contentY").toReal() - list->property("originY").toReal()
        + list->property("topMargin").toReal();
}

void tst_MainWindowView::menusCloseOnEscapeOrAClickOutside_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<bool>("escape");
    for (const auto& [scenario, menu] : {std::pair{"category", "sortMenu"}, std::pair{"topCharts", "periodMenu"},
                                         std::pair{"recentlyAdded", "windowMenu"}}) {
        QTest::addRow("%s, Escape", menu) << scenario << menu << true;
        QTest::addRow("%s, click outside", menu) << scenario << menu << false;
    }
}

void tst_MainWindowView::menusCloseOnEscapeOrAClickOutside()
{
    QFETCH(QString, scenario);
    QFETCH(QString, menuName);
    QFETCH(bool, escape);
    QVERIFY(show(scenario));
    QQuickItem* menu = item(menuName);
    QVERIFY(menu && menu->isVisible());
    const int sort = model().sortOption();
    const int period = model().analyticsPeriod();
    const int window = model().recentlyAddedWindow();

    // The open menu takes the keyboard, away from the pill that opened it.
    clickCentre(menu);
    QVERIFY(menu->property("menuShown").toBool());
    QQuickItem* row = nullptr;
    QTRY_VERIFY((row = item(QStringLiteral("menuRow0"))) && row->isVisible());
    QQuickItem* popover = row->parentItem()->parentItem();
    QTRY_VERIFY(holdsFocus(popover));

    if (escape)
        QTest::keyClick(window_.get(), Qt::Key_Escape);
    else
        clickCentre(item(QStringLiteral("topBarTitle")));
    QTRY_VERIFY(!menu->property("menuShown").toBool());
    QTRY_VERIFY(!row->isVisible());
    // The keyboard goes back to the pill; nothing was chosen.
    QVERIFY(holdsFocus(menu));
    QCOMPARE(model().sortOption(), sort);
    QCOMPARE(model().analyticsPeriod(), period);
    QCOMPARE(model().recentlyAddedWindow(), window);

    // It opens again with the next press.
    clickCentre(menu);
    QTRY_VERIFY(row->isVisible());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("menuShown").toBool());
    fixture_->machine().settle();
}

void tst_MainWindowView::menusAnswerTheKeysAndNameTheirChoice_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("menuName");
    // What a screen reader calls the pill before and after the choice, and the menu.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("menuTitle");
    // The arrow that moves to the next choice.
    QTest::addColumn<int>("arrow");
    QTest::newRow("sort") << "category" << "sortMenu" << "Sort: Most Popular" << "Sort: Name (A→Z)" << "Sort"
                          << int(Qt::Key_Down);
    QTest::newRow("period") << "topCharts" << "periodMenu" << "Time range: Year" << "Time range: 90 Days"
                            << "Time range" << int(Qt::Key_Up);
    QTest::newRow("window") << "recentlyAdded" << "windowMenu" << "Time range: 30 Days" << "Time range: 60 Days"
                            << "Time range" << int(Qt::Key_Down);
}

void tst_MainWindowView::menusAnswerTheKeysAndNameTheirChoice()
{
    QFETCH(QString, scenario);
    QFETCH(QString, menuName);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, menuTitle);
    QFETCH(int, arrow);
    QVERIFY(show(scenario));
    QQuickItem* menu = item(menuName);
    QVERIFY(menu && menu->isVisible());
    QQuickItem* ring = item(QStringLiteral("focusRing"));
    QVERIFY(ring);
    // The pill is the one button in the menu's item.
    QQuickItem* pill = menu->childItems().first();
    QCOMPARE(accessibleName(*pill), before);
    const auto focusedName = [this] {
        QQuickItem* focused = window_->activeFocusItem();
        return focused ? accessibleName(*focused) : QString();
    };

    // Reached with Tab, Space opens the menu on the current choice, ringed and checked.
    pill->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    QTRY_VERIFY(menu->property("menuShown").toBool());
    QTRY_COMPARE(focusedName(), before.section(QStringLiteral(": "), 1));
    QTRY_COMPARE(ring->property("target").value<QQuickItem*>(), window_->activeFocusItem());
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(window_->activeFocusItem());
    QVERIFY(row && row->state().checked);
    QQuickItem* content = window_->activeFocusItem()->parentItem()->parentItem();
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(content);
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::PopupMenu);
    QCOMPARE(spoken->text(QAccessible::Name), menuTitle);

    // An arrow moves to the next choice, Return chooses it; the keyboard goes back to the pill.
    QTest::keyClick(window_.get(), Qt::Key(arrow));
    QCOMPARE(focusedName(), after.section(QStringLiteral(": "), 1));
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTRY_VERIFY(!menu->property("menuShown").toBool());
    QTRY_COMPARE(accessibleName(*pill), after);
    QTRY_COMPARE(window_->activeFocusItem(), pill);
    QTRY_COMPARE(ring->property("target").value<QQuickItem*>(), pill);
    fixture_->machine().settle();
}

void tst_MainWindowView::choicesSayWhetherTheyAreChosen()
{
    QVERIFY(show(QStringLiteral("updates")));
    // As a screen reader starting while the window shows.
    QAccessible::setActive(true);
    const QString chosen = QStringLiteral("chosen");
    const QString notChosen = QStringLiteral("not chosen");
    QQuickItem* grid = item(QStringLiteral("viewMode_grid"));
    QQuickItem* list = item(QStringLiteral("viewMode_list"));
    QVERIFY(grid && list);
    QCOMPARE(model().viewMode(), ViewMode::grid);
    QCOMPARE(choiceState(*grid), chosen);
    QCOMPARE(choiceState(*list), notChosen);
    list->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    QCOMPARE(model().viewMode(), ViewMode::list);
    QTRY_COMPARE(choiceState(*list), chosen);
    QCOMPARE(choiceState(*grid), notChosen);
    // Pressing the chosen one keeps it chosen.
    QTest::keyClick(window_.get(), Qt::Key_Space);
    QCOMPARE(choiceState(*list), chosen);

    QQuickItem* greedy = item(QStringLiteral("greedyToggle"));
    QVERIFY(greedy && greedy->isVisible());
    const bool greedyBefore = model().greedyUpdates();
    QCOMPARE(choiceState(*greedy), greedyBefore ? chosen : notChosen);
    greedy->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    QTRY_COMPARE(model().greedyUpdates(), !greedyBefore);
    QTRY_COMPARE(choiceState(*greedy), greedyBefore ? notChosen : chosen);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    QTRY_COMPARE(model().greedyUpdates(), greedyBefore);
    QTRY_COMPARE(choiceState(*greedy), greedyBefore ? chosen : notChosen);
    fixture_->machine().settle();
}

void tst_MainWindowView::aReplacedListKeepsItsPlace_data()
{
    QTest::addColumn<QString>("change");
    // New results start at their top, as a new page does.
    QTest::addColumn<bool>("startsAtTop");
    QTest::newRow("sort") << "sort" << false;
    QTest::newRow("search") << "search" << true;
    QTest::newRow("period") << "period" << false;
}

void tst_MainWindowView::showTallTopCharts(const QString& viewMode, QQuickItem*& list)
{
    QVERIFY(show(QStringLiteral("topCharts")));
    model().setViewModeRawValue(viewMode);
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    QTRY_VERIFY(list->property("contentHeight").toReal() > 8 * list->height());
    QVERIFY(settle(*window_));
}

void tst_MainWindowView::showScrolledTopCharts(const QString& viewMode, QQuickItem*& list)
{
    QVERIFY(show(QStringLiteral("topCharts")));
    model().setViewModeRawValue(viewMode);
    QTRY_COMPARE(model().revealedCasks()->columns() == 1, viewMode == QLatin1String("list"));
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    QTRY_VERIFY(list->property("contentHeight").toReal() > 4000);
    list->setProperty("contentY", 1500);
    QVERIFY(scrolled(list) > 1000);
}

void tst_MainWindowView::aReplacedListKeepsItsPlace()
{
    QFETCH(QString, change);
    QFETCH(bool, startsAtTop);
    QQuickItem* list = nullptr;
    showScrolledTopCharts(QStringLiteral("grid"), list);
    if (QTest::currentTestFailed())
        return;
    const qreal before = scrolled(list);
    const QList<Cask> casks = model().revealedCasks()->casks();

    if (change == QLatin1String("sort")) {
        model().setSortOption(static_cast<int>(SortOption::nameZA));
    } else if (change == QLatin1String("search")) {
        fixture_->machine().search(QStringLiteral("a"));
    } else {
        fixture_->machine().reverseCounts();
        model().selectAnalyticsPeriod(static_cast<int>(AnalyticsPeriod::days30));
        QTRY_COMPARE(model().pendingTasks(), 0);
    }
    QVERIFY(model().revealedCasks()->casks() != casks);
    QTRY_COMPARE(scrolled(list), startsAtTop ? 0.0 : before);

    // Another page starts at its top.
    clickSidebarRow(SidebarSelection::category(QStringLiteral("developer-tools")));
    QTRY_COMPARE(scrolled(list), 0.0);
    fixture_->machine().settle();
}

void tst_MainWindowView::aListReplacedByLessShowsItsRowsFromTheEnd()
{
    // Another sort shows the page's first casks again, fewer than were
    // revealed: the view shows casks, not an empty stretch past their end.
    QQuickItem* list = nullptr;
    showScrolledTopCharts(QStringLiteral("grid"), list);
    if (QTest::currentTestFailed())
        return;
    model().revealMore();
    const auto end = [list] {
        return std::max(0.0, list->property("contentHeight").toReal() + list->property("topMargin").toReal()
                                 + list->property("bottomMargin").toReal() - list->height());
    };
    QTRY_VERIFY(end() > 2 * scrolled(list));
    list->setProperty("contentY", list->property("originY").toReal() + end() - list->property("topMargin").toReal());
    QVERIFY(model().revealedCasks()->caskCount() > CaskCatalogViewModel::revealStep);

    model().setSortOption(static_cast<int>(SortOption::nameZA));
    QTRY_COMPARE(model().revealedCasks()->casks().first().token, model().catalogViewModel()->revealedCasks().first().token);
    QTRY_VERIFY(scrolled(list) <= end());
    QTRY_VERIFY2(shownCasks(*list) >= screenfulOfCasks(*list),
                 qPrintable(QStringLiteral("%1 of %2").arg(shownCasks(*list)).arg(screenfulOfCasks(*list))));
    fixture_->machine().settle();
}

void tst_MainWindowView::aSearchTypedFarDownStartsAtItsFirstResult()
{
    QVERIFY(show(QStringLiteral("topCharts")));
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    QTRY_VERIFY(list->property("contentHeight").toReal() > 4000);
    QVERIFY(settle(*window_));

    // Far down the page from the keyboard, then a search typed there.
    item(QStringLiteral("searchInput"))->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    for (int page = 0; page < 8; ++page)
        press(Qt::Key_PageDown);
    QVERIFY(scrolled(list) > 4 * list->height());
    press(Qt::Key_F, Qt::ControlModifier);
    for (const char key : QByteArrayLiteral("re"))
        QTest::keyClick(window_.get(), key);
    QCOMPARE(model().searchText(), QStringLiteral("re"));
    // As the typing pauses.
    fixture_->machine().harness.timer->fire();
    QCOMPARE(model().catalogViewModel()->appliedSearchText(), QStringLiteral("re"));
    QTRY_VERIFY(model().revealedCasks()->caskCount() > screenfulOfCasks(*list));

    // The results show from their first, and Tab goes into the page there.
    QTRY_COMPARE(scrolled(list), 0.0);
    press(Qt::Key_Tab);
    QVERIFY(ringedFocus(QStringLiteral("first result")));
    QCOMPARE(caskIndexAround(*window_->activeFocusItem()), 0);
    fixture_->machine().settle();
}

namespace {

void collectShownCardTitles(QQuickItem* item, const QString& name, QList<QQuickItem*>& titles)
{
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            titles.append(child);
        collectShownCardTitles(child, name, titles);
    }
}

// The titles of the cards a list shows, row by row: the texts named `name`
// ("rowName" for the rows of the list layout). Rows the list let go of
// (kept for reuse, not drawn) are not asked.
QStringList shownCardTitles(QQuickItem* list, const QString& name = QStringLiteral("cardTitle"))
{
    QList<QQuickItem*> titles;
    for (int row = 0; row < list->property("count").toInt(); ++row) {
        QQuickItem* rowItem = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, rowItem), Q_ARG(int, row));
        if (rowItem)
            collectShownCardTitles(rowItem, name, titles);
    }
    std::sort(titles.begin(), titles.end(), [](const QQuickItem* a, const QQuickItem* b) {
        const QPointF pa = a->mapToScene(QPointF());
        const QPointF pb = b->mapToScene(QPointF());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList texts;
    for (const QQuickItem* title : std::as_const(titles))
        texts.append(title->property("text").toString());
    return texts;
}

} // namespace

// Results of every length after one another: each row shows its casks in
// order, and a row holding fewer than a full row shows no card beyond them.
void tst_MainWindowView::searchResultsFillTheGridInOrder()
{
    QVERIFY(show(QStringLiteral("topCharts")));
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    const int columns = model().revealedCasks()->columns();
    QVERIFY(columns > 1);
    int partialRows = 0;
    for (const QString& query : {QStringLiteral("studio"), QStringLiteral("fire"), QStringLiteral("browser"),
                                 QStringLiteral("app"), QStringLiteral("studio")}) {
        fixture_->machine().search(query);
        const QList<Cask> casks = model().revealedCasks()->casks();
        QVERIFY2(!casks.isEmpty() && casks.size() <= 3 * columns, qPrintable(query));
        partialRows += casks.size() % columns != 0 ? 1 : 0;
        QStringList expected;
        for (const Cask& cask : casks)
            expected.append(cask.displayName());
        QTRY_COMPARE(shownCardTitles(list), expected);
    }
    QVERIFY(partialRows >= 2);
    fixture_->machine().settle();
}

void tst_MainWindowView::rowsTakenBackShowTheirNewCasks_data()
{
    QTest::addColumn<ViewMode>("mode");
    QTest::newRow("list") << ViewMode::list;
    QTest::newRow("grid") << ViewMode::grid;
}

// A list cut down to a few rows and grown again in another order: the rows
// the list view takes back from its reuse pool for the places they held
// show the casks of those places now, each cask once.
void tst_MainWindowView::rowsTakenBackShowTheirNewCasks()
{
    QFETCH(ViewMode, mode);
    QVERIFY(show(QStringLiteral("topCharts")));
    model().setViewMode(mode);
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    const QString title = mode == ViewMode::list ? QStringLiteral("rowName") : QStringLiteral("cardTitle");
    // The titles shown, and the first as many of the list's casks.
    const auto shownAndExpected = [&] {
        const QStringList shown = shownCardTitles(list, title);
        QStringList expected;
        for (const Cask& cask : model().revealedCasks()->casks().first(
                 std::min<qsizetype>(shown.size(), model().revealedCasks()->caskCount())))
            expected.append(cask.displayName());
        return std::pair{shown, expected};
    };
    const auto showsItsCasks = [&] {
        const auto [shown, expected] = shownAndExpected();
        return shown == expected;
    };
    QTRY_VERIFY(showsItsCasks());
    const qsizetype rowsInView = shownAndExpected().first.size();

    fixture_->machine().search(QStringLiteral("fire"));
    QTRY_VERIFY(showsItsCasks());
    QVERIFY(shownAndExpected().first.size() < rowsInView / 2);
    model().setSortOption(static_cast<int>(SortOption::nameZA));
    fixture_->machine().search(QString());
    QTRY_VERIFY(shownAndExpected().first.size() == rowsInView);
    const auto [shown, expected] = shownAndExpected();
    QCOMPARE(shown, expected);
    fixture_->machine().settle();
}

void tst_MainWindowView::browseStartsAtTheHousePickWhenComingBack_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("pickName");
    QTest::newRow("cards") << "browse" << "heroCard";
    QTest::newRow("rows") << "list" << "housePickRow";
}

void tst_MainWindowView::browseStartsAtTheHousePickWhenComingBack()
{
    QFETCH(QString, scenario);
    QFETCH(QString, pickName);
    QVERIFY(show(scenario));
    QQuickItem* landing = nullptr;
    QTRY_VERIFY((landing = item(QStringLiteral("landingList"))) && landing->isVisible());
    QQuickItem* pick = item(pickName);
    QTRY_VERIFY(pick && pick->isVisible());
    const auto pickAtTop = [&] {
        QQuickTest::qWaitForPolish(landing->window());
        const qreal y = pick->mapToItem(landing, QPointF(0, 0)).y();
        return pick->isVisible() && y >= 0 && y < 10;
    };
    QVERIFY(pickAtTop());

    // Away from Browse, and back: the page starts at its top, house pick first.
    clickSidebarRow(SidebarSelection::library(LibraryItem::installed));
    QTRY_VERIFY(item(QStringLiteral("caskList")) && item(QStringLiteral("caskList"))->isVisible());
    clickSidebarRow(SidebarSelection::discover(DiscoverItem::browse));
    QTRY_VERIFY(landing->isVisible());
    QVERIFY(pickAtTop());

    // The same after scrolling down it.
    landing->setProperty("contentY", 900);
    QVERIFY(scrolled(landing) > 500);
    clickSidebarRow(SidebarSelection::discover(DiscoverItem::topCharts));
    QTRY_VERIFY(!landing->isVisible());
    clickSidebarRow(SidebarSelection::discover(DiscoverItem::browse));
    QTRY_VERIFY(landing->isVisible());
    QVERIFY(pickAtTop());
    QCOMPARE(scrolled(landing), 0.0);
    fixture_->machine().settle();
}

void tst_MainWindowView::updateAllShowsAsTheUpdatesPageOpens()
{
    // Updates are waiting before the page is opened.
    QVERIFY(show(QStringLiteral("browse")));
    QQuickItem* button = item(QStringLiteral("updateAllButton"));
    QVERIFY(button && !button->isVisible());
    QVERIFY(model().updateAllCount() > 0);
    clickSidebarRow(SidebarSelection::library(LibraryItem::updates));
    QVERIFY(button->isVisible() && button->isEnabled());
    QVERIFY(item(QStringLiteral("greedyToggle"))->isVisible());
    clickSidebarRow(SidebarSelection::library(LibraryItem::installed));
    QVERIFY(!button->isVisible());
    fixture_->machine().settle();
}

void tst_MainWindowView::updateAllAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("updates");
    QTest::newRow("Update All") << "confirmUpdateAll" << true;
    QTest::newRow("Return") << "Return" << true;
    QTest::newRow("Cancel") << "cancelUpdateAll" << false;
    QTest::newRow("Escape") << "Escape" << false;
    // Never "Update 0 apps now?": the question goes with the last update.
    QTest::newRow("the updates end meanwhile") << "updatedMeanwhile" << false;
}

void tst_MainWindowView::updateAllAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, updates);
    QVERIFY(show(QStringLiteral("updates")));
    AnalyticsTrail trail;
    QQuickItem* button = item(QStringLiteral("updateAllButton"));
    QVERIFY(button && button->isVisible() && button->isEnabled());
    clickCentre(button);
    QQuickItem* confirm = nullptr;
    QTRY_VERIFY((confirm = findItem(*window_, QStringLiteral("confirmUpdateAll"))) && confirm->isVisible());
    // Nothing has run yet; the keyboard is on the answer Return gives.
    QVERIFY(trail.events(QStringLiteral("Cask.updateAllTapped")).isEmpty());
    QTRY_COMPARE(window_->activeFocusItem(), confirm);
    // A screen reader hears the question's message with its title.
    const QObject* question = findPopup(*item(QStringLiteral("topBar")), QStringLiteral("updateAllConfirmation"));
    QVERIFY(question);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(question->property("contentItem").value<QQuickItem*>());
    QVERIFY(spoken);
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Update All Apps?"));
    QCOMPARE(spoken->text(QAccessible::Description),
             LocalizedStringResource::alertUpdateAllConfirmation(model().updateAllCount()).toString());
    if (answer == u"updatedMeanwhile") {
        upgradesTakeEffect(fixture_->machine());
        for (const QString& token : model().updatableTokens())
            waitForTask(fixture_->machine().harness.local->performUpgrade(token));
        QCOMPARE(model().updateAllCount(), 0);
    } else if (answer == u"Return")
        QTest::keyClick(window_.get(), Qt::Key_Return);
    else if (answer == u"Escape")
        QTest::keyClick(window_.get(), Qt::Key_Escape);
    else
        clickCentre(item(answer));
    QTRY_VERIFY(!confirm->isVisible());
    QCOMPARE(trail.events(QStringLiteral("Cask.updateAllTapped")).size(), updates ? 1 : 0);
    QTRY_COMPARE(model().pendingTasks(), 0);
}

void tst_MainWindowView::updateAllHandsTheFocusOnAsItGoes()
{
    QVERIFY(show(QStringLiteral("updates")));
    MainWindowMachine& machine = fixture_->machine();
    upgradesTakeEffect(machine);
    QQuickItem* button = item(QStringLiteral("updateAllButton"));
    QQuickItem* ring = item(QStringLiteral("focusRing"));
    QVERIFY(button && ring);

    // The keyboard reaches Update All, asks, and answers.
    for (int stop = 0; stop < 100 && window_->activeFocusItem() != button; ++stop)
        QTest::keyClick(window_.get(), Qt::Key_Tab);
    QCOMPARE(window_->activeFocusItem(), button);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    QQuickItem* confirm = nullptr;
    QTRY_VERIFY((confirm = item(QStringLiteral("confirmUpdateAll"))) && confirm->isVisible());
    QTRY_COMPARE(window_->activeFocusItem(), confirm);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTRY_VERIFY(!confirm->isVisible());
    QTRY_COMPARE(model().pendingTasks(), 0);

    // Nothing is left to update: the button goes, and hands the focus, and
    // its ring, on to a control that shows.
    QTRY_VERIFY(!button->isVisible());
    QCOMPARE(model().updateAllCount(), 0);
    QQuickItem* focused = nullptr;
    QTRY_VERIFY((focused = window_->activeFocusItem()) && focused != button);
    QVERIFY2(focused->isVisible() && focused->isEnabled() && focused->activeFocusOnTab(),
             qPrintable(QDebug::toString(focused)));
    QTRY_COMPARE(ring->property("target").value<QQuickItem*>(), focused);
    QVERIFY(ring->isVisible());

    // Space acts on that control; the hidden button asks nothing.
    AnalyticsTrail trail;
    QTest::keyClick(window_.get(), Qt::Key_Space);
    QVERIFY(!item(QStringLiteral("topBar"))->property("showUpdateAllConfirmation").toBool());
    QVERIFY(!confirm->isVisible());
    // Nor does Update All itself, asked for without anything to update.
    const qsizetype runs = machine.harness.local.runner->runs.size();
    model().updateAll();
    QVERIFY(trail.events(QStringLiteral("Cask.updateAllTapped")).isEmpty());
    QCOMPARE(model().pendingTasks(), 0);
    QCOMPARE(machine.harness.local.runner->runs.size(), runs);
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    machine.settle();
}

void tst_MainWindowView::retryFromTheErrorView()
{
    QVERIFY(show(QStringLiteral("error"), QSize(900, 500)));
    QQuickItem* retry = item(QStringLiteral("retryButton"));
    QVERIFY(retry && retry->isVisible());
    // Plain words first, the server's answer beneath, and a retry that says so.
    QCOMPARE(retry->property("title").toString(), QStringLiteral("Try Again"));
    QCOMPARE(accessibleName(*retry), QStringLiteral("Try Again"));
    QQuickItem* headline = item(QStringLiteral("errorHeadline"));
    QVERIFY(headline && headline->isVisible());
    QCOMPARE(headline->property("text").toString(),
             QStringLiteral("Tarnova couldn't load the cask catalogue. Try again in a moment."));
    QCOMPARE(item(QStringLiteral("errorMessage"))->property("text").toString(), model().errorMessage());
    const int fetches = fixture_->machine().client->catalogueFetches;
    fixture_->machine().client->failing = false;
    clickCentre(retry);
    QTRY_COMPARE(model().detailContent(), DetailContent::catalog);
    QVERIFY(fixture_->machine().client->catalogueFetches > fetches);
    QTRY_VERIFY(item(QStringLiteral("caskList")) || item(QStringLiteral("landingList")));
}

void tst_MainWindowView::sidebarLeadsToTheUtilityPages()
{
    QVERIFY(show(QStringLiteral("browse")));
    clickCentre(item(SidebarSelection::shelfSetup().id().prepend(QStringLiteral("sidebarRow_"))));
    QTRY_VERIFY(item(QStringLiteral("shelfSetupPage")));
    // The catalogue's body goes while another page shows.
    QVERIFY(!item(QStringLiteral("landingList")));
    QVERIFY(item(QStringLiteral("utilityBar"))->isVisible());
    QVERIFY(!item(QStringLiteral("topBar"))->isVisible());
    QCOMPARE(item(QStringLiteral("utilitySummary"))->property("text").toString(), QStringLiteral("0 ignored"));

    clickCentre(item(SidebarSelection::maintenance().id().prepend(QStringLiteral("sidebarRow_"))));
    QTRY_VERIFY(item(QStringLiteral("maintenancePage")));
    QVERIFY(!item(QStringLiteral("shelfSetupPage")));
    // Being shown measures the disk; the bar then names what could be reclaimed.
    QTRY_VERIFY(!item(QStringLiteral("utilitySummary"))->property("text").toString().isEmpty());
    QCOMPARE(item(QStringLiteral("utilitySummary"))->property("text").toString(),
             fixture_->machine().maintenance->statusSummaryText());
    // The applications row counts what Homebrew manages, not the applications placed by hand.
    const qsizetype managed = fixture_->machine().harness.local->installationSnapshot().installedCasks.size();
    QVERIFY(fixture_->machine().harness->librarySnapshot().installedCasks.size() > managed);
    QList<QQuickItem*> details;
    collectShownCardTitles(item(QStringLiteral("diskCard")), QStringLiteral("rowDetail"), details);
    QStringList detailTexts;
    for (const QQuickItem* detail : std::as_const(details))
        detailTexts.append(detail->property("text").toString());
    QVERIFY2(detailTexts.contains(QStringLiteral("Space used by the %1 apps Homebrew manages.").arg(managed)),
             qPrintable(detailTexts.join(u'|')));

    clickCentre(item(SidebarSelection::discover(DiscoverItem::browse).id().prepend(QStringLiteral("sidebarRow_"))));
    QTRY_VERIFY(item(QStringLiteral("landingList")));
    QVERIFY(!item(QStringLiteral("maintenancePage")));
    fixture_->machine().settle();
}

void tst_MainWindowView::sidebarScrollsUnderARuleBelowTheWordmark()
{
    QVERIFY(show(QStringLiteral("browse"), QSize(1000, 420)));
    QQuickItem* list = item(QStringLiteral("sidebarList"));
    QQuickItem* rule = item(QStringLiteral("sidebarScrollRule"));
    QQuickItem* wordmark = item(QStringLiteral("sidebarWordmark"));
    QVERIFY(list && rule && wordmark);
    QVERIFY(!rule->isVisible());

    // A caption half scrolled away is cut at the rule, below the wordmark, and nothing of it draws higher.
    QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
    const qreal top = list->property("originY").toReal();
    list->setProperty("contentY", top + 30);
    QTRY_VERIFY(rule->isVisible());
    QVERIFY(list->clip());
    const QRectF mark = wordmark->mapRectToScene(wordmark->boundingRect());
    const QRectF edge = rule->mapRectToScene(rule->boundingRect());
    QCOMPARE(edge.top(), list->mapToScene(QPointF(0, 0)).y());
    QVERIFY(edge.top() >= mark.bottom());

    list->setProperty("contentY", top);
    QTRY_VERIFY(!rule->isVisible());
}

void tst_MainWindowView::arrowKeysMoveTheFocusAlongTheSidebar()
{
    // Low enough that the lower rows start below the sidebar's edge.
    QVERIFY(show(QStringLiteral("browse"), QSize(1000, 420)));
    QQuickItem* ring = item(QStringLiteral("focusRing"));
    QQuickItem* list = item(QStringLiteral("sidebarList"));
    QVERIFY(ring && list);
    QStringList titles;
    for (const SidebarEntry& entry : model().sidebar()->entries()) {
        if (entry.kind == SidebarEntry::Kind::row)
            titles.append(entry.title);
    }
    const SidebarSelection page = model().page();
    // Where the focus is: a sidebar row, named, ringed and in view; else why not.
    const auto focusedRow = [&]() -> QString {
        QQuickItem* focused = window_->activeFocusItem();
        if (!focused || !list->isAncestorOf(focused) || !focused->objectName().startsWith(QStringLiteral("sidebarRow_")))
            return QStringLiteral("not on a row: ")
                + (focused ? QString::fromLatin1(focused->metaObject()->className()) : QStringLiteral("nothing"));
        if (ring->property("target").value<QQuickItem*>() != focused || !ring->isVisible())
            return QStringLiteral("no ring");
        if (const QString unseen = unseenBecause(*focused); !unseen.isEmpty())
            return unseen;
        return accessibleName(*focused);
    };

    // Tab reaches the first row; Up there keeps the focus on it.
    for (int stop = 0; stop < 5 && !list->isAncestorOf(window_->activeFocusItem()); ++stop)
        QTest::keyClick(window_.get(), Qt::Key_Tab);
    QTRY_COMPARE(focusedRow(), titles.first());
    QTest::keyClick(window_.get(), Qt::Key_Up);
    QTRY_COMPARE(focusedRow(), titles.first());

    // Down goes through every row in order, past the captions, scrolling down to the last.
    for (const QString& title : titles.mid(1)) {
        QTest::keyClick(window_.get(), Qt::Key_Down);
        QTRY_COMPARE(focusedRow(), title);
    }
    QVERIFY(scrolled(list) > 0);
    QTest::keyClick(window_.get(), Qt::Key_Down);
    QTRY_COMPARE(focusedRow(), titles.last());

    // Up goes back, and the list with it.
    for (qsizetype row = titles.size() - 2; row >= 0; --row) {
        QTest::keyClick(window_.get(), Qt::Key_Up);
        QTRY_COMPARE(focusedRow(), titles.at(row));
    }
    QCOMPARE(scrolled(list), 0.0);
    // Moving the focus chooses no page.
    QCOMPARE(model().page(), page);
    fixture_->machine().settle();
}

void tst_MainWindowView::menusAndTheConfirmationDrawTheirPanels()
{
    // A popup of the templates is as high as it is told: without an
    // implicit height its panel had none and its rows lay bare on the page.
    QVERIFY(show(QStringLiteral("updates")));
    QQuickItem* sortMenu = item(QStringLiteral("sortMenu"));
    QVERIFY(sortMenu);
    // Made when first asked for: the window starts without them.
    QVERIFY(!findPopup(*sortMenu, QStringLiteral("menuPopover")));
    QVERIFY(!findPopup(*item(QStringLiteral("topBar")), QStringLiteral("updateAllConfirmation")));
    const QImage closed = window_->grabWindow();
    clickCentre(sortMenu);
    QRectF panel;
    QTRY_VERIFY(!(panel = popupPanel(*sortMenu, QStringLiteral("menuPopover"))).isEmpty());
    QVERIFY(panel.height() > 3 * item(QStringLiteral("menuRow0"))->height());
    // Below the last row, in the panel's padding.
    const QPoint underRows = QPointF(panel.center().x(), panel.bottom() - 4).toPoint();
    QTRY_VERIFY(colourDistance(window_->grabWindow().pixel(underRows), closed.pixel(underRows)) > 6);
    clickCentre(sortMenu);
    QTRY_VERIFY(!sortMenu->property("menuShown").toBool());

    QQuickItem* topBar = item(QStringLiteral("topBar"));
    clickCentre(item(QStringLiteral("updateAllButton")));
    QTRY_VERIFY(!(panel = popupPanel(*topBar, QStringLiteral("updateAllConfirmation"))).isEmpty());
    QVERIFY(panel.height() > item(QStringLiteral("confirmUpdateAll"))->height() * 2);
    const QImage asked = window_->grabWindow();
    const QPoint inside = QPointF(panel.left() + 8, panel.center().y()).toPoint();
    const QPoint outside = QPointF(panel.left() - 30, panel.center().y()).toPoint();
    QVERIFY(colourDistance(asked.pixel(inside), asked.pixel(outside)) > 30);
    clickCentre(item(QStringLiteral("cancelUpdateAll")));
}

void tst_MainWindowView::tabReachesNamedControlsAndShowsThem()
{
    // Low enough that the second row of cards starts below the fold.
    QVERIFY(show(QStringLiteral("topCharts"), QSize(1100, 420)));
    QQuickItem* ring = item(QStringLiteral("focusRing"));
    QVERIFY(ring);
    QVERIFY(!ring->property("focusRingVisible").toBool());
    auto* list = qobject_cast<QQuickItem*>(item(QStringLiteral("caskList")));
    QVERIFY(list);

    QList<QQuickItem*> visited;
    bool scrolled = false;
    for (int stop = 0; stop < 200; ++stop) {
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        QQuickItem* focused = window_->activeFocusItem();
        QVERIFY(focused);
        if (visited.contains(focused))
            break;
        visited.append(focused);
        const QString where = QStringLiteral("stop %1: %2 \"%3\"")
                                  .arg(stop)
                                  .arg(QString::fromLatin1(focused->metaObject()->className()), focused->objectName());
        QVERIFY2(!accessibleName(*focused).isEmpty(), qPrintable(where + QStringLiteral(" has no accessible name")));
        QTRY_VERIFY2(ring->property("focusRingVisible").toBool() && ring->isVisible(), qPrintable(where));
        QCOMPARE(ring->property("target").value<QQuickItem*>(), focused);
        // The ring covers the item, wherever the lists scrolled it to.
        const QRectF area = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
        const qreal outset = KeyboardFocusRing::outset;
        QTRY_COMPARE(ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height())),
                     area.adjusted(-outset, -outset, outset, outset));
        for (QQuickItem* ancestor = focused->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
            if (!ancestor->inherits("QQuickFlickable"))
                continue;
            const QRectF viewport = ancestor->mapRectToScene(QRectF(0, 0, ancestor->width(), ancestor->height()));
            QVERIFY2(viewport.adjusted(-0.5, -0.5, 0.5, 0.5).contains(area), qPrintable(where + QStringLiteral(" is out of view")));
        }
        scrolled = scrolled || list->property("contentY").toReal() > list->property("originY").toReal();
    }
    // Every card's controls were stops, and reaching the lower ones scrolled the list.
    QVERIFY(visited.size() > 20);
    QVERIFY(scrolled);

    // A click hides the ring until the keyboard moves the focus again.
    clickCentre(item(QStringLiteral("topBarTitle")));
    QTRY_VERIFY(!ring->property("focusRingVisible").toBool());
}

void tst_MainWindowView::tabGoesFromTheViewSwitchThroughTheSearchFieldToTheCards()
{
    QVERIFY(show(QStringLiteral("topCharts")));
    QQuickItem* list = item(QStringLiteral("viewMode_list"));
    QQuickItem* input = item(QStringLiteral("searchInput"));
    QQuickItem* page = item(QStringLiteral("pageContent"));
    QVERIFY(list && input && page);
    list->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasActiveFocus());

    // Reading order: the bar's switch, its search field, then the page's cards.
    QTest::keyClick(window_.get(), Qt::Key_Tab);
    QVERIFY(input->hasActiveFocus());
    QVERIFY(model().searchFocused());
    QCOMPARE(accessibleName(*input), QStringLiteral("Search apps…"));
    QTest::keyClick(window_.get(), Qt::Key_Tab);
    QVERIFY(holdsFocus(page));
    QVERIFY(!model().searchFocused());

    // And back again.
    QTest::keyClick(window_.get(), Qt::Key_Backtab);
    QVERIFY(input->hasActiveFocus());
    QTest::keyClick(window_.get(), Qt::Key_Backtab);
    QVERIFY(list->hasActiveFocus());
    QVERIFY(!model().searchFocused());
}

void tst_MainWindowView::tabAndBacktabWalkTheSidebarInReadingOrder_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("Tab from the window's start") << true;
    QTest::newRow("Backtab from the Grid button") << false;
}

// Into the sidebar and through it, a row at a time in reading order, or in
// reverse going back: Tab enters at the first row that shows, Backtab at
// the last, and each row Tab reaches shows whole and ringed.
void tst_MainWindowView::tabAndBacktabWalkTheSidebarInReadingOrder()
{
    QFETCH(bool, forward);
    // Low enough that the sidebar scrolls.
    QVERIFY(show(QStringLiteral("browse"), QSize(1000, 420)));
    QQuickItem* list = item(QStringLiteral("sidebarList"));
    QQuickItem* grid = item(QStringLiteral("viewMode_grid"));
    QVERIFY(list && grid);
    QTRY_VERIFY(grid->isVisible());
    QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    const auto rowAt = [&](QQuickItem& row) { return row.mapToItem(content, QPointF(0, 0)).y(); };
    // The rows that show whole before the walk, top down.
    QList<QQuickItem*> shown;
    for (QQuickItem* stop : shownStopsIn(*content))
        if (!FocusInView::viewHiding(*stop))
            shown.append(stop);
    std::sort(shown.begin(), shown.end(), [&](QQuickItem* a, QQuickItem* b) { return rowAt(*a) < rowAt(*b); });
    QVERIFY(shown.size() > 3);
    const QString entered = accessibleName(*(forward ? shown.first() : shown.last()));
    if (forward) {
        window_->contentItem()->forceActiveFocus(Qt::OtherFocusReason);
    } else {
        KeyboardFocusRing::noteKeyboardMove(*window_);
        grid->forceActiveFocus(Qt::TabFocusReason);
    }
    const qsizetype rowCount = std::count_if(model().sidebar()->entries().cbegin(), model().sidebar()->entries().cend(),
                                             [](const SidebarEntry& entry) { return entry.kind == SidebarEntry::Kind::row; });
    QStringList rows;
    qreal last = forward ? -1e9 : 1e9;
    for (int stop = 0; stop < 100; ++stop) {
        press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
        QQuickItem* focused = ringedFocus(QStringLiteral("stop %1").arg(stop));
        QVERIFY(focused);
        if (!list->isAncestorOf(focused)) {
            if (rows.isEmpty() && forward)
                continue;
            break;
        }
        QVERIFY2(!FocusInView::viewHiding(*focused), qPrintable(accessibleName(*focused)));
        const qreal at = rowAt(*focused);
        QVERIFY2(forward ? at > last : at < last,
                 qPrintable(QStringLiteral("%1 after %2").arg(accessibleName(*focused), rows.join(u','))));
        last = at;
        rows.append(accessibleName(*focused));
    }
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.first(), entered);
    // On through every row to the sidebar's end, or back up to its first row.
    if (forward)
        QCOMPARE(rows.size(), rowCount);
    else
        QCOMPARE(rows.last(), accessibleName(*shown.first()));
}

void tst_MainWindowView::tabWalksBrowseInReadingOrderAfterScrolling_data()
{
    QTest::addColumn<QString>("viewMode");
    QTest::newRow("grid") << "grid";
    QTest::newRow("list") << "list";
}

// Browse's sections made anew in the reverse order by a scroll to the end
// and back: Tab still walks the pick and the sections top down, and Backtab
// back up, each stop whole and ringed.
void tst_MainWindowView::tabWalksBrowseInReadingOrderAfterScrolling()
{
    QFETCH(QString, viewMode);
    QVERIFY(show(QStringLiteral("browse"), QSize(1000, 420)));
    model().setViewModeRawValue(viewMode);
    QQuickItem* list = item(QStringLiteral("landingList"));
    QVERIFY(list);
    QTRY_VERIFY(list->property("count").toInt() > 3);
    QVERIFY(settle(*window_));
    // Back up a step at a time, so that the rows above are made last.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QVERIFY(QQuickTest::qWaitForPolish(window_.get()));
    const qreal top = list->property("originY").toReal();
    for (qreal y = list->property("contentY").toReal(); y > top;) {
        y = std::max(top, y - list->height() / 3);
        list->setProperty("contentY", y);
        QVERIFY(QQuickTest::qWaitForPolish(window_.get()));
    }
    QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    QVERIFY(content);
    QList<QQuickItem*> stops = shownStopsIn(*content);
    stops.removeIf([](QQuickItem* stop) { return FocusInView::viewHiding(*stop) != nullptr; });
    QVERIFY(!stops.isEmpty());
    QQuickItem* first = *std::min_element(stops.cbegin(), stops.cend(), [content](QQuickItem* a, QQuickItem* b) {
        return a->mapToItem(content, QPointF(0, 0)).y() < b->mapToItem(content, QPointF(0, 0)).y();
    });
    KeyboardFocusRing::noteKeyboardMove(*window_);
    first->forceActiveFocus(Qt::TabFocusReason);
    const QString start = accessibleName(*first);
    // The header counts as the part before the first section.
    const auto part = [list](QQuickItem& stop) { return listRowIndexOf(*list, stop); };

    for (const bool forward : {true, false}) {
        int last = part(*window_->activeFocusItem());
        for (int stop = 0; stop < 40; ++stop) {
            press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
            QQuickItem* focused = ringedFocus(QStringLiteral("stop %1").arg(stop));
            QVERIFY(focused);
            QVERIFY2(list->isAncestorOf(focused), qPrintable(accessibleName(*focused)));
            QVERIFY2(!FocusInView::viewHiding(*focused), qPrintable(accessibleName(*focused)));
            const int at = part(*focused);
            QVERIFY2(forward ? at >= last : at <= last,
                     qPrintable(QStringLiteral("%1 in section %2 after section %3").arg(accessibleName(*focused)).arg(at).arg(last)));
            last = at;
        }
        if (forward)
            QVERIFY2(last > 1, "Tab did not go on through the sections");
    }
    QCOMPARE(accessibleName(*window_->activeFocusItem()), start);
}

void tst_MainWindowView::searchShortcutChoosesTheFieldsText()
{
    QVERIFY(show(QStringLiteral("browse")));
    QQuickItem* input = item(QStringLiteral("searchInput"));
    QVERIFY(input);
    QTRY_VERIFY(!model().searchFocused());
    model().setSearchText(QStringLiteral("video"));

    // From elsewhere, and again from inside the field once its text is no longer chosen.
    item(QStringLiteral("viewMode_grid"))->forceActiveFocus(Qt::TabFocusReason);
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(input->hasActiveFocus());
        QCOMPARE(input->property("selectedText").toString(), QStringLiteral("video"));
        QTest::keyClick(window_.get(), Qt::Key_End);
        QCOMPARE(input->property("selectedText").toString(), QString());
    }
    // Typing replaces the chosen text.
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(window_.get(), 'x');
    QCOMPARE(model().searchText(), QStringLiteral("x"));
}

void tst_MainWindowView::onlyShownCardsTakeTheFocusOrAreReadOut_data()
{
    QTest::addColumn<QString>("viewMode");
    QTest::newRow("grid") << QStringLiteral("grid");
    QTest::newRow("list") << QStringLiteral("list");
}

void tst_MainWindowView::onlyShownCardsTakeTheFocusOrAreReadOut()
{
    // Top Charts scrolled a long way leaves many rows kept for reuse when
    // Installed, with few casks, takes its place.
    QFETCH(QString, viewMode);
    QVERIFY(show(QStringLiteral("browse")));
    model().setViewModeRawValue(viewMode);
    clickSidebarRow(SidebarSelection::discover(DiscoverItem::topCharts));
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    QTRY_VERIFY(list->property("contentHeight").toReal() > 4000);
    for (int y = 0; y <= 4000; y += 400) {
        list->setProperty("contentY", y);
        QVERIFY(QQuickTest::qWaitForPolish(window_.get()));
    }
    clickSidebarRow(SidebarSelection::library(LibraryItem::installed));
    QTRY_COMPARE(model().page(), SidebarSelection::library(LibraryItem::installed));
    QStringList shownNames;
    QTRY_VERIFY(model().revealedCasks()->caskCount() > 0);
    for (const Cask& cask : model().revealedCasks()->casks())
        shownNames.append(cask.displayName());
    QVERIFY(settle(*window_));

    // A stop that speaks of a cask names one the page shows.
    const auto strayName = [&shownNames](const QString& name) {
        for (const QString& prefix : {QStringLiteral("Install "), QStringLiteral("Info about ")}) {
            if (name.startsWith(prefix) && !shownNames.contains(name.mid(prefix.size())))
                return true;
        }
        return false;
    };

    // Tab from the search field through the page and on, round to where it started.
    QQuickItem* input = item(QStringLiteral("searchInput"));
    input->forceActiveFocus(Qt::TabFocusReason);
    QList<QQuickItem*> visited;
    bool onThePage = false;
    bool leftThePage = false;
    for (int stop = 0; stop < 300 && !leftThePage; ++stop) {
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        QQuickWindow& window = *window_;
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        QQuickItem* focused = window.activeFocusItem();
        QVERIFY(focused);
        const QString name = accessibleName(*focused);
        const QString where = QStringLiteral("stop %1 \"%2\"").arg(stop).arg(name);
        QVERIFY2(!visited.contains(focused), qPrintable(where + QStringLiteral(" came twice")));
        visited.append(focused);
        QVERIFY2(!strayName(name), qPrintable(where + QStringLiteral(" is not on the page")));
        const QString unseen = unseenBecause(*focused);
        QVERIFY2(unseen.isEmpty(), qPrintable(where + u' ' + unseen));
        const bool inList = list->isAncestorOf(focused);
        leftThePage = onThePage && !inList;
        onThePage = onThePage || inList;
    }
    QVERIFY(leftThePage);

    // A screen reader is told of the page's casks only.
    QStringList stray;
    for (const auto& read : shownAccessibles(*window_)) {
        if (strayName(read.second))
            stray.append(read.second);
    }
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(QStringLiteral(", "))));
}

void tst_MainWindowView::theViewModeKeepsTheFocusWithItsCask_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("action");
    // How many screenfuls down the page the focus is taken first.
    QTest::addColumn<int>("pagesDown");
    // "mode" for Grid and List, "width" for a window narrowed and widened again.
    QTest::addColumn<QString>("change");
    QTest::newRow("landing page") << QStringLiteral("browse") << QStringLiteral("Install ") << 0 << "mode";
    QTest::newRow("installed") << QStringLiteral("installed") << QStringLiteral("Open ") << 0 << "mode";
    QTest::newRow("far down Top Charts") << QStringLiteral("topCharts") << QStringLiteral("Install ") << 3 << "mode";
    QTest::newRow("landing page, narrower") << QStringLiteral("browse") << QStringLiteral("Install ") << 0 << "width";
    QTest::newRow("far down Top Charts, narrower") << QStringLiteral("topCharts") << QStringLiteral("Install ") << 3
                                                   << "width";
}

void tst_MainWindowView::theViewModeKeepsTheFocusWithItsCask()
{
    QFETCH(QString, scenario);
    QFETCH(QString, action);
    QFETCH(int, pagesDown);
    QFETCH(QString, change);
    QVERIFY(show(scenario));
    QVERIFY(settle(*window_));
    QQuickItem* ring = item(QStringLiteral("focusRing"));
    QQuickItem* page = item(QStringLiteral("pageContent"));
    QVERIFY(ring && page);
    // Tab from the search field to the first of the action's buttons.
    item(QStringLiteral("searchInput"))->forceActiveFocus(Qt::TabFocusReason);
    QString name;
    for (int stop = 0; stop < 60 && !name.startsWith(action); ++stop) {
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        name = accessibleName(*window_->activeFocusItem());
    }
    QVERIFY2(name.startsWith(action), qPrintable(name));
    for (int down = 0; down < pagesDown; ++down)
        press(Qt::Key_PageDown);
    name = accessibleName(*window_->activeFocusItem());
    QVERIFY2(name.startsWith(action), qPrintable(name));

    QQuickItem* content = window_->contentItem()->childItems().first();
    const qreal width = content->width();
    const int columns = model().gridColumns();
    const QStringList modes{QStringLiteral("list"), QStringLiteral("grid"), QStringLiteral("list")};
    for (int round = 0; round < 3; ++round) {
        if (change == QLatin1String("mode")) {
            model().setViewModeRawValue(modes.at(round));
        } else {
            content->setWidth(round % 2 == 0 ? width * 0.6 : width);
            QTRY_VERIFY(model().gridColumns() != columns || round % 2 == 1);
        }
        QVERIFY(QQuickTest::qWaitForPolish(window_.get()));
        // The same cask's same button, in sight and ringed; Tab goes on from there.
        QTRY_COMPARE(accessibleName(*window_->activeFocusItem()), name);
        QQuickItem* focused = window_->activeFocusItem();
        QVERIFY(page->isAncestorOf(focused));
        QTRY_COMPARE(unseenBecause(*focused), QString());
        QTRY_VERIFY(ring->property("focusRingVisible").toBool());
        QCOMPARE(ring->property("target").value<QQuickItem*>(), focused);
    }
    QTest::keyClick(window_.get(), Qt::Key_Tab);
    QVERIFY(page->isAncestorOf(window_->activeFocusItem()));
    QVERIFY(!accessibleName(*window_->activeFocusItem()).isEmpty());
}

void tst_MainWindowView::aRowThatLeavesHandsItsFocusOn_data()
{
    QTest::addColumn<QString>("viewMode");
    QTest::addColumn<bool>("onlyOne");
    // Adopted with its own button from the keyboard, else ignored meanwhile.
    QTest::addColumn<bool>("adopted");
    QTest::newRow("the last row") << QStringLiteral("list") << false << false;
    QTest::newRow("the last card") << QStringLiteral("grid") << false << false;
    QTest::newRow("the only card") << QStringLiteral("grid") << true << false;
    QTest::newRow("the last row, adopted") << QStringLiteral("list") << false << true;
    QTest::newRow("the only card, adopted") << QStringLiteral("grid") << true << true;
}

void tst_MainWindowView::aRowThatLeavesHandsItsFocusOn()
{
    QFETCH(QString, viewMode);
    QFETCH(bool, onlyOne);
    QFETCH(bool, adopted);
    QVERIFY(show(QStringLiteral("adopt")));
    model().setViewModeRawValue(viewMode);
    QVERIFY(settle(*window_));
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    LocalHomebrewService& local = model().catalog().localHomebrew();
    QList<Cask> casks = model().revealedCasks()->casks();
    QVERIFY(casks.size() > 1);
    if (onlyOne) {
        for (const Cask& cask : casks.mid(1))
            local.setAdoptIgnored(cask.token, true);
        QTRY_COMPARE(model().revealedCasks()->caskCount(), 1);
        casks = model().revealedCasks()->casks();
        QVERIFY(settle(*window_));
    }
    const Cask last = casks.last();

    // The last cask's first control, reached from the keyboard.
    item(QStringLiteral("searchInput"))->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    press(Qt::Key_End);
    QCOMPARE(caskIndexAround(*window_->activeFocusItem()), casks.size() - 1);
    QVERIFY(ringedFocus(QStringLiteral("before")));

    // Adopted or ignored, the app leaves Adopt Apps and its row the list.
    if (adopted) {
        // As brew does, the adoption leaves the cask in the Caskroom over the user's copy.
        fixture_->machine().harness.local.runner->answer = [this](const QStringList& arguments) {
            if (arguments.contains(QStringLiteral("--adopt"))) {
                const QString token = arguments.value(2);
                for (const Cask& cask : fixture_->machine().harness->casks()) {
                    if (cask.token == token)
                        fixture_->machine().harness.local.installOnDisk(token, cask.version);
                }
            }
            return BrewProcessResult{};
        };
        QString name = accessibleName(*window_->activeFocusItem());
        for (int stop = 0; stop < 8 && !name.startsWith(QLatin1String("Adopt ")); ++stop) {
            press(Qt::Key_Tab);
            name = accessibleName(*window_->activeFocusItem());
        }
        QCOMPARE(name, QStringLiteral("Adopt ") + last.displayName());
        press(Qt::Key_Space);
        // The alert that asks first opens on its Adopt.
        QTRY_COMPARE(accessibleName(*window_->activeFocusItem()), QStringLiteral("Adopt"));
        press(Qt::Key_Space);
    } else {
        local.setAdoptIgnored(last.token, true);
    }
    QTRY_COMPARE(model().revealedCasks()->caskCount(), casks.size() - 1);
    QVERIFY(settle(*window_));
    // On the cask before, ringed; or on the page saying it has none left.
    if (onlyOne) {
        QQuickItem* empty = item(QStringLiteral("emptyPageState"));
        QTRY_VERIFY(empty->hasActiveFocus());
        QCOMPARE(accessibleName(*empty), model().emptyHeadline());
        QVERIFY(ringedFocus(QStringLiteral("after")));
        // Tab goes on from the page.
        press(Qt::Key_Tab);
        QVERIFY(ringedFocus(QStringLiteral("after Tab")));
        return;
    }
    QTRY_COMPARE(caskIndexAround(*window_->activeFocusItem()), casks.size() - 2);
    QVERIFY(list->isAncestorOf(window_->activeFocusItem()));
    QVERIFY(ringedFocus(QStringLiteral("after")));
}

void tst_MainWindowView::tabWalksEveryCaskInReadingOrder_data()
{
    QTest::addColumn<QString>("viewMode");
    // Where the list was before: "fresh", Top Charts scrolled "far and back"
    // (its rows come back for reuse in another order), or a long category
    // scrolled to its "end" (the page that follows is shorter than the
    // offset it was shown at).
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("page");
    // How many casks to walk; -1 for all, and out of the page and back.
    QTest::addColumn<int>("casks");
    for (const QString& mode : {QStringLiteral("grid"), QStringLiteral("list")}) {
        const QByteArray at = ", " + mode.toLatin1();
        QTest::newRow("Top Charts" + at) << mode << "fresh" << "topCharts" << 220;
        QTest::newRow("Top Charts scrolled far and back" + at) << mode << "far and back" << "topCharts" << 40;
        QTest::newRow("a category after Top Charts" + at) << mode << "far and back" << "security" << -1;
        QTest::newRow("Installed after Top Charts" + at) << mode << "far and back" << "installed" << -1;
        QTest::newRow("Installed after a category's end" + at) << mode << "end" << "installed" << -1;
    }
}

void tst_MainWindowView::tabWalksEveryCaskInReadingOrder()
{
    QFETCH(QString, viewMode);
    QFETCH(QString, before);
    QFETCH(QString, page);
    QFETCH(int, casks);
    QVERIFY(show(QStringLiteral("browse")));
    model().setViewModeRawValue(viewMode);
    const bool toTheEnd = before == QLatin1String("end");
    model().selectPage(pageNamed(toTheEnd ? QStringLiteral("developer-tools") : QStringLiteral("topCharts")));
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    QTRY_VERIFY(list->property("contentHeight").toReal() > 3 * list->height());
    if (before != QLatin1String("fresh")) {
        for (int y = 0; y <= 6000; y += 400) {
            list->setProperty("contentY", y);
            QVERIFY(QQuickTest::qWaitForPolish(window_.get()));
        }
        for (int y = 6000; y >= 0 && !toTheEnd; y -= 400) {
            list->setProperty("contentY", y);
            QVERIFY(QQuickTest::qWaitForPolish(window_.get()));
        }
    }
    if (model().page() != pageNamed(page)) {
        model().selectPage(pageNamed(page));
        QTRY_COMPARE(model().page(), pageNamed(page));
    }
    QTRY_VERIFY(model().revealedCasks()->caskCount() > 0);
    QVERIFY(settle(*window_));
    const bool wholePage = casks < 0;
    const int total = wholePage ? model().revealedCasks()->caskCount() : casks;
    QVERIFY(!model().showsRevealSentinel() || !wholePage);
    // The page shows as many of its casks as its first screenful holds.
    const int screenful = std::min(model().revealedCasks()->caskCount(), screenfulOfCasks(*list));
    QTRY_VERIFY2(shownCasks(*list) >= screenful, qPrintable(QStringLiteral("%1 of %2").arg(shownCasks(*list)).arg(screenful)));

    // From the search field on, one press at a time: each stop is in the
    // cask of the one before or the next, in sight and ringed, until the page's last.
    QQuickItem* input = item(QStringLiteral("searchInput"));
    input->forceActiveFocus(Qt::TabFocusReason);
    int current = -1;
    QQuickItem* left = nullptr;
    for (int stop = 0; stop < 4000 && !left && (wholePage || current < total); ++stop) {
        press(Qt::Key_Tab);
        QQuickItem* focused = ringedFocus(QStringLiteral("stop %1 after cask %2:").arg(stop).arg(current));
        QVERIFY(focused);
        if (!list->isAncestorOf(focused)) {
            left = focused;
            break;
        }
        const int index = caskIndexAround(*focused);
        QVERIFY2(index == current || index == current + 1,
                 qPrintable(QStringLiteral("stop %1 \"%2\" is in cask %3 after cask %4")
                                .arg(stop).arg(accessibleName(*focused)).arg(index).arg(current)));
        current = index;
    }
    if (!wholePage) {
        QCOMPARE(current, total);
        return;
    }
    // Out of the page only after its last cask; and back through it the other way.
    QCOMPARE(current, total - 1);
    QVERIFY(left);
    for (int stop = 0; stop < 1000; ++stop) {
        press(Qt::Key_Backtab);
        QQuickItem* focused = ringedFocus(QStringLiteral("back, stop %1 after cask %2:").arg(stop).arg(current));
        QVERIFY(focused);
        if (!list->isAncestorOf(focused))
            break;
        const int index = caskIndexAround(*focused);
        QVERIFY2(index == current || index == current - 1, qPrintable(QStringLiteral("cask %1 after %2").arg(index).arg(current)));
        current = index;
    }
    QCOMPARE(current, 0);
    QVERIFY(input->hasActiveFocus());
}

void tst_MainWindowView::pagingKeysMoveThroughThePage_data()
{
    QTest::addColumn<QString>("viewMode");
    QTest::newRow("grid") << QStringLiteral("grid");
    QTest::newRow("list") << QStringLiteral("list");
}

void tst_MainWindowView::pagingKeysMoveThroughThePage()
{
    QFETCH(QString, viewMode);
    QVERIFY(show(QStringLiteral("topCharts")));
    model().setViewModeRawValue(viewMode);
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    QTRY_VERIFY(list->property("contentHeight").toReal() > 4000);
    QVERIFY(settle(*window_));
    const int columns = model().revealedCasks()->columns();
    QQuickItem* input = item(QStringLiteral("searchInput"));

    // In the search field the keys stay with the field.
    input->forceActiveFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_End})
        press(key);
    QVERIFY(input->hasActiveFocus());
    QCOMPARE(scrolled(list), 0.0);

    // On the first card's second control.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(caskIndexAround(*window_->activeFocusItem()), 0);
    const QString second = accessibleName(*window_->activeFocusItem());
    const auto at = [this] { return caskIndexAround(*window_->activeFocusItem()); };

    // A screenful down and down again, in the same column, on the same control of each card.
    press(Qt::Key_PageDown);
    QVERIFY(ringedFocus(QStringLiteral("Page Down")));
    const int first = at();
    QVERIFY2(first >= 2 * columns, qPrintable(QString::number(first)));
    QCOMPARE(first % columns, 0);
    QVERIFY(scrolled(list) > list->height() / 2);
    const QString name = accessibleName(*window_->activeFocusItem());
    QCOMPARE(name.section(u' ', 0, 0), second.section(u' ', 0, 0));
    press(Qt::Key_PageDown);
    QVERIFY(ringedFocus(QStringLiteral("Page Down again")));
    QCOMPARE(at() - first, first);
    press(Qt::Key_PageUp);
    QVERIFY(ringedFocus(QStringLiteral("Page Up")));
    QCOMPARE(at(), first);

    // Up and Down leave the focus where it is.
    QQuickItem* focused = window_->activeFocusItem();
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    QCOMPARE(window_->activeFocusItem(), focused);

    // The page's last cask, however much of it was still to be revealed, and back to the first.
    const int count = model().filteredCount();
    QVERIFY(count > model().revealedCasks()->caskCount());
    press(Qt::Key_End);
    QVERIFY(ringedFocus(QStringLiteral("End")));
    QCOMPARE(at(), count - 1);
    QCOMPARE(model().revealedCasks()->caskCount(), count);
    press(Qt::Key_Home);
    QVERIFY(ringedFocus(QStringLiteral("Home")));
    QCOMPARE(at(), 0);
    QTRY_COMPARE(scrolled(list), 0.0);
}

namespace {

// Whether the card or row `cask` offers a control named `name`.
bool offersControl(QQuickItem& cask, const QString& name)
{
    for (QQuickItem* stop : shownStopsIn(cask)) {
        if (stop->objectName() == name)
            return true;
    }
    return false;
}

} // namespace

void tst_MainWindowView::pageDownKeepsTheColumnAndTheControl_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("viewMode");
    // The cask the focus starts on, and its control.
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("presses");
    QTest::newRow("a short page, its second card") << "installed" << "grid" << 1 << "action.open" << 2;
    QTest::newRow("a short page, its third card") << "installed" << "grid" << 2 << "infoButton" << 2;
    QTest::newRow("Top Charts, an Install") << "topCharts" << "grid" << 1 << "action.install" << 12;
    QTest::newRow("Top Charts, an Info") << "topCharts" << "grid" << 2 << "infoButton" << 12;
    QTest::newRow("Top Charts, list") << "topCharts" << "list" << 0 << "action.install" << 12;
}

void tst_MainWindowView::pageDownKeepsTheColumnAndTheControl()
{
    QFETCH(QString, scenario);
    QFETCH(QString, viewMode);
    QFETCH(int, start);
    QFETCH(QString, control);
    QFETCH(int, presses);
    QVERIFY(show(scenario));
    model().setViewModeRawValue(viewMode);
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = item(QStringLiteral("caskList"))) && list->isVisible());
    QTRY_VERIFY(model().revealedCasks()->caskCount() > start);
    QVERIFY(settle(*window_));
    const int columns = model().revealedCasks()->columns();

    // Tab to the start cask's control.
    item(QStringLiteral("searchInput"))->forceActiveFocus(Qt::TabFocusReason);
    const auto focused = [this] { return window_->activeFocusItem(); };
    for (int stop = 0; stop < 40 && !(caskIndexAround(*focused()) == start && focused()->objectName() == control); ++stop)
        press(Qt::Key_Tab);
    QCOMPARE(caskIndexAround(*focused()), start);
    QCOMPARE(focused()->objectName(), control);

    // Each press a screenful on in the same column, and on the same control
    // wherever the cask has one; at the end, the column's last cask.
    const int column = start % columns;
    for (int press = 0; press < presses; ++press) {
        const int before = caskIndexAround(*focused());
        this->press(Qt::Key_PageDown);
        const QString where = QStringLiteral("Page Down %1 from cask %2").arg(press).arg(before);
        QVERIFY2(ringedFocus(where), qPrintable(where));
        const int index = caskIndexAround(*focused());
        QVERIFY2(index % columns == column, qPrintable(where + QStringLiteral(" to cask %1").arg(index)));
        const int count = model().revealedCasks()->caskCount();
        QVERIFY2(index > before || index + columns >= count, qPrintable(where + QStringLiteral(" stayed")));
        if (offersControl(*caskItemAround(*focused()), control))
            QVERIFY2(focused()->objectName() == control, qPrintable(where + u' ' + accessibleName(*focused())));
    }
    if (scenario == QLatin1String("installed")) {
        QVERIFY(caskIndexAround(*focused()) + columns >= model().revealedCasks()->caskCount());
        QCOMPARE(focused()->objectName(), control);
    }
}

void tst_MainWindowView::theWheelMovesTheListAwayFromTheFocusAndBack_data()
{
    QTest::addColumn<QString>("viewMode");
    // "keys" for Tab and Page Down, "info" for a card's Info popover opened and closed with clicks.
    QTest::addColumn<QString>("focusBy");
    QTest::newRow("grid, keys") << "grid" << "keys";
    QTest::newRow("grid, info") << "grid" << "info";
    QTest::newRow("list, keys") << "list" << "keys";
}

void tst_MainWindowView::theWheelMovesTheListAwayFromTheFocusAndBack()
{
    QFETCH(QString, viewMode);
    QFETCH(QString, focusBy);
    QQuickItem* list = nullptr;
    showTallTopCharts(viewMode, list);
    QVERIFY(list);
    const bool byKeys = focusBy == QLatin1String("keys");
    if (byKeys) {
        item(QStringLiteral("searchInput"))->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_PageDown);
    } else {
        // The Info of the third row's second card (the first row the list keeps
        // made), and a click between the cards to close its popover.
        const int wanted = 2 * model().revealedCasks()->columns() + 1;
        QQuickItem* info = nullptr;
        QList<QQuickItem*> infos;
        collectShownCardTitles(list, QStringLiteral("infoButton"), infos);
        for (QQuickItem* each : std::as_const(infos)) {
            if (caskIndexAround(*each) == wanted)
                info = each;
        }
        QVERIFY(info);
        clickCentre(info);
        QQuickItem* card = caskItemAround(*info);
        const QObject* popover = nullptr;
        QTRY_VERIFY((popover = findPopup(*card, QStringLiteral("cardInfoPopover"))) && popover->property("opened").toBool());
        click(*list, QPointF(card->mapToItem(list, QPointF(-7, card->height() / 2))));
        QTRY_VERIFY(!popover->property("visible").toBool());
        QTRY_COMPARE(window_->activeFocusItem(), info);
    }
    QQuickItem* focused = window_->activeFocusItem();
    QVERIFY(list->isAncestorOf(focused));
    const QString name = accessibleName(*focused);
    const int cask = caskIndexAround(*focused);
    const QPointF over(list->width() / 2, list->height() / 2);
    // A hand turns the next notch as the list still moves: two frames on.
    // Each frame asked for, as the list may come to rest before the second.
    const auto turned = [this](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            QSignalSpy swapped(window_.get(), &QQuickWindow::frameSwapped);
            window_->update();
            if (!swapped.wait(30000))
                return false;
        }
        return true;
    };
    const auto settled = [this, list] {
        return QTest::qWaitFor([list] { return !list->property("flicking").toBool(); }) && QQuickTest::qWaitForPolish(window_.get());
    };
    QQuickItem* ring = item(QStringLiteral("focusRing"));

    // Down, far past the focused cask: each notch moves the list on, none brings it back.
    const qreal start = scrolled(list);
    qreal last = start;
    for (int notch = 0; notch < 120 && last < start + 2 * list->height(); ++notch) {
        turnWheel(*list, over, false);
        QVERIFY(turned(2));
        const qreal now = scrolled(list);
        QVERIFY2(now >= last, qPrintable(QStringLiteral("notch %1: %2 after %3").arg(notch).arg(now).arg(last)));
        last = now;
    }
    QVERIFY(settled());
    QVERIFY(scrolled(list) >= last);
    last = scrolled(list);
    QVERIFY2(last > start + 2 * list->height(), qPrintable(QStringLiteral("%1 from %2").arg(last).arg(start)));
    // The keys stay with that control, or with the list for it; no ring shows out of sight.
    QQuickItem* away = window_->activeFocusItem();
    QVERIFY(away);
    QVERIFY2(away == list || away == focused, qPrintable(accessibleName(*away)));
    QVERIFY(!ring->isVisible());
    verifyRestingFocus(*list, byKeys, QStringLiteral("far down"));

    // Up again: the list moves back as far as it is turned, and the control
    // has the focus again once it shows.
    const auto focusBack = [this, &name] {
        QQuickItem* now = window_->activeFocusItem();
        return now && accessibleName(*now) == name && unseenBecause(*now).isEmpty();
    };
    for (int notch = 0; notch < 240 && !focusBack(); ++notch) {
        turnWheel(*list, over, true);
        QVERIFY(turned(2));
        const qreal now = scrolled(list);
        QVERIFY2(now <= last, qPrintable(QStringLiteral("back, notch %1: %2 after %3").arg(notch).arg(now).arg(last)));
        last = now;
    }
    QVERIFY(settled());
    last = scrolled(list);
    QCOMPARE(accessibleName(*window_->activeFocusItem()), name);
    QCOMPARE(caskIndexAround(*window_->activeFocusItem()), cask);
    QCOMPARE(unseenBecause(*window_->activeFocusItem()), QString());
    if (byKeys)
        QVERIFY(ringedFocus(QStringLiteral("back in view")));

    // Away again, and Tab goes on from that control, the list brought to it.
    for (int notch = 0; notch < 80 && scrolled(list) < last + 1.5 * list->height(); ++notch) {
        turnWheel(*list, over, false);
        QVERIFY(turned(2));
    }
    QVERIFY(settled());
    QVERIFY(scrolled(list) > last + list->height());
    verifyRestingFocus(*list, byKeys, QStringLiteral("away again"));
    press(Qt::Key_Tab);
    QQuickItem* next = ringedFocus(QStringLiteral("Tab after the wheel"));
    QVERIFY(next && list->isAncestorOf(next));
    const int index = caskIndexAround(*next);
    QVERIFY2(index == cask || index == cask + 1, qPrintable(QStringLiteral("cask %1 after %2").arg(index).arg(cask)));
}

void tst_MainWindowView::verifyRestingFocus(QQuickItem& list, bool ringed, const QString& where)
{
    QVERIFY(QTest::qWaitFor([&list] { return !list.property("moving").toBool(); }));
    QVERIFY(QQuickTest::qWaitForPolish(window_.get()));
    QQuickItem* focused = window_->activeFocusItem();
    QVERIFY2(focused && (focused == &list || list.isAncestorOf(focused)), qPrintable(where));
    if (focused != &list) {
        const QString outside = outsideTheView(list, *focused);
        QVERIFY2(outside.isEmpty(), qPrintable(where + QStringLiteral(": ") + outside));
        if (ringed)
            QVERIFY2(ringedFocus(where), qPrintable(where));
        return;
    }
    QCOMPARE(accessibleName(list), model().pageTitle());
    const qsizetype runs = fixture_->machine().harness.local.runner->runs.size();
    const CaskOperationStore& store = *model().catalog().localHomebrew().operationStore();
    const bool busy = store.hasActiveOperations();
    press(Qt::Key_Space);
    QVERIFY2(store.hasActiveOperations() == busy, qPrintable(where));
    fixture_->machine().settle();
    QVERIFY2(fixture_->machine().harness.local.runner->runs.size() == runs, qPrintable(where));
    QCOMPARE(window_->activeFocusItem(), &list);
}

void tst_MainWindowView::aListAtRestLeavesTheKeysOnlyWithWhatShows_data()
{
    QTest::addColumn<QString>("viewMode");
    // The edge of the list's view the focused control lies near.
    QTest::addColumn<QString>("edge");
    QTest::newRow("list, near the bottom") << "list" << "bottom";
    QTest::newRow("list, near the top") << "list" << "top";
    QTest::newRow("grid, near the bottom") << "grid" << "bottom";
    QTest::newRow("grid, near the top") << "grid" << "top";
}

// The focus on a control near an edge of the list's view, by keys; the
// wheel then moves the control over that edge and on, notch by notch, and
// in batches at a hand's pace whose run-out carries the list on: wherever
// the list comes to rest, nothing out of view holds the keys.
void tst_MainWindowView::aListAtRestLeavesTheKeysOnlyWithWhatShows()
{
    QFETCH(QString, viewMode);
    QFETCH(QString, edge);
    const bool bottom = edge == QLatin1String("bottom");
    QQuickItem* list = nullptr;
    showTallTopCharts(viewMode, list);
    QVERIFY(list);
    item(QStringLiteral("searchInput"))->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    if (bottom) {
        // A few screens down, the control that shows lowest in the view.
        press(Qt::Key_PageDown);
        press(Qt::Key_PageDown);
        QQuickItem* lowest = nullptr;
        for (QQuickItem* stop : shownStopsIn(*list)) {
            const QRectF at = stop->mapRectToItem(list, QRectF(0, 0, stop->width(), stop->height()));
            if (at.top() >= 0 && at.bottom() <= list->height()
                && (!lowest || at.bottom() > lowest->mapToItem(list, QPointF(0, lowest->height())).y()))
                lowest = stop;
        }
        QVERIFY(lowest);
        KeyboardFocusRing::noteKeyboardMove(*window_);
        lowest->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(QQuickTest::qWaitForPolish(window_.get()));
    }
    QQuickItem* focused = ringedFocus(QStringLiteral("at the start"));
    QVERIFY(focused && list->isAncestorOf(focused));
    const QPointF over(list->width() / 2, list->height() / 2);
    // The wheel turned so that the control moves towards its edge: up for the bottom one.
    const bool towardsTop = bottom;

    // Over the edge and a screen on, notch by notch, the list at rest after each.
    const qreal start = scrolled(list);
    for (int notch = 0; notch < 40 && std::abs(scrolled(list) - start) < list->height(); ++notch) {
        turnWheel(*list, over, towardsTop);
        verifyRestingFocus(*list, true, QStringLiteral("notch %1").arg(notch));
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(std::abs(scrolled(list) - start) >= list->height());

    // From near the bottom, as the fault was first met: batches of twenty
    // notches at a hand's pace, a second apart, two on and two back.
    // Whatever the list held for the control meanwhile, at rest nothing
    // unseen has the keys, nor does it at any notch.
    const QList<bool> batches = bottom ? QList<bool>{false, false, true, true} : QList<bool>{};
    for (const bool back : batches) {
        for (int notch = 0; notch < 20; ++notch) {
            turnWheel(*list, over, back ? !towardsTop : towardsTop);
            QTest::qWait(50);
            QQuickItem* now = window_->activeFocusItem();
            QVERIFY(now);
            if (now != list)
                QVERIFY2(outsideTheView(*list, *now).isEmpty(), qPrintable(outsideTheView(*list, *now)));
        }
        QTest::qWait(1000);
        verifyRestingFocus(*list, true, QStringLiteral("after a batch"));
        if (QTest::currentTestFailed())
            return;
    }

    // Tab goes on from the control, or from one near it.
    press(Qt::Key_Tab);
    QQuickItem* next = ringedFocus(QStringLiteral("Tab after the wheel"));
    QVERIFY(next && list->isAncestorOf(next));
}

// The focus on a cask's progress, by keys; the wheel moves it out of view,
// and the progress ends there: back in view, the cask's control in its
// place takes the keys from the list, ringed.
void tst_MainWindowView::theListGivesBackTheKeysOfAProgressThatEndedOutOfView()
{
    QQuickItem* list = nullptr;
    showTallTopCharts(QStringLiteral("list"), list);
    QVERIFY(list);
    const Cask cask = model().revealedCasks()->casks().at(1);
    item(QStringLiteral("searchInput"))->forceActiveFocus(Qt::TabFocusReason);
    const QString install = QStringLiteral("Install ") + cask.displayName();
    for (int stop = 0; stop < 8 && accessibleName(*window_->activeFocusItem()) != install; ++stop)
        press(Qt::Key_Tab);
    QCOMPARE(accessibleName(*window_->activeFocusItem()), install);
    CaskOperationStore& store = *model().catalog().localHomebrew().operationStore();
    CaskOperationProgress progress;
    progress.token = cask.token;
    progress.displayName = cask.displayName();
    progress.action = CaskAction::installing;
    progress.phase = CaskOperationPhase::downloading;
    store.apply(CaskOperationEvent::start(progress, false), cask.token);
    QTRY_COMPARE(window_->activeFocusItem()->objectName(), QStringLiteral("operationCapsule"));

    // Away, the list holding the keys; the progress ends meanwhile.
    const QPointF over(list->width() / 2, list->height() / 2);
    for (int notch = 0; notch < 40 && scrolled(list) < list->height(); ++notch) {
        turnWheel(*list, over, false);
        verifyRestingFocus(*list, true, QStringLiteral("away, notch %1").arg(notch));
    }
    QCOMPARE(window_->activeFocusItem(), list);
    store.apply(CaskOperationEvent::clear(), cask.token);
    QVERIFY(settle(*window_));

    // Back at the top: the cask's Install has the keys again.
    for (int notch = 0; notch < 40 && scrolled(list) > 0; ++notch) {
        turnWheel(*list, over, true);
        verifyRestingFocus(*list, true, QStringLiteral("back, notch %1").arg(notch));
    }
    QCOMPARE(accessibleName(*window_->activeFocusItem()), install);
    QVERIFY(ringedFocus(QStringLiteral("back in view")));
}

void tst_MainWindowView::pagingKeysMoveThroughTheLandingPage()
{
    QVERIFY(show(QStringLiteral("browse")));
    QQuickItem* landing = nullptr;
    QTRY_VERIFY((landing = item(QStringLiteral("landingList"))) && landing->isVisible());
    QVERIFY(settle(*window_));
    item(QStringLiteral("searchInput"))->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    QQuickItem* first = ringedFocus(QStringLiteral("first stop"));
    QVERIFY(first && landing->isAncestorOf(first));
    const auto end = [landing] {
        return landing->property("originY").toReal() + landing->property("contentHeight").toReal()
            + landing->property("bottomMargin").toReal() - landing->height();
    };

    // A screen on, on a stop that shows there; and on to the end and back.
    press(Qt::Key_PageDown);
    QQuickItem* paged = ringedFocus(QStringLiteral("Page Down"));
    QVERIFY(paged && paged != first && landing->isAncestorOf(paged));
    QVERIFY(scrolled(landing) > landing->height() / 2);
    press(Qt::Key_End);
    QVERIFY(ringedFocus(QStringLiteral("End")));
    QCOMPARE(landing->property("contentY").toReal(), end());
    press(Qt::Key_PageUp);
    QVERIFY(ringedFocus(QStringLiteral("Page Up")));
    QVERIFY(landing->property("contentY").toReal() < end());
    press(Qt::Key_Home);
    QCOMPARE(ringedFocus(QStringLiteral("Home")), first);
    QCOMPARE(scrolled(landing), 0.0);
}

void tst_MainWindowView::restoringTheLastIgnoredAppKeepsTheFocusOnTheCard()
{
    QVERIFY(show(QStringLiteral("shelfSetup")));
    const QList<Cask> adoptable = model().catalog().librarySnapshot().adoptableCasks;
    QVERIFY(!adoptable.isEmpty());
    model().catalog().localHomebrew().setAdoptIgnored(adoptable.first().token, true);
    QVERIFY(settle(*window_));

    // Tab to the app's Restore, and press it.
    item(QStringLiteral("sidebarRow_manage.shelfSetup"))->forceActiveFocus(Qt::TabFocusReason);
    QString name;
    for (int stop = 0; stop < 40 && !name.startsWith(QLatin1String("Restore ")); ++stop) {
        press(Qt::Key_Tab);
        name = accessibleName(*window_->activeFocusItem());
    }
    QVERIFY2(name.startsWith(QLatin1String("Restore ")), qPrintable(name));
    press(Qt::Key_Space);
    QTRY_VERIFY(model().catalog().adoptIgnoredCasks().isEmpty());
    QVERIFY(settle(*window_));

    // On the card's own button, ringed, and Tab goes on from there.
    QTRY_COMPARE(accessibleName(*window_->activeFocusItem()), QStringLiteral("Add App…"));
    QVERIFY(ringedFocus(QStringLiteral("after Restore")));
    press(Qt::Key_Tab);
    QVERIFY(ringedFocus(QStringLiteral("after Tab")));
}

QTEST_MAIN(tst_MainWindowView)
#include "tst_MainWindowView.moc"

/*
 * Clicks, types and hovers on cask cards, rows, popovers and alerts written as QML, then checks
 * the brew command lines, store states, opened pages, focus and accessible names that result.
 * show() puts a test's snippet on a page with the fixture and the alert host, so views, alerts and
 * C++ checks share one store. It has to run first, since the window and fixture pointers are null
 * before it. Controls are found by object name, and effects that need the event loop are polled.
 * Any QML warning fails the test in cleanup().
 */
#include "CaskViewsFixture.h"
#include "TaskWaiting.h"
#include "ViewTestSupport.h"

#include "operations/LocalHomebrewService.h"
#include "views/cask/CaskInfoModel.h"
#include "views/design/KeyboardFocusRing.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Statically linked QML plugins have to be referenced from the program, or the linker may leave
// them out and the matching `import` lines in show() would fail at run time.
Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_FixturesPlugin)

using namespace tarnova;
using namespace tarnova::test;

// Cards, rows and the alert host in a real offscreen window over a real
// local Homebrew service whose `brew` runs are recorded: a press on a
// control reaches the service with the right command line.
class tst_CaskViewsInteraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void installRunsTheInstall();
    void cancelCancelsTheRunningOperation();
    void capsuleShowsOnlyWithAnOperation_data();
    void capsuleShowsOnlyWithAnOperation();
    void helpTipIsMadeWhileThePointerRests();
    void uninstallAsksFirst_data();
    void uninstallAsksFirst();
    void recoveryButtonClearsThenRunsTheRecovery();
    void answersReadFromDecliningToActing_data();
    void answersReadFromDecliningToActing();
    void menuItems_data();
    void menuItems();
    void closedPopoverHoldsNothing();
    void categoryLinkPassesTheMainId();
    void cardFromAListActsOnItsEntry();
    void infoButtonOpensThePopoverOfTheCardsCask();
    void controlsNameTheCaskTheyActOn_data();
    void controlsNameTheCaskTheyActOn();
    void popoverOpensBesideWhatItTellsOfAndNamesIt_data();
    void popoverOpensBesideWhatItTellsOfAndNamesIt();
    void longValueWrapsInsideAPopoverWiderThanTheWindow();
    void cardTitleShortensALongName_data();
    void cardTitleShortensALongName();
    void openWithoutTheApplicationTellsOfIt();
    void copyCommandCopiesIt();
    void cardWithoutALocalStateFollowsTheScan();
    void failureInTheBackgroundWaitsForAnActiveWindow();
    void failureAnsweredWithOkIsCleared();
    void keysAnswerTheAlert_data();
    void keysAnswerTheAlert();
    void focusFollowsTheOperationAndItsAlert();
    void focusStaysOnTheCardAfterAnAnswer_data();
    void focusStaysOnTheCardAfterAnAnswer();
    void anUnavailableUninstallIsReadAsUnavailable_data();
    void anUnavailableUninstallIsReadAsUnavailable();

private:
    // A window with the body and an alert host over one fixture.
    void show(const QByteArray& body, int width = 900);
    // Takes any window, not just the test's own, because one test makes a different window the
    // active one.
    void activate(QWindow& window);
    QQuickItem* item(const QString& objectName) const;
    void press(const QString& objectName);
    QObject* dialog() const;
    // Waits for the alert, and checks what it says.
    void expectAlert(const QString& title, const QString& message);
    // Presses Tab until the named item has the focus.
    void tabTo(const QString& objectName);
    // Waits for the keyboard focus to rest on a named control inside `within`
    // with the ring around it; the control's name, empty for none.
    QString ringedFocusIn(const QQuickItem& within) const;

    std::unique_ptr<ScopedAppearance> appearance_;
    // Declared before the engine it watches, so it is destroyed after it.
    std::unique_ptr<WarningCollector> warnings_;
    std::unique_ptr<QQmlEngine> engine_;
    // Declared after the engine, so the QML objects in the window are gone before the engine that
    // made them.
    std::unique_ptr<QQuickWindow> window_;
    // Not owned: QML creates the fixture as part of the page in window_. It is set by show() and
    // valid only until the window is reset.
    CaskViewsFixture* fixture_ = nullptr;
};

// The warning collector starts watching once the engine is configured and before any source is
// loaded, so warnings from loading a test's page are caught as well.
void tst_CaskViewsInteraction::init()
{
    appearance_ = std::make_unique<ScopedAppearance>();
    warnings_ = std::make_unique<WarningCollector>();
    engine_ = std::make_unique<QQmlEngine>();
    configureEngine(*engine_);
    warnings_->watch(*engine_);
}

// The window is destroyed before the warnings are read, so bindings that complain while the page
// is being torn down count too. The engine goes after the window, and the collector after the
// engine it watches.
void tst_CaskViewsInteraction::cleanup()
{
    window_.reset();
    QVERIFY2(warnings_->warnings().isEmpty(), qPrintable(warnings_->warnings().join(QLatin1Char('\n'))));
    engine_.reset();
    warnings_.reset();
    appearance_.reset();
    fixture_ = nullptr;
}

// The snippet is placed inside the page item, so it can refer to `page` and `fixture` by id. The
// height is fixed at 640 and the width is 900 unless given; tests that park the pointer at (890,
// 630) depend on these numbers to be near the bottom right corner and off the card.
void tst_CaskViewsInteraction::show(const QByteArray& body, int width)
{
    const QByteArray source = "import QtQuick\nimport QtQuick.Layouts\nimport Tarnova.Views.Cask\n"
                              "import Tarnova.Views.Design\n"
                              "import Tarnova.Views.Fixtures\n"
                              "Item {\n  id: page; width: " + QByteArray::number(width) + "; height: 640\n"
                              "  CaskViewsFixture { id: fixture; objectName: \"fixture\" }\n"
                              "  CaskAlertHost { center: fixture.services.alerts }\n"
        + body + "\n}\n";
    // Load errors are gathered and printed, so a mistake in a snippet shows up as its QML message
    // and not as a control that cannot be found later.
    QStringList errors;
    window_ = showSource(*engine_, source, &errors);
    QVERIFY2(window_ && errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // Looked up by the object name given in the page source above; the two have to stay the same.
    fixture_ = window_->findChild<CaskViewsFixture*>(QStringLiteral("fixture"));
    QVERIFY(fixture_);
    QVERIFY(settle(*window_));
}

void tst_CaskViewsInteraction::activate(QWindow& window)
{
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Returns null when no item has the name, and tests use that to tell "not made" from "made but
// hidden". Delegates can be replaced as states change, so a pointer should be fetched again after
// such a change and not kept.
QQuickItem* tst_CaskViewsInteraction::item(const QString& objectName) const
{
    return findItem(*window_, objectName);
}

// Looks the control up again on each try, because alert answers and menu items appear only some
// time after the step that brings them. The assignment inside the condition is intended. The click
// goes to the middle of the control, in its own coordinates.
void tst_CaskViewsInteraction::press(const QString& objectName)
{
    QQuickItem* control = nullptr;
    QTRY_VERIFY2((control = item(objectName)) && control->isVisible(), qPrintable(objectName));
    click(*control, QPointF(control->width() / 2, control->height() / 2));
}

// The alert object exists while it is closed, so tests ask for its "visible" property and not for
// null.
QObject* tst_CaskViewsInteraction::dialog() const
{
    return window_->findChild<QObject*>(QStringLiteral("caskAlert"));
}

// Only the visibility is waited for. Title and message have to be right by the time the alert
// shows, and each is compared once.
void tst_CaskViewsInteraction::expectAlert(const QString& title, const QString& message)
{
    QTRY_VERIFY(dialog()->property("visible").toBool());
    QCOMPARE(item(QStringLiteral("alertTitle"))->property("text").toString(), title);
    QCOMPARE(item(QStringLiteral("alertMessage"))->property("text").toString(), message);
}

// Checks before it presses, so a control that already has the focus costs no key. Gives up after
// 16 stops, which keeps a focus that never arrives from looping for ever.
void tst_CaskViewsInteraction::tabTo(const QString& objectName)
{
    for (int stop = 0; stop < 16; ++stop) {
        // An alert's answer is named on the item around its button.
        const QQuickItem* focused = window_->activeFocusItem();
        if (focused && (focused->objectName() == objectName
                        || (focused->parentItem() && focused->parentItem()->objectName() == objectName)))
            return;
        QTest::keyClick(window_.get(), Qt::Key_Tab);
    }
    QFAIL(qPrintable(QStringLiteral("Tab never reaches ") + objectName));
}

// Takes one reading without waiting, so tests poll it through the QTRY macros. A name comes back
// only if the focused item lies inside `within`, is a Tab stop, has an accessible name and is the
// target of a visible ring. An item without an object name also gives an empty string, so each
// control that may take the focus needs one.
QString tst_CaskViewsInteraction::ringedFocusIn(const QQuickItem& within) const
{
    const auto* ring = window_->findChild<KeyboardFocusRing*>();
    QQuickItem* focused = window_->activeFocusItem();
    if (!ring || !focused || !within.isAncestorOf(focused) || !focused->activeFocusOnTab() || ring->target() != focused
        || !ring->isVisible() || accessibleName(*focused).isEmpty())
        return {};
    return focused->objectName();
}

// Follows a click from the card to the recorded brew arguments. The window is not activated first,
// since installing raises no question.
void tst_CaskViewsInteraction::installRunsTheInstall()
{
    show(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("notInstalled"),
                                                                      localState: fixture.localState("notInstalled")}) })");
    press(QStringLiteral("action.install"));
    // The run reaches the executor through the event loop, so the list is polled. The extra
    // parentheses keep the commas between the braces from being taken as separate macro arguments.
    QTRY_COMPARE(fixture_->executor().argumentLists(), (QList<QStringList>{{"install", "--cask", "firefox"}}));
}

// Cancelling is a request, not an end: the token goes to the executor, and the state stays in the
// store as running with cancellationRequested set. The button hides at that point, so the request
// cannot be repeated while the operation winds down.
void tst_CaskViewsInteraction::cancelCancelsTheRunningOperation()
{
    show(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("installingBytes"),
                                                                      localState: fixture.localState("installingBytes")}) })");
    // While the operation runs, Install is not just hidden; it does not exist.
    QVERIFY(!item(QStringLiteral("action.install")));
    press(QStringLiteral("cancelOperationButton"));
    QCOMPARE(fixture_->executor().cancelled, QStringList{QStringLiteral("obsidian")});
    QVERIFY(fixture_->store().state(QStringLiteral("obsidian"))->asRunning()->cancellationRequested);
    QTRY_VERIFY(!item(QStringLiteral("cancelOperationButton"))->isVisible());
}

// Queued and cancelling count as operations just as downloading does, so the capsule stays from
// the first wait to the end of a cancellation.
void tst_CaskViewsInteraction::capsuleShowsOnlyWithAnOperation_data()
{
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<bool>("capsule");
    QTest::newRow("not installed") << "notInstalled" << false;
    QTest::newRow("installed") << "installed" << false;
    QTest::newRow("downloading") << "installingBytes" << true;
    QTest::newRow("queued") << "queued" << true;
    QTest::newRow("cancelling") << "cancelling" << true;
}

void tst_CaskViewsInteraction::capsuleShowsOnlyWithAnOperation()
{
    QFETCH(QString, caseName);
    QFETCH(bool, capsule);
    show(QStringLiteral(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                                          entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("%1"),
                                                                                     localState: fixture.localState("%1")}) })")
             .arg(caseName)
             .toUtf8());
    QQuickItem* shown = item(QStringLiteral("operationCapsule"));
    // Without an operation the capsule must not exist at all. Where it does, it also needs a
    // width, since an item squeezed to 0 would still call itself visible.
    QCOMPARE(shown != nullptr, capsule);
    if (shown)
        QVERIFY(shown->isVisible() && shown->width() > 0);
}

namespace {

// The help tips in an item, open or not.
QList<QObject*> helpTips(QQuickItem* item)
{
    // The tool tip class is private to Qt Quick Controls, so it is recognised by its class name.
    // findChildren() searches the whole tree below the item, and a tip made anywhere in the card
    // is found.
    QList<QObject*> tips;
    for (QObject* object : item->findChildren<QObject*>())
        if (object->inherits("QQuickToolTip"))
            tips.append(object);
    return tips;
}

} // namespace

// A page can show many cards, so a tip is made only on hover and destroyed afterwards. The count
// goes from 0 to 1 while the pointer rests, and back to 0 when it leaves.
void tst_CaskViewsInteraction::helpTipIsMadeWhileThePointerRests()
{
    show(R"(CaskCardView { objectName: "card"; y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("notInstalled"),
                                                                      localState: fixture.localState("notInstalled")}) })");
    QQuickItem* card = item(QStringLiteral("card"));
    QVERIFY(card);
    QVERIFY(helpTips(card).isEmpty());
    QQuickItem* subtitle = item(QStringLiteral("cardSubtitle"));
    QVERIFY(subtitle);
    // Ten pixels in from the left and half way down, so that the pointer is over the text itself.
    // mouseMove() wants window coordinates, hence the mapping to the scene.
    const QPointF over = subtitle->mapToScene(QPointF(10, subtitle->height() / 2));
    QTest::mouseMove(window_.get(), over.toPoint());
    QTRY_COMPARE(helpTips(card).size(), 1);
    QObject* tip = helpTips(card).constFirst();
    QCOMPARE(tip->property("text").toString(), subtitle->property("text").toString());
    QTRY_VERIFY(tip->property("visible").toBool());
    // Far from the card, which is 280 wide, in a window of 900 by 640.
    QTest::mouseMove(window_.get(), QPoint(890, 630));
    QTRY_VERIFY(helpTips(card).isEmpty());
}

// An empty answer stands for the Escape key; any other value is the object name of the button to
// press. Only Uninstall expects a brew run.
void tst_CaskViewsInteraction::uninstallAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::newRow("Uninstall") << "alertButton.uninstall" << QList<QStringList>{{"uninstall", "--cask", "iterm2"}};
    QTest::newRow("Cancel") << "alertButton.cancel" << QList<QStringList>{};
    QTest::newRow("closed with Escape") << "" << QList<QStringList>{};
}

// The uninstall must not start until the alert is answered, and then runs with exactly the command
// that the alert displayed.
void tst_CaskViewsInteraction::uninstallAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(QList<QStringList>, runs);
    show(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("installed"),
                                                                      localState: fixture.localState("installed")}) })");
    activate(*window_);
    press(QStringLiteral("action.uninstallGlyph"));
    expectAlert(QStringLiteral("Uninstall iTerm2?"), QStringLiteral("This will run:"));
    QCOMPARE(item(QStringLiteral("commandText"))->property("text").toString(),
             QStringLiteral("brew uninstall --cask iterm2"));
    // Read out, the message goes on with the command it would run.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(dialog()->property("contentItem").value<QQuickItem*>());
    // The alert is a popup object and not an item, so its accessible text is read from its content
    // item.
    QVERIFY(spoken);
    QCOMPARE(spoken->text(QAccessible::Description), QStringLiteral("This will run:\nbrew uninstall --cask iterm2"));
    // The question is up but unanswered, so nothing may have been run yet.
    QVERIFY(fixture_->executor().requests.isEmpty());

    if (answer.isEmpty())
        QTest::keyClick(window_.get(), Qt::Key_Escape);
    else
        press(answer);
    // Waits for the alert to close before looking at the runs, so that the answer has been taken.
    QTRY_VERIFY(!dialog()->property("visible").toBool());
    QTRY_COMPARE(fixture_->executor().argumentLists(), runs);
}

void tst_CaskViewsInteraction::answersReadFromDecliningToActing_data()
{
    QTest::addColumn<QString>("question");
    // The answers from left to right.
    QTest::addColumn<QStringList>("answers");
    // Two answers for the questions and three for the failure, whose recoveries come in the order
    // in which the failure lists them, after OK.
    QTest::newRow("adopt") << "adopt" << QStringList{"alertButton.cancel", "alertButton.confirmAdoption"};
    QTest::newRow("uninstall") << "uninstall" << QStringList{"alertButton.cancel", "alertButton.uninstall"};
    QTest::newRow("failure") << "failure"
                             << QStringList{"alertButton.ok", "alertButton.recovery.forceUninstall",
                                            "alertButton.recovery.repairAndReinstall"};
}

// Checks the order on screen, the order of Tab, and the place of the alert, for each of the three
// kinds of question. Only the way to raise the alert differs: through the fixture, by a click on
// the card, or by an event put straight into the store.
void tst_CaskViewsInteraction::answersReadFromDecliningToActing()
{
    QFETCH(QString, question);
    QFETCH(QStringList, answers);
    const QByteArray caseName = question == QLatin1String("adopt") ? "adoptable" : "installed";
    show("CaskCardView { y: 10; width: 280; services: fixture.services; entryIndex: 0;"
         "entries: fixture.entryList({cask: fixture.cask(\"" + caseName + "\"), localState: fixture.localState(\"" + caseName + "\")}) }");
    activate(*window_);
    if (question == QLatin1String("adopt")) {
        fixture_->askAdoption();
    } else if (question == QLatin1String("uninstall")) {
        press(QStringLiteral("action.uninstallGlyph"));
    } else {
        CaskOperationFailure failure;
        failure.message = QStringLiteral("Homebrew left the cask half installed.");
        failure.recoveries = {CaskRecoveryAction::forceUninstall, CaskRecoveryAction::repairAndReinstall};
        fixture_->store().apply(CaskOperationEvent::fail(failure), QStringLiteral("iterm2"));
    }
    QTRY_VERIFY(dialog()->property("visible").toBool());
    QList<QQuickItem*> buttons;
    // Each answer is polled for separately, and the failure message names the one that did not
    // come.
    for (const QString& answer : std::as_const(answers)) {
        QQuickItem* button = nullptr;
        QTRY_VERIFY2((button = item(answer)) && button->isVisible(), qPrintable(answer));
        buttons.append(button);
    }
    const auto leftToRight = [&buttons] {
        for (qsizetype i = 1; i < buttons.size(); ++i) {
            // Equal positions count as wrong too, so answers stacked below one another would fail.
            if (buttons.at(i - 1)->mapToScene(QPointF(0, 0)).x() >= buttons.at(i)->mapToScene(QPointF(0, 0)).x())
                return false;
        }
        return true;
    };
    // Polled, because the layout may still be moving the buttons when the alert first becomes
    // visible.
    QTRY_VERIFY(leftToRight());
    // Tab visits them in the order they read, from the left, and Backtab goes back.
    const auto focusedAnswer = [this]() -> QQuickItem* {
        // The object name and the place in `buttons` belong to the item around each button, while
        // the button inside it has the focus. Hence the step up to the parent.
        QQuickItem* focused = window_->activeFocusItem();
        return focused ? focused->parentItem() : nullptr;
    };
    // The alert puts the focus on one of its answers when it opens. Moving it before that has
    // happened would let the alert take it back.
    QTRY_VERIFY(buttons.contains(focusedAnswer()));
    // The reverse of focusedAnswer(): the first child of the outer item is the button that takes
    // the focus.
    buttons.constFirst()->childItems().constFirst()->forceActiveFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < buttons.size(); ++i) {
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        QCOMPARE(focusedAnswer(), buttons.at(i));
    }
    QTest::keyClick(window_.get(), Qt::Key_Backtab);
    // After the loop the focus is on the last answer, so one step back is size - 2: index 0 with
    // two answers, index 1 with three.
    QCOMPARE(focusedAnswer(), buttons.at(buttons.size() - 2));
    // The sheet sits in the middle of the window.
    auto* panel = dialog()->property("contentItem").value<QQuickItem*>();
    const QRectF shown = panel->mapRectToScene(panel->boundingRect());
    // Thirty pixels of play each way, because the content item need not be centred exactly within
    // the alert around it.
    QVERIFY(qAbs(shown.center().x() - window_->width() / 2.0) <= 30);
    QVERIFY(qAbs(shown.center().y() - window_->height() / 2.0) <= 30);
}

// One recovery button stands for several brew runs. The comparison covers their order as well:
// fetch, then the forced uninstall, then the install.
void tst_CaskViewsInteraction::recoveryButtonClearsThenRunsTheRecovery()
{
    show(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("installed"),
                                                                      localState: fixture.localState("installed")}) })");
    activate(*window_);
    CaskOperationFailure failure;
    failure.message = QStringLiteral("Homebrew left the cask half installed.");
    failure.recoveries = {CaskRecoveryAction::forceUninstall, CaskRecoveryAction::repairAndReinstall};
    fixture_->store().apply(CaskOperationEvent::fail(failure), QStringLiteral("iterm2"));
    expectAlert(QStringLiteral("iTerm2 Failed"), failure.message);

    press(QStringLiteral("alertButton.recovery.repairAndReinstall"));
    QTRY_COMPARE(fixture_->executor().argumentLists(), (QList<QStringList>{{"fetch", "--cask", "iterm2"},
                                                                          {"uninstall", "--cask", "iterm2", "--force"},
                                                                          {"install", "--cask", "iterm2"}}));
    // The state has to end up empty and the alert closed. A failure left in the store would mean
    // that the recovery did not clear it or had itself failed.
    QTRY_VERIFY(!fixture_->store().state(QStringLiteral("iterm2")));
    QVERIFY(!dialog()->property("visible").toBool());
}

void tst_CaskViewsInteraction::menuItems_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<bool>("confirmation");
    QTest::addColumn<bool>("popover");
    // Chosen with the keyboard: Tab to the button, Space, Down to the item, Return.
    QTest::addColumn<bool>("keyboard");
    // Three menu items, each chosen with the mouse and with the keyboard, make six rows; both ways
    // have to lead to the same result.
    for (const bool keyboard : {false, true}) {
        const char* how = keyboard ? ", by keyboard" : "";
        QTest::addRow("Update%s", how) << "menu.update" << QList<QStringList>{{"upgrade", "--cask", "slack"}} << false
                                       << false << keyboard;
        QTest::addRow("Uninstall%s", how) << "menu.uninstall" << QList<QStringList>{} << true << false << keyboard;
        QTest::addRow("Info%s", how) << "menu.info" << QList<QStringList>{} << false << true << keyboard;
    }
}

// Each item has its own kind of effect: Update runs brew at once, Uninstall asks first, Info opens
// the popover. The checks at the end cover all three kinds for each row, so an item that also did
// something else would fail.
void tst_CaskViewsInteraction::menuItems()
{
    QFETCH(QString, menuItem);
    QFETCH(QList<QStringList>, runs);
    QFETCH(bool, confirmation);
    QFETCH(bool, popover);
    QFETCH(bool, keyboard);
    // The focus ring is moved to the window's content item, so it can frame controls in popups as
    // well as those on the page. The keyboard rows look it up.
    show(R"(FocusRing { parent: page.Window.contentItem }
            CaskRowView { y: 10; width: 860; services: fixture.services;
                          entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("updateAvailable"),
                                                                     localState: fixture.localState("updateAvailable")}) })");
    activate(*window_);
    if (keyboard) {
        QQuickItem* button = item(QStringLiteral("moreActionsButton"));
        QVERIFY(button);
        // Gives the button the focus with the Tab reason, as if the user had tabbed to it, without
        // depending on how many stops come before it.
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window_.get(), Qt::Key_Space);
        auto* menu = window_->findChild<QObject*>(QStringLiteral("caskRowMenu"));
        QTRY_VERIFY(menu && menu->property("opened").toBool());
        // The menu is named for its cask, and starts on its first item, ringed.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(menu->property("contentItem").value<QQuickItem*>());
        // The menu is a popup object too, so its name is read from its content item.
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("More actions for Slack"));
        // The keys that follow go to whatever has the focus, so the test waits for the menu to put
        // it on its first item.
        QTRY_COMPARE(window_->activeFocusItem(), item(QStringLiteral("menu.info")));
        auto* ring = window_->findChild<KeyboardFocusRing*>();
        QVERIFY(ring);
        QTRY_COMPARE(ring->target(), window_->activeFocusItem());
        // The focus starts on Info, so the Info row needs no Down at all. The limit of four keeps
        // a missing item from looping; the comparison after it then reports where the focus ended.
        for (int step = 0; step < 4 && window_->activeFocusItem()->objectName() != menuItem; ++step)
            QTest::keyClick(window_.get(), Qt::Key_Down);
        QCOMPARE(window_->activeFocusItem()->objectName(), menuItem);
        QTest::keyClick(window_.get(), Qt::Key_Return);
        QTRY_VERIFY(!menu->property("visible").toBool());
    } else {
        press(QStringLiteral("moreActionsButton"));
        // press() waits for the item to become visible, which covers the time the menu takes to
        // open.
        press(menuItem);
    }
    // For Uninstall and Info the expected list is empty: the choice alone must run nothing.
    QTRY_COMPARE(fixture_->executor().argumentLists(), runs);
    if (confirmation) {
        QTRY_VERIFY(dialog()->property("visible").toBool());
        QCOMPARE(item(QStringLiteral("alertTitle"))->property("text").toString(), QStringLiteral("Uninstall Slack?"));
    }
    auto* info = window_->findChild<QObject*>(QStringLiteral("caskInfoPopover"));
    // A row has its popover object from the start, open or not, whereas a card makes its own when
    // it is first asked for. That is why a plain lookup is enough here.
    QVERIFY(info);
    if (popover)
        QTRY_VERIFY(info->property("opened").toBool());
    else
        QVERIFY(!info->property("visible").toBool());
}

// Checks that the popover's model and rows exist only while it is open. The popover and its loader
// stay, and what they load is made and destroyed with each opening.
void tst_CaskViewsInteraction::closedPopoverHoldsNothing()
{
    show(R"(Item { x: 600; y: 10; width: 24; height: 24
              CaskInfoPopover { objectName: "popover"; services: fixture.services; cask: fixture.cask("adoptable");
                                rows: [{ property: "Caveats", value: "Run it once by hand." }] } })");
    auto* popover = window_->findChild<QObject*>(QStringLiteral("popover"));
    QVERIFY(popover);
    auto* content = window_->findChild<QQuickItem*>(QStringLiteral("caskInfoContent"));
    QVERIFY(content);
    // Neither the model nor a value item may exist before the first opening.
    QVERIFY(!popover->findChild<CaskInfoModel*>());
    QVERIFY(!item(QStringLiteral("infoValue")));

    // Twice, because the second opening has to make everything anew after the first has been taken
    // down.
    for (int opening = 0; opening < 2; ++opening) {
        QMetaObject::invokeMethod(popover, "open");
        QTRY_VERIFY(popover->property("opened").toBool());
        // A QPointer turns null when its object is destroyed, so it can prove the destruction
        // below, where a plain pointer would be left dangling.
        const QPointer<CaskInfoModel> model = popover->findChild<CaskInfoModel*>();
        QVERIFY(model);
        QCOMPARE(model->shownRows().size(), 1);
        const QPointer<QQuickItem> value = item(QStringLiteral("infoValue"));
        QVERIFY(value);
        QCOMPARE(value->property("text").toString(), QStringLiteral("Run it once by hand."));

        QMetaObject::invokeMethod(popover, "close");
        QTRY_VERIFY(!popover->property("visible").toBool());
        QCOMPARE(content->property("status").toInt(), 0); // Loader.Null
        // Objects released with deleteLater() go only when their DeferredDelete event is
        // delivered. Sending those events now does it without depending on when the event loop
        // gets there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!model && !value);
        QVERIFY(!popover->findChild<CaskInfoModel*>());
    }
}

// The link has to pass the category's id, "developer-tools", and not the name it displays,
// "Developer Tools". The card declares an extra property, `chosen`, that catches the signal's
// argument so that C++ can read it.
void tst_CaskViewsInteraction::categoryLinkPassesTheMainId()
{
    show(R"(CaskCardView { objectName: "card"; property string chosen; y: 10; width: 280;
                           services: fixture.services; entryIndex: 0
                           entries: fixture.entryList({cask: fixture.cask("openable"), categoryId: "developer-tools",
                                                       categoryName: "Developer Tools"})
                           onSelectCategory: (id) => chosen = id })");
    press(QStringLiteral("categoryLink"));
    QCOMPARE(item(QStringLiteral("card"))->property("chosen").toString(), QStringLiteral("developer-tools"));
}

// Index 1 of the two entries is the Firefox sample. Title, category link and Install all have to
// come from that entry, and all have to change when the index does.
void tst_CaskViewsInteraction::cardFromAListActsOnItsEntry()
{
    show(R"(CaskCardView { objectName: "card"; property string chosen; y: 10; width: 280;
                           services: fixture.services; entryIndex: 1;
                           entries: fixture.entries(["installed", "notInstalled"]);
                           onSelectCategory: (id) => chosen = id })");
    QCOMPARE(item(QStringLiteral("cardTitle"))->property("text").toString(), QStringLiteral("Mozilla Firefox"));
    press(QStringLiteral("categoryLink"));
    QCOMPARE(item(QStringLiteral("card"))->property("chosen").toString(), QStringLiteral("productivity"));
    press(QStringLiteral("action.install"));
    QTRY_COMPARE(fixture_->executor().argumentLists(), (QList<QStringList>{{"install", "--cask", "firefox"}}));

    // Given the other entry, the card shows and acts on that cask.
    item(QStringLiteral("card"))->setProperty("entryIndex", 0);
    QCOMPARE(item(QStringLiteral("cardTitle"))->property("text").toString(), QStringLiteral("iTerm2"));
    // The actions are polled for while the title above is compared at once. Uninstall must have
    // come and Install must be gone, so no button of the earlier cask is left to press.
    QTRY_VERIFY(item(QStringLiteral("action.uninstallGlyph")));
    QVERIFY(!item(QStringLiteral("action.install")));
}

// Each `view` is the beginning of a QML object with its brace still open; the test adds the
// remaining properties and closes it. Cards and rows can share the same rows of data that way.
void tst_CaskViewsInteraction::controlsNameTheCaskTheyActOn_data()
{
    QTest::addColumn<QByteArray>("view");
    QTest::addColumn<QString>("caseName");
    // Each control's object name and what a screen reader calls it.
    QTest::addColumn<QList<std::pair<QString, QString>>>("names");
    QTest::newRow("card to install") << QByteArray("CaskCardView { width: 280") << "notInstalled"
                                     << QList<std::pair<QString, QString>>{
                                            {"action.install", "Install Mozilla Firefox"},
                                            {"infoButton", "Info about Mozilla Firefox"}};
    QTest::newRow("card of an installed cask") << QByteArray("CaskCardView { width: 280") << "installed"
                                               << QList<std::pair<QString, QString>>{
                                                      {"action.installed", "iTerm2 is installed"},
                                                      {"action.uninstallGlyph", "Uninstall iTerm2"},
                                                      {"infoButton", "Info about iTerm2"}};
    QTest::newRow("row's glyph-only buttons") << QByteArray("CaskRowView { width: 860") << "updateAvailable"
                                              << QList<std::pair<QString, QString>>{
                                                     {"action.open", "Open Slack"},
                                                     {"action.update", "Update Slack"},
                                                     {"moreActionsButton", "More actions for Slack"}};
    QTest::newRow("running operation's Cancel") << QByteArray("CaskCardView { width: 280") << "installingBytes"
                                                << QList<std::pair<QString, QString>>{
                                                       {"cancelOperationButton", "Cancel the operation on Obsidian"}};
}

// A page shows many equal buttons, so a screen reader's user needs the cask's name in each of
// them. The visible label would not do, least of all for buttons that show just a glyph.
void tst_CaskViewsInteraction::controlsNameTheCaskTheyActOn()
{
    QFETCH(QByteArray, view);
    QFETCH(QString, caseName);
    using Names = QList<std::pair<QString, QString>>;
    // QFETCH is a macro, and the comma inside the full type would split its arguments; the alias
    // avoids that.
    QFETCH(Names, names);
    show(view + "; y: 10; services: fixture.services; entryIndex: 0; entries: fixture.entryList({cask: fixture.cask(\""
         + caseName.toUtf8() + "\"), localState: fixture.localState(\"" + caseName.toUtf8() + "\")}) }");
    for (const auto& [name, spoken] : names) {
        QQuickItem* control = nullptr;
        QTRY_VERIFY2((control = item(name)) && control->isVisible(), qPrintable(name));
        // Asked for after the control has become visible, and compared as a whole, so a missing
        // cask name fails as surely as a wrong one.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible, qPrintable(name));
        QCOMPARE(accessible->text(QAccessible::Name), spoken);
    }
}

// Goes through a card's popover from opening to reopening: it must be made on demand, be usable by
// keyboard alone, read well, and close on Escape. The order of the steps matters, since Return
// follows the link that Tab found, while the popover is still open.
void tst_CaskViewsInteraction::infoButtonOpensThePopoverOfTheCardsCask()
{
    show(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("installed")});
                           infoRows: fixture.infoRows("installed") })");
    activate(*window_);
    // Made only when asked for.
    QVERIFY(!window_->findChild<QObject*>(QStringLiteral("cardInfoPopover")));
    press(QStringLiteral("infoButton"));
    QObject* popover = nullptr;
    // The lookup is inside the polled condition because the popover does not exist at the time of
    // the click.
    QTRY_VERIFY((popover = window_->findChild<QObject*>(QStringLiteral("cardInfoPopover"))));
    QTRY_VERIFY(popover->property("opened").toBool());
    QCOMPARE(popover->property("cask").value<Cask>().token, QStringLiteral("iterm2"));
    // The homepage link is reached by Tab and followed by Return.
    QQuickItem* link = nullptr;
    // Tabs until the link has the focus, 12 stops at most. It stays null if the link is never
    // reached, which the check after the loop reports.
    for (int stop = 0; stop < 12 && !link; ++stop) {
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        QQuickItem* focused = window_->activeFocusItem();
        if (focused && focused->objectName() == u"infoLink")
            link = focused;
    }
    QVERIFY2(link, "Tab never reached the homepage link");
    // A screen reader hears what the link is, not the address alone; the
    // other values are named the same way.
    QCOMPARE(QAccessible::queryAccessibleInterface(link)->text(QAccessible::Name),
             QStringLiteral("Homepage: ") + link->property("text").toString());
    QStringList values;
    // A std::function, because the lambda calls itself to go down the tree of visual children.
    std::function<void(QQuickItem&)> collect = [&](QQuickItem& under) {
        for (QQuickItem* child : under.childItems()) {
            if (child->objectName() == u"infoValue" && child->isVisible())
                values << accessibleName(*child);
            collect(*child);
        }
    };
    collect(*popover->property("contentItem").value<QQuickItem*>());
    // all_of() is true for an empty list, so the check for at least one value is needed as well.
    // Each name must have the form "property: value", recognised by the colon and space.
    QVERIFY2(!values.isEmpty() && std::all_of(values.cbegin(), values.cend(),
                                              [](const QString& name) { return name.contains(u": "); }),
             qPrintable(values.join(u'|')));
    QTest::keyClick(window_.get(), Qt::Key_Return);
    // The opened page must be the address the link displays, and the only one opened.
    QCOMPARE(fixture_->opener().webPages, QList<QUrl>{QUrl(link->property("text").toString())});
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!popover->property("visible").toBool());
    // Asked for again, the same popover opens.
    press(QStringLiteral("infoButton"));
    // `popover` still points to the object from the first opening, so this checks that it is
    // reused and not replaced by a second one.
    QTRY_VERIFY(popover->property("opened").toBool());
}

// The three rows leave different room in a window 900 wide. A card from 10 to 290 has plenty to
// its right, a card from 610 to 890 has 10 pixels there, and a row of 900 has none on either side.
// The popover must find a place next to each of them.
void tst_CaskViewsInteraction::popoverOpensBesideWhatItTellsOfAndNamesIt_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("popover");
    const QByteArray entries = "entryIndex: 0; entries: fixture.entryList({cask: fixture.cask(\"installed\")});"
                               "infoRows: fixture.infoRows(\"installed\")";
    QTest::newRow("card, room after it") << "CaskCardView { objectName: \"anchor\"; x: 10; y: 10; width: 280; services: fixture.services; " + entries + " }"
                                         << "infoButton" << "cardInfoPopover";
    QTest::newRow("card at the window's right edge")
        << "CaskCardView { objectName: \"anchor\"; x: 610; y: 10; width: 280; services: fixture.services; " + entries + " }"
        << "infoButton" << "cardInfoPopover";
    QTest::newRow("row across the window")
        << "CaskRowView { objectName: \"anchor\"; y: 10; width: 900; services: fixture.services; " + entries + " }"
        << "moreActionsButton" << "caskInfoPopover";
}

// Whatever the side chosen, the popover may not cover its card or row and may not leave the
// window. The test does not say which side it should be on.
void tst_CaskViewsInteraction::popoverOpensBesideWhatItTellsOfAndNamesIt()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, opener);
    QFETCH(QString, popover);
    show(body);
    activate(*window_);
    press(opener);
    // On a row the button opens the menu first, so the popover takes a second click, on the Info
    // item.
    if (opener == QLatin1String("moreActionsButton")) {
        QQuickItem* info = nullptr;
        QTRY_VERIFY((info = item(QStringLiteral("menu.info"))) && info->isVisible());
        click(*info, QPointF(info->width() / 2, info->height() / 2));
    }
    QObject* shown = nullptr;
    // Polled until it is fully open, as a popover on a card is made only by the click.
    QTRY_VERIFY((shown = window_->findChild<QObject*>(popover)) && shown->property("opened").toBool());
    QQuickItem* title = nullptr;
    QTRY_VERIFY((title = item(QStringLiteral("infoTitle"))));
    QCOMPARE(title->property("text").toString(), QStringLiteral("iTerm2"));
    auto* content = shown->property("contentItem").value<QQuickItem*>();
    QVERIFY(content);
    // A screen reader hears which cask it tells of, as the keyboard goes into it.
    QTRY_VERIFY(content->hasActiveFocus());
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(content);
    QVERIFY(spoken);
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Info about iTerm2"));
    QQuickItem* anchor = item(QStringLiteral("anchor"));
    // Placed once its content has its size.
    QTRY_VERIFY2(!content->mapRectToScene(content->boundingRect()).intersects(anchor->mapRectToScene(anchor->boundingRect())),
                 qPrintable(QStringLiteral("%1 over %2").arg(QDebug::toString(content->mapRectToScene(content->boundingRect())),
                                                              QDebug::toString(anchor->mapRectToScene(anchor->boundingRect())))));
    // The whole panel must lie within the window, not just the part with text. Together with the
    // check above this rules out a popover that avoids its anchor by sliding off the edge.
    QVERIFY(QRectF(0, 0, window_->width(), window_->height()).contains(content->mapRectToScene(content->boundingRect())));
}

// The window is 360 wide here and the anchor begins at 300, so the popover has to be narrowed and
// moved to fit. The value is 64 characters without a space, so it can wrap only by breaking inside
// the word.
void tst_CaskViewsInteraction::longValueWrapsInsideAPopoverWiderThanTheWindow()
{
    show(R"(Item { x: 300; y: 10; width: 24; height: 24
              CaskInfoPopover { objectName: "popover"; services: fixture.services; cask: fixture.cask("installed");
                                rows: [{ property: "SHA", value: "9f2c4e6a8b0d1f3e5a7c9b1d3f5e7a9c0b2d4f6e8a1c3e5b7d9f0a2c4e6b8d0f" }] } })",
         360);
    auto* popover = window_->findChild<QObject*>(QStringLiteral("popover"));
    QMetaObject::invokeMethod(popover, "open");
    QTRY_VERIFY(popover->property("opened").toBool());
    QQuickItem* value = nullptr;
    QTRY_VERIFY((value = item(QStringLiteral("infoValue"))));
    auto* content = popover->property("contentItem").value<QQuickItem*>();
    QVERIFY(content);
    // Polled, since the popover gets its final place only once its content has been sized.
    QTRY_VERIFY(QRectF(0, 0, 360, 640).contains(content->mapRectToScene(content->boundingRect())));
    const QRectF panel = content->mapRectToScene(content->boundingRect());
    // contentWidth is the width of the text as painted, which can exceed the item's own width.
    // Measuring the item would miss text that runs out of the panel.
    const QRectF text = value->mapRectToScene(QRectF(0, 0, value->property("contentWidth").toReal(), value->height()));
    QVERIFY2(panel.contains(text), qPrintable(QDebug::toString(text) + QStringLiteral(" outside ") + QDebug::toString(panel)));
    // More than one line shows that the value was wrapped; without this, a value cut short to fit
    // would pass the check above.
    QVERIFY(value->property("lineCount").toInt() > 1);
}

// A single long word has no space to break at, so it is cut on its first line. Many words fill two
// lines and are cut there. A short name needs neither.
void tst_CaskViewsInteraction::cardTitleShortensALongName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shortened");
    QTest::addColumn<int>("lines");
    QTest::newRow("one long word") << "NativeDisplayBrightnessControlPanel" << true << 1;
    QTest::newRow("many words") << "Native Display Brightness Control Panel For Every Screen Attached" << true << 2;
    QTest::newRow("short") << "Slack" << false << 1;
}

// The name is given next to the cask and replaces the sample's own, so the same card can be tried
// with different lengths.
void tst_CaskViewsInteraction::cardTitleShortensALongName()
{
    QFETCH(QString, name);
    QFETCH(bool, shortened);
    QFETCH(int, lines);
    show("CaskCardView { y: 10; width: 280; services: fixture.services; entryIndex: 0;"
         "entries: fixture.entryList({cask: fixture.cask(\"updateAvailable\"), name: \"" + name.toUtf8() + "\"}) }");
    QQuickItem* title = item(QStringLiteral("cardTitle"));
    QVERIFY(title);
    // The text property keeps the full name even when the display is shortened; `truncated` tells
    // whether something was cut.
    QCOMPARE(title->property("text").toString(), name);
    QCOMPARE(title->property("truncated").toBool(), shortened);
    QCOMPARE(title->property("lineCount").toInt(), lines);
    // The painted width has to stay within the title's own, or a long word would run over its
    // neighbours.
    QVERIFY(title->property("contentWidth").toReal() <= title->width());
}

// A failed Open goes the same way as a failed brew run: it becomes a Failed state in the store,
// and the alert follows from that.
void tst_CaskViewsInteraction::openWithoutTheApplicationTellsOfIt()
{
    show(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("openable"),
                                                                      localState: fixture.localState("openable")}) })");
    activate(*window_);
    // The sample's application is nowhere on disk.
    press(QStringLiteral("action.open"));
    // Read right after the click without waiting, so the failure has to be in the store by the
    // time the click has been handled.
    const std::optional<CaskOperationState> state = fixture_->store().state(QStringLiteral("visual-studio-code"));
    QVERIFY(state && std::holds_alternative<CaskOperationState::Failed>(state->value));
    // Kept as a copy, so that the alert's message can be compared with what the store held.
    const CaskOperationFailure failure = std::get<CaskOperationState::Failed>(state->value).failure;
    QCOMPARE(failure.kind, CaskOperationFailure::Kind::applicationUnavailable);
    expectAlert(QStringLiteral("Microsoft Visual Studio Code Failed"), failure.message);
}

// The entry pairs one sample's cask with another's local state, which gives a VLC card that offers
// Uninstall. The title and the command both have to name VLC, so they come from the cask and not
// from the local state.
void tst_CaskViewsInteraction::copyCommandCopiesIt()
{
    show(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("zombie"),
                                                                      localState: fixture.localState("installed")}) })");
    activate(*window_);
    press(QStringLiteral("action.uninstallGlyph"));
    expectAlert(QStringLiteral("Uninstall VLC media player?"), QStringLiteral("This will run:"));
    press(QStringLiteral("copyCommandButton"));
    // Only the command is copied, without the "This will run:" that introduces it in the alert.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("brew uninstall --cask vlc"));
}

// The entry has no local state, so the card takes it from the service. It starts with Install and
// has to switch by itself once the scan finds the cask, with no change to the entry.
void tst_CaskViewsInteraction::cardWithoutALocalStateFollowsTheScan()
{
    show(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("installed")}) })");
    QVERIFY(item(QStringLiteral("action.install"))->isVisible());
    QVERIFY(!item(QStringLiteral("action.uninstallGlyph")));
    // Waits for the simulated installation to finish; what remains is for the card to take up the
    // result.
    waitForTask(fixture_->installWithHomebrew(QStringLiteral("installed")));
    // Installed by Homebrew now, and without an application to open.
    QTRY_VERIFY(item(QStringLiteral("action.uninstallGlyph")));
    QVERIFY(item(QStringLiteral("action.installed"))->isVisible());
}

// A failure that arrives while no window with alerts is active is held back, and shown when such a
// window becomes active. Nothing new is applied to the store in between, so the activation alone
// brings the alert.
void tst_CaskViewsInteraction::failureInTheBackgroundWaitsForAnActiveWindow()
{
    show(R"(CaskCardView { y: 10; width: 280; services: fixture.services;
                           entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("notInstalled"),
                                                                      localState: fixture.localState("notInstalled")}) })");
    // Another window of the application, without alerts, is the active one.
    QWindow elsewhere;
    // A plain window with no alert host, so the alert center has nowhere active to present. It
    // lives on the stack and is gone before cleanup() takes the test's own window down.
    elsewhere.resize(100, 100);
    elsewhere.show();
    activate(elsewhere);
    // Makes sure that the other window really took over; otherwise the alert would show at once
    // and the test would not reach its case.
    QVERIFY(!window_->isActive());

    CaskOperationFailure failure;
    failure.message = QStringLiteral("The download was interrupted.");
    fixture_->store().apply(CaskOperationEvent::fail(failure), QStringLiteral("firefox"));
    CaskAlertCenter& alerts = *fixture_->services()->alerts();
    QVERIFY(!alerts.isPresenting());
    QCOMPARE(alerts.pendingCount(), 1);
    // Kept, not cleared unseen.
    QVERIFY(fixture_->store().state(QStringLiteral("firefox")));
    QVERIFY(!dialog()->property("visible").toBool());

    // The pending failure is presented from here on, with the same message that was applied above.
    activate(*window_);
    expectAlert(QStringLiteral("Mozilla Firefox Failed"), failure.message);
}

// Covers the row view, where the failure tests above use a card; both have to bring the alert up
// and clear the failure in the same way.
void tst_CaskViewsInteraction::failureAnsweredWithOkIsCleared()
{
    show(R"(CaskRowView { y: 10; width: 860; services: fixture.services;
                          entryIndex: 0; entries: fixture.entryList({cask: fixture.cask("notInstalled"),
                                                                     localState: fixture.localState("notInstalled")}) })");
    activate(*window_);
    CaskOperationFailure failure;
    failure.message = QStringLiteral("The download was interrupted.");
    fixture_->store().apply(CaskOperationEvent::fail(failure), QStringLiteral("firefox"));
    expectAlert(QStringLiteral("Mozilla Firefox Failed"), failure.message);
    // With no recovery on offer, Return answers OK.
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTRY_VERIFY(!fixture_->store().state(QStringLiteral("firefox")));
    QTRY_VERIFY(!dialog()->property("visible").toBool());
    // OK closes the matter: no retry and no recovery may have been started.
    QVERIFY(fixture_->executor().requests.isEmpty());
}

// Names in `focused` and after "Tab:" are what a screen reader says, not object names. Each alert
// opens with the focus on its harmless answer, so Return on its own does not act; acting takes a
// Tab first.
void tst_CaskViewsInteraction::keysAnswerTheAlert_data()
{
    QTest::addColumn<QString>("question");
    // Keys pressed once the alert shows: "Tab:<name>" tabs to the named button.
    QTest::addColumn<QStringList>("keys");
    // The button that holds the focus as the alert opens.
    QTest::addColumn<QString>("focused");
    // "acts": the answer ran `brew` or left the cask in an operation's state;
    // "declines": it did neither; "closes": the alert closed (the sample's
    // adoption, retried, finds nothing to adopt either way).
    QTest::addColumn<QString>("outcome");
    QTest::newRow("failed Open, Return: OK") << "open" << QStringList{"Return"} << "OK" << "declines";
    QTest::newRow("failed Open, Escape: OK") << "open" << QStringList{"Escape"} << "OK" << "declines";
    // "Update & Adopt" replaces the user's copy, which Return never confirms.
    QTest::newRow("update and adopt, Return: Cancel") << "adopt" << QStringList{"Return"} << "Cancel" << "declines";
    QTest::newRow("update and adopt, Escape: Cancel") << "adopt" << QStringList{"Escape"} << "Cancel" << "declines";
    QTest::newRow("update and adopt, Tab to Update & Adopt, Return")
        << "adopt" << QStringList{"Tab:Update & Adopt", "Return"} << "Cancel" << "closes";
    QTest::newRow("uninstall, Return: Cancel") << "uninstall" << QStringList{"Return"} << "Cancel" << "declines";
    QTest::newRow("uninstall, Tab to Uninstall, Return")
        << "uninstall" << QStringList{"Tab:Uninstall", "Return"} << "Cancel" << "acts";
}

// Runs one question with one series of keys, and checks the focus, the ring and the spoken title
// before the first key. The ring matters because it is what tells the user which answer Return
// will give.
void tst_CaskViewsInteraction::keysAnswerTheAlert()
{
    QFETCH(QString, question);
    QFETCH(QStringList, keys);
    QFETCH(QString, focused);
    QFETCH(QString, outcome);
    // Each question needs a sample that offers it; everything that is not "open" or "adopt" uses
    // the installed cask.
    const QByteArray caseName = question == u"open" ? "openable" : question == u"adopt" ? "adoptable" : "installed";
    show("FocusRing { parent: page.Window.contentItem }\n"
         "CaskCardView { y: 10; width: 280; services: fixture.services; entryIndex: 0;"
         "entries: fixture.entryList({cask: fixture.cask(\"" + caseName + "\"), localState: fixture.localState(\""
         + caseName + "\")}) }");
    activate(*window_);
    // As the user meets them: after a click on the card's button, which had the focus.
    if (question == u"open")
        press(QStringLiteral("action.open"));
    else if (question == u"uninstall")
        press(QStringLiteral("action.uninstallGlyph"));
    else
        fixture_->askAdoption();
    QTRY_VERIFY(dialog()->property("visible").toBool());
    const QString title = item(QStringLiteral("alertTitle"))->property("text").toString();
    // Gives the accessible name of the focused item, or an empty string if nothing has the focus.
    const auto focusedName = [this] {
        QQuickItem* item = window_->activeFocusItem();
        return item ? accessibleName(*item) : QString();
    };
    // Keys go to the focused item, so none is sent until the alert has taken the focus to the
    // expected answer.
    QTRY_COMPARE(focusedName(), focused);
    // The ring shows where Return goes.
    auto* ring = window_->findChild<KeyboardFocusRing*>();
    QVERIFY(ring);
    QTRY_COMPARE(ring->target(), window_->activeFocusItem());
    // A screen reader hears the alert's title as the focus enters it.
    QQuickItem* alert = dialog()->property("contentItem").value<QQuickItem*>();
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(alert);
    QVERIFY(spoken);
    // The alert role makes a screen reader treat the panel as a message that needs attention and
    // not as an ordinary group.
    QCOMPARE(spoken->role(), QAccessible::AlertMessage);
    QCOMPARE(spoken->text(QAccessible::Name), title);

    for (const QString& key : std::as_const(keys)) {
        if (key.startsWith(u"Tab:")) {
            // mid(4) drops the prefix "Tab:", so "Tab:Uninstall" looks for "Uninstall". Eight
            // stops are the limit, and the comparison after the loop reports where the focus ended
            // up.
            for (int stop = 0; stop < 8 && focusedName() != key.mid(4); ++stop)
                QTest::keyClick(window_.get(), Qt::Key_Tab);
            QCOMPARE(focusedName(), key.mid(4));
        } else {
            // Any key text other than "Return" is sent as Escape.
            QTest::keyClick(window_.get(), key == u"Return" ? Qt::Key_Return : Qt::Key_Escape);
        }
    }
    QTRY_VERIFY(!dialog()->property("visible").toBool());
    const QString token = fixture_->sample(QString::fromLatin1(caseName)).token;
    // True once a brew run has been recorded or the cask has a state in the store. A failed Open
    // has such a state until OK clears it, so "declines" also checks that the answer cleaned up.
    const auto acted = [&] { return !fixture_->executor().requests.isEmpty() || fixture_->store().state(token); };
    if (outcome == u"acts") {
        QTRY_VERIFY(acted());
        // The run ends, its askpass script gone, before the fixture's folder goes.
        QTRY_VERIFY(!fixture_->executor().requests.isEmpty() && !fixture_->store().state(token));
    }
    else if (outcome == u"declines")
        QVERIFY(!acted());
}

// The focus must not fall back to the window when the control that has it is replaced. It goes
// from Install to the capsule, on to Cancel, through the alert, and back to Install, and at each
// stop on the card the ring has to be with it.
void tst_CaskViewsInteraction::focusFollowsTheOperationAndItsAlert()
{
    show("FocusRing { parent: page.Window.contentItem }\n"
         "CaskCardView { objectName: \"card\"; y: 10; width: 280; services: fixture.services; entryIndex: 0;"
         "entries: fixture.entryList({cask: fixture.cask(\"notInstalled\"), localState: fixture.localState(\"notInstalled\")}) }");
    activate(*window_);
    const QQuickItem* card = item(QStringLiteral("card"));
    // Reached with Tab and not by setting the focus, so that the ring shows as it does for someone
    // using the keyboard.
    tabTo(QStringLiteral("action.install"));
    QTRY_COMPARE(ringedFocusIn(*card), QStringLiteral("action.install"));

    // Install gives way to the operation's capsule, which takes the focus and tells of the progress.
    const QString token = fixture_->sample(QStringLiteral("notInstalled")).token;
    // Puts a running operation straight into the store, so the capsule appears without a brew run
    // that could end by itself and change the focus.
    fixture_->store().apply(
        CaskOperationEvent::start(fixtureProgress(token, CaskAction::installing, CaskOperationPhase::preparing), true),
        token);
    QTRY_COMPARE(ringedFocusIn(*card), QStringLiteral("operationCapsule"));
    // Tab goes on to the capsule's Cancel, not back to the top of the window.
    QTest::keyClick(window_.get(), Qt::Key_Tab);
    QTRY_VERIFY(!ringedFocusIn(*card).isEmpty());
    // The previous line accepts any control on the card; this one requires it to lie inside the
    // capsule.
    QVERIFY(item(QStringLiteral("operationCapsule"))->isAncestorOf(window_->activeFocusItem()));

    // The install fails; once its alert is answered, Install has the focus again.
    CaskOperationFailure failure;
    failure.message = QStringLiteral("The download was interrupted.");
    // Ends the operation and removes the capsule while the focus is inside it, the moment at which
    // the focus is most easily lost.
    fixture_->store().apply(CaskOperationEvent::fail(failure), token);
    expectAlert(QStringLiteral("Mozilla Firefox Failed"), failure.message);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTRY_VERIFY(!dialog()->property("visible").toBool());
    // The failure is cleared by the answer, so Install is back, and has to get the focus although
    // it is a control that had gone in the meantime.
    QTRY_COMPARE(ringedFocusIn(*card), QStringLiteral("action.install"));
}

// Names after "Tab:" are object names here, because tabTo() looks for those; keysAnswerTheAlert()
// uses accessible names for the same prefix.
void tst_CaskViewsInteraction::focusStaysOnTheCardAfterAnAnswer_data()
{
    QTest::addColumn<QString>("caseName");
    // The control Tab reaches and Space presses.
    QTest::addColumn<QString>("control");
    // Keys pressed once the alert shows, none for none: "Tab:<name>" tabs to the named button.
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("Uninstall") << "installed" << "action.uninstallGlyph"
                               << QStringList{"Tab:alertButton.uninstall", "Return"};
    QTest::newRow("Uninstall, Escape") << "installed" << "action.uninstallGlyph" << QStringList{"Escape"};
    // Adopt on the adoption page runs at once.
    QTest::newRow("Adopt") << "adoptable" << "action.adopt" << QStringList{};
}

// The control that was pressed may be gone when the operation is over, for example Uninstall after
// an uninstall. The focus then has to find another control on the same card, so that the user does
// not start again from the top of the window.
void tst_CaskViewsInteraction::focusStaysOnTheCardAfterAnAnswer()
{
    QFETCH(QString, caseName);
    QFETCH(QString, control);
    QFETCH(QStringList, keys);
    // isAdoptPage is set only for the "adoptable" sample, where Adopt then runs without a
    // question.
    show("FocusRing { parent: page.Window.contentItem }\n"
         "CaskCardView { objectName: \"card\"; y: 10; width: 280; services: fixture.services; entryIndex: 0;"
         "isAdoptPage: " + QByteArray(caseName == u"adoptable" ? "true" : "false") + ";"
         "entries: fixture.entryList({cask: fixture.cask(\"" + caseName.toLatin1() + "\"), localState: fixture.localState(\""
         + caseName.toLatin1() + "\")}) }");
    activate(*window_);
    const QQuickItem* card = item(QStringLiteral("card"));
    tabTo(control);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    // With no keys to press there is no alert to wait for, and waiting would make the Adopt row
    // fail.
    if (!keys.isEmpty())
        QTRY_VERIFY(dialog()->property("visible").toBool());
    for (const QString& key : std::as_const(keys)) {
        if (key.startsWith(u"Tab:"))
            tabTo(key.mid(4));
        else
            QTest::keyClick(window_.get(), key == u"Return" ? Qt::Key_Return : Qt::Key_Escape);
    }
    QTRY_VERIFY(!dialog()->property("visible").toBool());
    const QString token = fixture_->sample(caseName).token;
    // An operation takes the card's controls away while it lasts, so the focus is judged only
    // after the store has no state left for the cask.
    QTRY_VERIFY(!fixture_->store().state(token));
    // On one of the card's controls, ringed, once the operation has ended; and Tab goes on from there.
    QTRY_VERIFY(!ringedFocusIn(*card).isEmpty());
    // A focus that looks right but sits outside the Tab order would be lost with the next key, so
    // one more step has to land on the card as well.
    QTest::keyClick(window_.get(), Qt::Key_Tab);
    QTRY_VERIFY(!ringedFocusIn(*card).isEmpty());
}

// The reasons are taken from the availability objects themselves, so the test follows their
// wording. Both have a reason by construction, and the optionals are dereferenced without a check.
void tst_CaskViewsInteraction::anUnavailableUninstallIsReadAsUnavailable_data()
{
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("placed by hand") << "adoptable" << "Uninstall Google Chrome"
                                    << *CaskUninstallAvailability::unavailableUntilAdopted().unavailableReason();
    QTest::newRow("from the App Store") << "appStore" << "Uninstall Telegram"
                                        << *CaskUninstallAvailability::unavailableFromMacAppStore().unavailableReason();
}

// An Uninstall that cannot be used is shown, read out and explained on hover, but is not a Tab
// stop. Each of these is checked on its own, since a control can easily have one without the
// others.
void tst_CaskViewsInteraction::anUnavailableUninstallIsReadAsUnavailable()
{
    QFETCH(QString, caseName);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // The sample's name is spliced in between raw string pieces, so the quotes around it belong to
    // the QML and not to C++.
    show(R"(CaskCardView { objectName: "card"; y: 80; width: 280; services: fixture.services; entryIndex: 0;
                           entries: fixture.entryList({cask: fixture.cask(")" + caseName.toUtf8() + R"("),
                                                       localState: fixture.localState(")" + caseName.toUtf8() + R"(")}) })");
    activate(*window_);
    QQuickItem* glyph = nullptr;
    QTRY_VERIFY((glyph = item(QStringLiteral("action.disabledUninstall"))) && glyph->isVisible());

    // Read as an Uninstall that cannot be used, and why, among the card's controls.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(glyph);
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::Button);
    QCOMPARE(spoken->text(QAccessible::Name), name);
    QCOMPARE(spoken->text(QAccessible::Description), reason);
    // Disabled tells the screen reader's user that it cannot be pressed. It must not be focusable,
    // yet must not count as invisible either, or a screen reader would skip it.
    QVERIFY(spoken->state().disabled);
    QVERIFY(!spoken->state().focusable);
    QVERIFY(!spoken->state().invisible);
    // Looks from the window down, to be sure that the button is met when the whole tree is read
    // and not only when asked for directly.
    QVERIFY(shownAccessibles(*window_).contains(std::pair(QAccessible::Button, name)));
    QAccessibleInterface* around = spoken->parent();
    QVERIFY(around);
    // Parent and child have to agree on each other, because a screen reader walks the tree in both
    // directions.
    QVERIFY(around->indexOfChild(spoken) >= 0);
    // rect() is in screen coordinates, so the middle of the glyph is mapped from the item to the
    // scene and from there to the screen.
    QVERIFY(spoken->rect().contains(glyph->window()->mapToGlobal(glyph->mapToScene(QPointF(glyph->width() / 2, glyph->height() / 2)).toPoint())));

    // Tab goes round the card without stopping on it.
    QList<QQuickItem*> visited;
    // Goes on until an item gets the focus a second time, which means that the round is complete.
    // Forty is only an upper limit.
    for (int stop = 0; stop < 40; ++stop) {
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        QQuickItem* focused = window_->activeFocusItem();
        QVERIFY(focused);
        // Neither the glyph nor anything inside it may take the focus.
        QVERIFY2(focused != glyph && !glyph->isAncestorOf(focused), qPrintable(name));
        if (visited.contains(focused))
            break;
        visited.append(focused);
    }
    // At least two stops, so that a focus stuck on one item does not pass for a complete round.
    QVERIFY(visited.size() >= 2);

    // The pointer resting on it still brings up the reason.
    QObject* bubble = glyph->findChild<QObject*>(QStringLiteral("uninstallReason"));
    // The bubble exists from the start and is merely hidden, unlike a help tip, which is made on
    // hover.
    QVERIFY(bubble);
    QVERIFY(!bubble->property("visible").toBool());
    // The pointer must still reach the glyph although it is disabled; a control that took no hover
    // could not explain itself.
    QTest::mouseMove(window_.get(), glyph->mapToScene(QPointF(glyph->width() / 2, glyph->height() / 2)).toPoint());
    QTRY_VERIFY(bubble->property("visible").toBool());
    // The bubble shows the same reason that the screen reader was given as the description.
    QCOMPARE(bubble->property("contentItem").value<QQuickItem*>()->property("text").toString(), reason);
    // Moves to the empty corner of the 900 by 640 page, so that the bubble has to close again.
    QTest::mouseMove(window_.get(), QPoint(890, 630));
    QTRY_VERIFY(!bubble->property("visible").toBool());
}

// This file too becomes a program of its own, with its own main(). The moc file has to come after
// the class, which is defined in this .cpp file.
QTEST_MAIN(tst_CaskViewsInteraction)
#include "tst_CaskViewsInteraction.moc"

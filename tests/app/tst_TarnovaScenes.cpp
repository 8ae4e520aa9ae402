// The application's windows and menus, offscreen: each window made once and
// brought forward after, the main window's hooks, and the shared selections
// between the menus, the help window and the settings window.

#include "AppShell.h"
#include "AppTestFactory.h"
#include "FakeBrew.h"
#include "FifoGate.h"
#include "SettingsStandIns.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include "app/ApplicationAppearance.h"
#include "app/QuitQuestion.h"
#include "app/TarnovaCommands.h"
#include "app/TarnovaScenes.h"
#include "catalog_model/CaskCatalogViewModel.h"
#include "homebrew/CaskOperationStore.h"
#include "maintenance/SystemMaintenanceProbe.h"
#include "operations/LocalHomebrewService.h"
#include "support/CrashReporter.h"
#include "views/design/DesignTokens.h"
#include "views/design/KeyboardFocusRing.h"
#include "views/design/RuleColor.h"
#include "views/settings/LoginItemManaging.h"

#include <QMutex>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQmlListReference>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// The QML files an engine loads, as its type loader asks for them (on its own thread too).
class FilesLoaded : public QQmlAbstractUrlInterceptor {
public:
    // Only listens: the address is returned as it came, so loading goes on as it would without the
    // interceptor.
    QUrl intercept(const QUrl& url, DataType type) override
    {
        // Scripts, qmldir files and other kinds of address are passed over, so contains() answers
        // for QML documents alone.
        if (type == QmlFile) {
            const QMutexLocker lock(&mutex_);
            files_.append(url.path());
        }
        return url;
    }
    // Compares the end of the path, so callers name a file by its last folder and name and need
    // not know the prefix it is loaded from. The lock is held for the whole search because the
    // loader's thread may be appending.
    bool contains(const QString& file) const
    {
        const QMutexLocker lock(&mutex_);
        return std::any_of(files_.cbegin(), files_.cend(), [&](const QString& path) { return path.endsWith(file); });
    }

private:
    // Mutable so that the const contains() can lock it. It guards files_ in both methods.
    mutable QMutex mutex_;
    QStringList files_;
};

} // namespace

// Builds a Shell for each test, opens windows by their scene IDs and then drives them with keys,
// clicks or triggered actions. What happens is read from the QML items, found by object name, and
// from the application, the scenes and the recording factory that the Shell holds. Many results
// arrive only through the event loop, hence the waits for exposure or activation and the QTRY
// checks. The theme and the crash reporting adapter belong to the process, so tests that change
// them have to leave them as they were.
class tst_TarnovaScenes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mainWindowIsMadeOnceAndComesForward();
    void closingTheMainWindowAsksToQuit();
    void theQuitQuestionAsTheUserMeetsIt_data();
    void theQuitQuestionAsTheUserMeetsIt();
    void theMainWindowBuildsAsynchronousPartsBetweenFrames();
    void pagesNotShownAtFirstLoadAfterTheFirstFrame();
    void becomingActiveStartsTheUpdaterOnce();
    void appearingTellsTheCoordinatorAboutOperations();
    void maintenanceCommandsCountAsOperations();
    void themeFollowsTheSetting();
    void aForcedThemeReachesTheMenuBar_data();
    void aForcedThemeReachesTheMenuBar();
    void helpMenuOpensTheHelpWindowOnItsTopic();
    void helpWindowSharesTheApplicationsTopic();
    void aHelpPageButtonThatOpensATopicLeavesTheFocusOnIt();
    void helpPagesReachTheOtherWindows();
    void settingsWindowIsMadeOnce();
    void menusOfTheMainWindow();
    void helpSearchInTheHelpMenu();
    void helpSearchWithoutAMatchReadsOnTheMenu_data();
    void helpSearchWithoutAMatchReadsOnTheMenu();
    void viewMenuActsOnTheFocusedMainWindow();
    void menuItemsShowTheirShortcuts_data();
    void menuItemsShowTheirShortcuts();
    void helpTopicItemsShowTheirTitlesAsWritten();
    void oneClickOpensAMenuAfterEscapeClosedOne();
    void keysOpenEachMenuAndEscapeGivesTheKeyboardBack_data();
    void keysOpenEachMenuAndEscapeGivesTheKeyboardBack();
    void arrowsAndReturnChooseFromTheMenus();
    void hidingTheSidebarHandsTheFocusOn();
};

void tst_TarnovaScenes::initTestCase()
{
    // Qt Test runs this once before the first test, so the shared adapter knows about the test
    // host before any Shell is made.
    CrashReportingAdapter::shared().setRunningUnderUnitTestHost(true);
}

void tst_TarnovaScenes::mainWindowIsMadeOnceAndComesForward()
{
    Shell shell;
    // Created before the first opening so that this one is counted. The final count of 1 also
    // covers the unknown scene ID, which makes no window, and the second request for the main one.
    QSignalSpy created(shell.scenes.get(), &TarnovaScenes::windowCreated);
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    shell.scenes->openWindow(QStringLiteral("elsewhere"));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    shell.scenes->openWindow(TarnovaScenes::mainSceneID);
    QCOMPARE(created.size(), 1);

    QCOMPARE(window.title(), QStringLiteral("Tarnova"));
    QCOMPARE(window.size(), QSize(1360, 880));
    QCOMPARE(window.minimumWidth(), 900);
    QVERIFY(window.minimumHeight() >= 500);
    // Qt would otherwise end the application when its last window closes, past the question
    // whether to quit. Quitting has to go through the termination request.
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
}

void tst_TarnovaScenes::closingTheMainWindowAsksToQuit()
{
    Shell shell;
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // close() returns false when the window refuses the close event. The window stays up while the
    // request to quit, recorded once, is decided elsewhere.
    QVERIFY(!window.close());
    QCOMPARE(shell.terminationRequests, 1);
    QVERIFY(window.isVisible());
}

void tst_TarnovaScenes::theQuitQuestionAsTheUserMeetsIt_data()
{
    // The answer is a small command for the test body: a button's title, key names separated by
    // spaces, "close", or one of the two signal cases.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("quits");

    QTest::newRow("Quit Tarnova") << "Quit Tarnova" << true;
    QTest::newRow("Return") << "Return" << true;
    QTest::newRow("Ctrl+Q again") << "Ctrl+Q" << true;
    QTest::newRow("Keep Running") << "Keep Running" << false;
    // Focus starts on the quit button, so a single Tab moves it to the other one and Return then
    // presses that. This shows that Return follows the focus and does not always quit.
    QTest::newRow("Tab to Keep Running, Return") << "Tab Return" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("the window's close button") << "close" << false;
    // Whoever sent the signal waits for the end: once the work ends, the question answers itself.
    QTest::newRow("none, a signal asked") << "signal" << true;
    QTest::newRow("none, a signal came while it was open") << "signal while open" << true;
}

void tst_TarnovaScenes::theQuitQuestionAsTheUserMeetsIt()
{
    QFETCH(QString, answer);
    QFETCH(bool, quits);

    Shell shell;
    QVERIFY(QTest::qWaitForWindowActive(&shell.open(TarnovaScenes::mainSceneID)));
    // `brew autoremove` from the maintenance page, as the page tells it.
    ApplicationTerminationCoordinator& coordinator = shell.app->terminationCoordinator();
    // Lives in the test and is captured by reference in the hook below, so clearing it later
    // changes what the open question reads.
    RunningWork work;
    work.cleaning = {DiskCategoryID::orphans};
    work.brewRuns = true;
    // Set once the main window is up, because its appearance is the moment at which the
    // coordinator starts to count operations. Hooks set earlier could be replaced.
    coordinator.hasActiveOperations = [] { return true; };
    coordinator.runningWork = [&work] { return work; };

    QStringList seen;
    // The button that has the focus as the question shows, and whether the ring marks it.
    QString openingFocus;
    bool ringed = false;
    int modalCountWhileOpen = -1;
    double quitContrast = 0;
    // Calls itself again every 10 ms until the question exists and has the focus. It is a
    // std::function because a lambda held by auto cannot name itself. It runs from timers while
    // applicationShouldTerminate() waits for an answer, so the test can act in the middle of that
    // call.
    std::function<void()> answerOnceShown = [&] {
        QQuickWindow* question = shell.scenes->window(TarnovaScenes::quitQuestionID);
        if (!question || QGuiApplication::focusWindow() != question) {
            QTimer::singleShot(10, answerOnceShown);
            return;
        }
        // Buttons carry their wording in "title" and labels in "text", so the title is tried
        // first. A missing or hidden item gives an empty string, which then shows up as a
        // difference in the list instead of a crash.
        const auto text = [question](const char* name) {
            QQuickItem* item = findItem(*question, QString::fromLatin1(name));
            return item && item->isVisible() ? item->property(item->property("title").isValid() ? "title" : "text")
                                                   .toString()
                                             : QString();
        };
        // Five entries are taken while the work runs: window title, heading, details and the two
        // buttons. The sixth comes after the work has ended.
        seen << question->title() << text("quitTitle") << text("quitInformativeText") << text("keepRunningButton")
             << text("quitButton");
        if (const QQuickItem* quit = findItem(*question, QStringLiteral("quitButton")))
            quitContrast = contrastRatio(quit->property("foregroundColor").value<QColor>(),
                                         quit->property("backgroundColor").value<QColor>());
        // Read before any key is sent, since a key could already move the focus away from where
        // the question opened.
        if (QQuickItem* focused = question->activeFocusItem()) {
            openingFocus = accessibleName(*focused);
            const auto* ring = question->findChild<QQuickItem*>(QStringLiteral("focusRing"));
            ringed = ring && ring->property("target").value<QQuickItem*>() == focused && ring->isVisible();
        }
        // Sampled while the question is open and checked after the call returns, when the count
        // has to be back at 0.
        modalCountWhileOpen = CrashReportingAdapter::shared().modalCount();
        // The signal comes while work is still running, so the question stays open for now. The
        // end of the work just below is what answers it.
        if (answer == u"signal while open")
            coordinator.requestTerminationForSignal();
        // The work ends while the question is open.
        work = RunningWork{};
        // Replacing the value alone tells nobody; the signal makes the open question read the work
        // again. It must come after the assignment, or the old text would be read once more.
        Q_EMIT coordinator.runningWorkChanged();
        seen << text("quitInformativeText");

        if (answer == u"Quit Tarnova" || answer == u"Keep Running") {
            QQuickItem* button
                = findItem(*question, answer == u"Quit Tarnova" ? QStringLiteral("quitButton")
                                                                : QStringLiteral("keepRunningButton"));
            click(*button, QPointF(button->width() / 2, button->height() / 2));
        } else if (answer == u"close" || answer.startsWith(u"signal")) {
            // After a signal the question has answered itself by now, and
            // the first answer counts.
            question->close();
        } else if (answer == u"Ctrl+Q") {
            QTest::keyClick(question, Qt::Key_Q, Qt::ControlModifier);
        } else {
            // Sends the named keys one after the other, so "Tab Return" becomes two clicks. Any
            // word other than Tab and Return is sent as Escape.
            for (const QString& key : answer.split(u' '))
                QTest::keyClick(question, key == u"Tab" ? Qt::Key_Tab
                                              : key == u"Return" ? Qt::Key_Return
                                                                 : Qt::Key_Escape);
        }
    };
    // Has to be scheduled before the call below, which does not return until the question is
    // answered; nothing after that call could give the answer.
    QTimer::singleShot(0, answerOnceShown);
    // In this row the signal is already noted when the question opens, unlike the row in which it
    // arrives later.
    if (answer == u"signal")
        coordinator.requestTerminationForSignal();
    // Opens the question and returns with its outcome. The answer is given by the function
    // scheduled above while this line is waiting.
    QCOMPARE(coordinator.applicationShouldTerminate(),
             quits ? TerminateReply::terminateNow : TerminateReply::terminateCancel);

    QCOMPARE(seen, (QStringList{"Tarnova", "Quit Tarnova?",
                                "Still running:\n• Removing unused formulae (brew autoremove)\n\n"
                                "Quitting now leaves this running in the background, without progress in Tarnova.",
                                "Keep Running", "Quit Tarnova",
                                "Nothing is running any more: Tarnova can quit without leaving work behind."}));
    // It opens on its default answer, ringed, as every sheet does.
    QCOMPARE(openingFocus, QStringLiteral("Quit Tarnova"));
    QVERIFY(ringed);
    // 4.5 to 1 is the least contrast WCAG asks of text at normal size. The value starts at 0, so a
    // missing quit button fails here as well.
    QVERIFY2(quitContrast >= 4.5, qPrintable(QString::number(quitContrast)));
    // The question is gone, and hang tracking paused while it was open, and only then.
    QVERIFY(!shell.scenes->window(TarnovaScenes::quitQuestionID));
    QCOMPARE(modalCountWhileOpen, 1);
    QCOMPARE(CrashReportingAdapter::shared().modalCount(), 0);
}

// A list asks for the rows ahead of its view asynchronously; with nothing
// to pace the engine they would be built at once, in the frame that asks.
void tst_TarnovaScenes::theMainWindowBuildsAsynchronousPartsBetweenFrames()
{
    Shell shell;
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QQmlComponent component(&shell.engine);
    // The component comes from a string and not from a file, so it is ready at once and any
    // waiting below belongs to the incubation.
    component.setData("import QtQuick\nItem {}\n", QUrl());
    QQmlIncubator incubator(QQmlIncubator::Asynchronous);
    component.create(incubator);
    // Still loading straight after create() means that something paces the engine's asynchronous
    // work. Were the item built at once, it would be ready here already.
    QVERIFY(incubator.isLoading());
    QTRY_VERIFY(incubator.isReady());
    // The incubator does not keep the object it made, so the caller deletes it, here before the
    // engine goes away.
    delete incubator.object();
}

// The window's first frame waits for nothing it does not show: the pages it
// opens on (the catalogue, once fetched) and the ones a click opens have not
// had their types loaded when the window is made. The catalogue's load once
// the first frame is out, while the catalogue is fetched.
void tst_TarnovaScenes::pagesNotShownAtFirstLoadAfterTheFirstFrame()
{
    Shell shell;
    FilesLoaded loaded;
    // Added before the first window is made, so that none of the files loaded for it is missed.
    shell.engine.addUrlInterceptor(&loaded);
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    // This file has to be seen, which also proves that the interceptor works; without it the three
    // checks for absence below could pass with nothing recorded.
    QVERIFY(loaded.contains(QStringLiteral("Main/ContentView.qml")));
    QVERIFY(!loaded.contains(QStringLiteral("Settings/MaintenanceView.qml")));
    QVERIFY(!loaded.contains(QStringLiteral("HelpSetup/ShelfSetupView.qml")));
    QVERIFY(!loaded.contains(QStringLiteral("Main/CatalogContent.qml")));
    auto* catalogPage = window.findChild<QObject*>(QStringLiteral("catalogPageLoader"));
    QVERIFY(catalogPage);
    // The loader keeps its compiled page in "prepared", and an empty value means that loading has
    // not begun. This is read before the event loop has had a chance to show the first frame.
    QVERIFY(!catalogPage->property("prepared").value<QObject*>());

    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(catalogPage->property("prepared").value<QObject*>());
    auto* prepared = catalogPage->property("prepared").value<QQmlComponent*>();
    // The component is set first and becomes ready later, so the two states are waited for one
    // after the other.
    QTRY_VERIFY(prepared->isReady());
    QVERIFY(loaded.contains(QStringLiteral("Main/CatalogContent.qml")));
    // The engine does not own the interceptor. It is declared after the shell and so destroyed
    // before it, which would leave the engine holding a dangling pointer.
    shell.engine.removeUrlInterceptor(&loaded);
}

void tst_TarnovaScenes::becomingActiveStartsTheUpdaterOnce()
{
    Shell shell;
    QCOMPARE(shell.factory.updater->starts, 0);
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Making the window is not enough; its activation starts the updater. The count before opening
    // was 0.
    QCOMPARE(shell.factory.updater->starts, 1);

    QQuickWindow& help = shell.open(TarnovaScenes::helpSceneID);
    QVERIFY(QTest::qWaitForWindowActive(&help));
    // Going to the help window and back activates the main window a second time, and the count has
    // to stay at 1.
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(shell.factory.updater->starts, 1);
}

void tst_TarnovaScenes::appearingTellsTheCoordinatorAboutOperations()
{
    Shell shell;
    ApplicationTerminationCoordinator& coordinator = shell.app->terminationCoordinator();
    CaskOperationStore& store = *shell.app->localHomebrew().operationStore();
    // Queued before the window opens, so the coordinator has to pick up work that already exists
    // and not only work that starts later.
    store.apply(CaskOperationEvent::queue(CaskAction::installing), QStringLiteral("firefox"));
    // Before the main window shows, nothing counts as running.
    QVERIFY(!coordinator.hasActiveOperations());

    QVERIFY(QTest::qWaitForWindowExposed(&shell.open(TarnovaScenes::mainSceneID)));
    QVERIFY(coordinator.hasActiveOperations());
    // Clears the same token that was queued. The answer changes at once, with no event loop in
    // between, so the coordinator asks the store each time.
    store.apply(CaskOperationEvent::clear(), QStringLiteral("firefox"));
    QVERIFY(!coordinator.hasActiveOperations());
}

void tst_TarnovaScenes::maintenanceCommandsCountAsOperations()
{
    Shell shell;
    ApplicationTerminationCoordinator& coordinator = shell.app->terminationCoordinator();
    QVERIFY(QTest::qWaitForWindowExposed(&shell.open(TarnovaScenes::mainSceneID)));
    QVERIFY(!coordinator.hasActiveOperations());

    // `brew cleanup` from the maintenance page, through the live probe.
    FakeBrewBuilder fake;
    // A pipe that holds the fake command open: the script waits to read from it until release()
    // lets it go on.
    FifoGate gate(fake.filePath(QStringLiteral("gate")));
    // Writes "started" first and then blocks, so that the test can tell when the command is
    // running and decide when it ends. No sleeps or guessed durations are needed.
    const QString brew = fake.writeBrew("echo > \"$FAKE_BREW_DIR/started\"\nread go < \"$FAKE_BREW_DIR/gate\"\n");
    SystemMaintenanceProbe probe;
    bool done = false;
    // The lambda captures nothing and takes parameters, because it is a temporary that is gone
    // after this statement while the coroutine goes on. Parameters live in the coroutine's own
    // frame; captures would not. The two references stay valid because the test waits for done
    // before it leaves.
    [](SystemMaintenanceProbe& probe, QString brew, bool& done) -> QCoro::Task<> {
        auto running = probe.run(brew, {QStringLiteral("cleanup")}, std::nullopt);
        co_await running;
        done = true;
    }(probe, brew, done);
    // Created while the command is held at the gate, so the spy is in place before the command can
    // end.
    QSignalSpy workChanged(&coordinator, &ApplicationTerminationCoordinator::runningWorkChanged);
    // The file shows that the process has really begun, so the next check does not depend on how
    // fast it starts.
    QTRY_VERIFY(QFileInfo::exists(fake.filePath(QStringLiteral("started"))));
    QVERIFY(coordinator.hasActiveOperations());
    // The question would name it, though nothing else tells what it is.
    QCOMPARE(runningWorkLines(coordinator.runningWork()), QStringList{"A Homebrew command"});

    gate.release();
    // The flag is set after the awaited command has finished, so the coordinator is asked only
    // when the run is over.
    QTRY_VERIFY(done);
    QVERIFY(!coordinator.hasActiveOperations());
    // An open question hears that it ended.
    QVERIFY(!workChanged.isEmpty());
    QCOMPARE(runningWorkLines(coordinator.runningWork()), QStringList{});
}

void tst_TarnovaScenes::themeFollowsTheSetting()
{
    Shell shell;
    // The theme is applied once at start. Showing the main window applies it a second time, and a
    // change in the store a third, so the list grows from one entry to two and then three.
    QCOMPARE(shell.factory.appliedThemes, QStringList{"System"});
    QVERIFY(QTest::qWaitForWindowExposed(&shell.open(TarnovaScenes::mainSceneID)));
    QCOMPARE(shell.factory.appliedThemes, (QStringList{"System", "System"}));
    shell.factory.defaults->setValue(TarnovaApp::appThemeKey, QStringLiteral("Dark"));
    QCOMPARE(shell.factory.appliedThemes, (QStringList{"System", "System", "Dark"}));
}

void tst_TarnovaScenes::aForcedThemeReachesTheMenuBar_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("dark");
    QTest::newRow("Dark") << "Dark" << true;
    QTest::newRow("Light") << "Light" << false;
}

void tst_TarnovaScenes::aForcedThemeReachesTheMenuBar()
{
    QFETCH(QString, theme);
    QFETCH(bool, dark);
    Shell shell;
    // As at start: the theme is applied before the first window is made.
    applyAppTheme(theme);
    // Runs on every way out of the test, including a failed check that returns early, so a forced
    // palette does not reach the next row.
    const auto restore = qScopeGuard([] { applyAppTheme(QStringLiteral("System")); });
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The strip at the top, between the menus' titles and the window's edge.
    const QImage picture = window.grabWindow();
    // Taken near the right edge because the menu titles stand at the left; a pixel on a letter
    // would give the colour of the text and not of the bar.
    const QColor strip = picture.pixelColor(picture.width() - 40, 3);
    QVERIFY2((strip.lightness() < 128) == dark, qPrintable(strip.name()));
    // The File menu's separator stands out from the menu's ground as a non-text element must.
    QObject* separator = shell.action(QStringLiteral("fileMenuSeparator"));
    QVERIFY(separator);
    const auto* rule = separator->property("contentItem").value<QQuickItem*>();
    QVERIFY(rule);
    const QColor ground = QGuiApplication::palette().color(QPalette::Base);
    // WCAG asks for 3 to 1 here, less than the 4.5 it asks for text. Both colours are printed on
    // failure, so the pair at fault can be read from the log.
    QVERIFY2(contrastRatio(rule->property("color").value<QColor>(), ground) >= 3.0,
             qPrintable(rule->property("color").value<QColor>().name() + QStringLiteral(" on ") + ground.name()));
}

void tst_TarnovaScenes::helpMenuOpensTheHelpWindowOnItsTopic()
{
    Shell shell;
    QSignalSpy created(shell.scenes.get(), &TarnovaScenes::windowCreated);
    TarnovaHelpCommands& commands = *shell.scenes->helpCommands();

    // The window does not exist before this call: the command stores the topic, then the scenes
    // make the window, and its model already has the topic.
    commands.showTopic(HelpTopic::permissions);
    QQuickWindow* help = shell.scenes->helpWindow();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowActive(help));
    QCOMPARE(help->title(), QStringLiteral("Tarnova Help"));
    QCOMPARE(help->size(), QSize(880, 620));
    QCOMPARE(help->minimumSize(), QSize(760, 520));
    QCOMPARE(shell.scenes->helpModel()->selection(), HelpTopic::permissions);

    // Closed and asked for again: the same window, on Getting Started.
    help->close();
    commands.showHelp();
    QCOMPARE(shell.scenes->helpWindow(), help);
    QVERIFY(QTest::qWaitForWindowActive(help));
    // The earlier topic, permissions, must not survive in the hidden window; showHelp() sets the
    // topic again each time it is called.
    QCOMPARE(shell.scenes->helpModel()->selection(), HelpTopic::gettingStarted);
    QCOMPARE(created.size(), 1);
}

// "Check Homebrew Setup", pressed from the keyboard, shows its topic; the
// keys go on from the topic shown, ringed, rather than to nothing.
void tst_TarnovaScenes::aHelpPageButtonThatOpensATopicLeavesTheFocusOnIt()
{
    Shell shell;
    shell.scenes->helpCommands()->showHelp();
    QQuickWindow* help = shell.scenes->helpWindow();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowActive(help));
    QQuickItem* buttons = findItem(*help, QStringLiteral("pageButtons"));
    QVERIFY(buttons);
    QQuickItem* check = nullptr;
    // The buttons on the page have no name of their own here, so the right one is found by its
    // title.
    for (QQuickItem* button : buttons->childItems())
        if (button->property("title").toString() == QLatin1String("Check Homebrew Setup"))
            check = button;
    QVERIFY(check);
    // Setting the focus from code is no key press, so the ring's logic is told first that the last
    // move came from the keyboard.
    KeyboardFocusRing::noteKeyboardMove(*help);
    check->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(help, Qt::Key_Space);
    QTRY_COMPARE(shell.scenes->helpModel()->selection(), HelpTopic::homebrew);
    // Choosing the topic replaces the page and with it the pressed button, so the focus has to
    // settle on something that Tab can reach. Waiting comes before the name is read because
    // activeFocusItem() may be null in between.
    QTRY_VERIFY(help->activeFocusItem() && help->activeFocusItem()->activeFocusOnTab());
    QCOMPARE(accessibleName(*help->activeFocusItem()), QStringLiteral("Homebrew Setup"));
    QTRY_VERIFY(KeyboardFocusRing::rings(*help->activeFocusItem()));
}

void tst_TarnovaScenes::helpWindowSharesTheApplicationsTopic()
{
    Shell shell;
    // Set before the help window is made, to show that the model starts from the application's
    // value and not from its own default.
    shell.app->setHelpTopic(HelpTopic::adoption);
    shell.open(TarnovaScenes::helpSceneID);
    HelpWindowModel& model = *shell.scenes->helpModel();
    QCOMPARE(model.selection(), HelpTopic::adoption);

    // One change is made from each side and read on the other. Two separate copies of the topic
    // would pass in one direction at most.
    model.setSelection(HelpTopic::troubleshooting);
    QCOMPARE(shell.app->helpTopic(), HelpTopic::troubleshooting);
    shell.app->setHelpTopic(HelpTopic::homebrew);
    QCOMPARE(model.selection(), HelpTopic::homebrew);
}

void tst_TarnovaScenes::helpPagesReachTheOtherWindows()
{
    Shell shell;
    QQuickWindow& main = shell.open(TarnovaScenes::mainSceneID);
    QQuickWindow& help = shell.open(TarnovaScenes::helpSceneID);
    // The help window is made active last, so the main window is behind it and its activation at
    // the end can be noticed.
    QVERIFY(QTest::qWaitForWindowActive(&help));
    HelpWindowModel& model = *shell.scenes->helpModel();

    // Homebrew settings: the tab first, then the window.
    model.perform(HelpPageAction::openHomebrewSettings);
    QQuickWindow* settings = shell.scenes->settingsWindow();
    QVERIFY(settings);
    // The settings window and the application share one section object, so the tab can be chosen
    // before the window has been made.
    QCOMPARE(shell.app->settingsSection().section(), SettingsSection::homebrew);
    QVERIFY(QTest::qWaitForWindowActive(settings));
    // The window is open already, so this action has to switch its tab and keep the same window.
    model.perform(HelpPageAction::viewPermissionStatus);
    QCOMPARE(shell.app->settingsSection().section(), SettingsSection::general);
    QCOMPARE(shell.scenes->settingsWindow(), settings);

    // A page of the catalogue: the page changes and the main window comes forward.
    model.perform(HelpPageAction::showAvailableUpdates);
    QCOMPARE(shell.app->catalog().selectedSidebar(), SidebarSelection::library(LibraryItem::updates));
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCOMPARE(shell.scenes->mainWindow(), &main);
}

void tst_TarnovaScenes::settingsWindowIsMadeOnce()
{
    Shell shell;
    QSignalSpy created(shell.scenes.get(), &TarnovaScenes::windowCreated);
    shell.scenes->openSettings();
    QQuickWindow* settings = shell.scenes->settingsWindow();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QCOMPARE(settings->title(), QStringLiteral("Tarnova Settings"));
    QCOMPARE(settings->size(), QSize(650, 560));
    // Equal minimum and maximum sizes are what makes the window impossible to resize.
    QCOMPARE(settings->minimumSize(), settings->maximumSize());
    // The panes learn whether the window is on screen.
    auto* model = settings->property("settings").value<SettingsWindowModel*>();
    QVERIFY(model);
    QVERIFY(model->windowVisible() && model->general()->shown());

    // Closing has to reach the panes as well, so that a pane which is no longer on screen knows
    // it. Both flags change within close() and not later.
    settings->close();
    QVERIFY(!model->windowVisible() && !model->general()->shown());
    // Changed while the window is hidden: on reopening, the tab that shows must follow the new
    // section and not the one from before.
    shell.app->settingsSection().setSection(SettingsSection::privacy);
    shell.scenes->openSettings();
    QCOMPARE(created.size(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QVERIFY(model->windowVisible());
    QQuickItem* panes = findItem(*settings, QStringLiteral("panes"));
    QVERIFY(panes);
    QCOMPARE(panes->property("currentIndex").toInt(), tabIndex(SettingsSection::privacy));
}

void tst_TarnovaScenes::menusOfTheMainWindow()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.open(TarnovaScenes::mainSceneID)));
    QCOMPARE(shell.action(QStringLiteral("settingsAction"))->property("text").toString(), QStringLiteral("Settings…"));
    QCOMPARE(shell.action(QStringLiteral("quitAction"))->property("text").toString(), QStringLiteral("Quit Tarnova"));

    shell.trigger(QStringLiteral("quitAction"));
    QCOMPARE(shell.terminationRequests, 1);

    shell.trigger(QStringLiteral("aboutAction"));
    QVERIFY(shell.scenes->settingsWindow());
    QCOMPARE(shell.app->settingsSection().section(), SettingsSection::about);

    // A build without a release feed says so where the check was asked for.
    shell.factory.updater->reportCanCheck(true);
    shell.trigger(QStringLiteral("checkForUpdatesAction"));
    QCOMPARE(shell.app->settingsSection().section(), SettingsSection::updates);
    QCOMPARE(shell.factory.updater->userChecks, 1);
    shell.factory.updater->reportOutcome(NoReleaseFeed{});
    // Gives an empty text while the line is missing or hidden, so the check below can keep asking
    // until the pane has been built and the outcome shown.
    const auto outcome = [&shell] {
        QQuickItem* line = findItem(*shell.scenes->settingsWindow(), QStringLiteral("checkOutcome"));
        return line && line->isVisible() ? line->property("text").toString() : QString();
    };
    QTRY_COMPARE(outcome(), QStringLiteral("No release feed is set, so Tarnova can't check for updates."));

    // Moves the topic away from its first value. Without this the check for gettingStarted would
    // pass even if the menu item did nothing to it.
    shell.app->setHelpTopic(HelpTopic::permissions);
    shell.trigger(QStringLiteral("tarnovaHelpAction"));
    QVERIFY(shell.scenes->helpWindow());
    QCOMPARE(shell.app->helpTopic(), HelpTopic::gettingStarted);
}

void tst_TarnovaScenes::helpSearchInTheHelpMenu()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.open(TarnovaScenes::mainSceneID)));
    TarnovaHelpSearchRegistration& search = *shell.scenes->helpSearch();
    search.setQuery(QStringLiteral("brew"));
    // For "brew" the first result is Homebrew Setup. The choice is acted on through the event
    // loop, so the window is waited for and not read at once.
    search.choose(0);
    QTRY_VERIFY(shell.scenes->helpWindow());
    QCOMPARE(shell.app->helpTopic(), HelpTopic::homebrew);
    QCOMPARE(shell.scenes->helpModel()->selection(), HelpTopic::homebrew);
}

void tst_TarnovaScenes::helpSearchWithoutAMatchReadsOnTheMenu_data()
{
    QTest::addColumn<QString>("theme");
    // System keeps the platform's own palette where it is as light as the desktop.
    for (const char* theme : {"System", "Light", "Dark"})
        QTest::newRow(theme) << QString::fromLatin1(theme);
}

void tst_TarnovaScenes::helpSearchWithoutAMatchReadsOnTheMenu()
{
    QFETCH(QString, theme);
    Shell shell;
    applyAppTheme(theme);
    const auto restore = qScopeGuard([] { applyAppTheme(QStringLiteral("System")); });
    QVERIFY(QTest::qWaitForWindowExposed(&shell.open(TarnovaScenes::mainSceneID)));
    QObject* menu = shell.action(QStringLiteral("helpMenu"));
    QVERIFY(menu);
    // The menu is a QML type, so its method is called by name through the meta-object.
    QMetaObject::invokeMethod(menu, "open");
    QTRY_VERIFY(menu->property("opened").toBool());
    shell.scenes->helpSearch()->setQuery(QStringLiteral("no such topic"));
    // Fetched by name and cast, because the visibility and colours needed here belong to an item.
    // The query is set with the menu open, so the line has to appear in a menu already on screen.
    auto* line = qobject_cast<QQuickItem*>(shell.action(QStringLiteral("helpSearchEmpty")));
    QVERIFY(line);
    QTRY_VERIFY(line->isVisible());
    const auto* text = line->property("contentItem").value<QQuickItem*>();
    const auto* ground = menu->property("background").value<QQuickItem*>();
    QVERIFY(text && ground);
    QCOMPARE(text->property("text").toString(), shell.scenes->helpSearch()->emptyText());
    const QColor ink = text->property("color").value<QColor>();
    const QColor under = ground->property("color").value<QColor>();
    // The ink is compared with the menu's own background and not with the window palette, since
    // that is what the eye sees behind the text.
    QVERIFY2(contrastRatio(ink, under) >= 4.5, qPrintable(ink.name() + QStringLiteral(" on ") + under.name()));
}

void tst_TarnovaScenes::viewMenuActsOnTheFocusedMainWindow()
{
    Shell shell;
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    MainWindowModel& model = *shell.scenes->mainModel();
    // The main window shows the catalogue the application owns.
    QCOMPARE(&model.catalog(), &shell.app->catalog());
    // The View items depend on the values published by the focused window, which may arrive
    // shortly after activation, so the first state is waited for.
    QTRY_VERIFY(shell.action(QStringLiteral("gridAction"))->property("enabled").toBool());
    QVERIFY(shell.action(QStringLiteral("gridAction"))->property("checked").toBool());

    shell.trigger(QStringLiteral("listAction"));
    QCOMPARE(model.viewModeRawValue(), QStringLiteral("list"));
    QTRY_VERIFY(shell.action(QStringLiteral("listAction"))->property("checked").toBool());
    // Grid and List exclude each other: after List has been triggered, Grid must have lost its
    // mark.
    QVERIFY(!shell.action(QStringLiteral("gridAction"))->property("checked").toBool());

    QCOMPARE(shell.action(QStringLiteral("sidebarAction"))->property("text").toString(), QStringLiteral("Hide Sidebar"));
    shell.trigger(QStringLiteral("sidebarAction"));
    // The model changes at once, while the wording of the menu item follows through the QML
    // bindings and is therefore waited for.
    QVERIFY(!model.sidebarVisible());
    QTRY_COMPARE(shell.action(QStringLiteral("sidebarAction"))->property("text").toString(),
                 QStringLiteral("Show Sidebar"));
}

void tst_TarnovaScenes::menuItemsShowTheirShortcuts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("choiceOfOne");
    QTest::newRow("Settings") << "settingsAction" << "Ctrl+," << false;
    QTest::newRow("Quit") << "quitAction" << "Ctrl+Q" << false;
    QTest::newRow("Sidebar") << "sidebarAction" << "Ctrl+Alt+S" << false;
    // The last column is true for both view modes. List is not the chosen one at start, so its
    // mark has to be there to show that it is one of a pair, checked or not.
    QTest::newRow("Grid") << "gridAction" << "Ctrl+1" << true;
    QTest::newRow("List") << "listAction" << "Ctrl+2" << true;
}

void tst_TarnovaScenes::menuItemsShowTheirShortcuts()
{
    QFETCH(QString, action);
    QFETCH(QString, shortcut);
    QFETCH(bool, choiceOfOne);
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.open(TarnovaScenes::mainSceneID)));
    // By the naming used here, the menu item is called after its action with "Item" added.
    QObject* menuItem = shell.action(action + QStringLiteral("Item"));
    QVERIFY(menuItem);
    auto* menu = menuItem->property("menu").value<QObject*>();
    QVERIFY(menu);
    // The labels inside a menu become visible only once it is open, so the menu that holds the
    // item is opened first.
    QMetaObject::invokeMethod(menu, "open");
    QTRY_VERIFY(menu->property("opened").toBool());
    const auto* shown = menuItem->findChild<QQuickItem*>(QStringLiteral("menuShortcut"));
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->property("text").toString(), shortcut);
    QCOMPARE(menuItem->findChild<QQuickItem*>(QStringLiteral("choiceMark"))->isVisible(), choiceOfOne);
}

void tst_TarnovaScenes::helpTopicItemsShowTheirTitlesAsWritten()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.open(TarnovaScenes::mainSceneID)));
    // The item's object name ends in the topic's index in allHelpTopics(), so the index is worked
    // out and not written as a number that a new topic would shift.
    const int topic = int(allHelpTopics().indexOf(HelpTopic::installAndUpdate));
    auto* menuItem = shell.scenes->mainWindow()->findChild<QQuickItem*>(QStringLiteral("helpTopicItem%1").arg(topic));
    QVERIFY(menuItem);
    QMetaObject::invokeMethod(menuItem->property("menu").value<QObject*>(), "open");
    QTRY_VERIFY(menuItem->isVisible());
    // The menu reads a single "&" as the mark of an access key, and would show "Install _Update".
    QCOMPARE(menuItem->property("text").toString(), QStringLiteral("Install && Update"));
    QCOMPARE(accessibleName(*menuItem), QStringLiteral("Install & Update"));
}

namespace {

// The title in the bar of the menu named `menuName`.
QQuickItem* menuTitle(QQuickItem& bar, const QString& menuName)
{
    // The bar's children are a QML list property, which C++ reads through a QQmlListReference. A
    // child that is no item or has no menu is passed over.
    const QQmlListReference titles(&bar, "contentChildren");
    for (qsizetype index = 0; index < titles.count(); ++index) {
        auto* item = qobject_cast<QQuickItem*>(titles.at(index));
        auto* menu = item ? item->property("menu").value<QObject*>() : nullptr;
        if (menu && menu->objectName() == menuName)
            return item;
    }
    // Null when no title opens that menu; callers have to check the result before using it.
    return nullptr;
}

} // namespace

void tst_TarnovaScenes::oneClickOpensAMenuAfterEscapeClosedOne()
{
    Shell shell;
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* bar = window.findChild<QQuickItem*>(QStringLiteral("menuBar"));
    QVERIFY(bar);
    QQuickItem* file = menuTitle(*bar, QStringLiteral("fileMenu"));
    QQuickItem* view = menuTitle(*bar, QStringLiteral("viewMenu"));
    QVERIFY(file && view);
    QObject* fileMenu = shell.action(QStringLiteral("fileMenu"));
    QObject* viewMenu = shell.action(QStringLiteral("viewMenu"));
    // The titles follow the pointer, as on a desktop; offscreen they would not.
    for (QQuickItem* item : {file, view})
        item->setProperty("hoverEnabled", true);
    const auto clickOn = [&window](QQuickItem* item) {
        // Mouse events are given in window coordinates, so the centre of the item is mapped out of
        // its own coordinates first.
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        // The move comes before the click, so that the title is hovered as it would be under a
        // real pointer.
        QTest::mouseMove(&window, centre);
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
    };
    const auto opened = [](QObject* menu) { return menu->property("opened").toBool(); };
    // Differs from "opened", which is true once the opening has finished: a menu is gone when it
    // is no longer visible, so closing is judged by this one.
    const auto shown = [](QObject* menu) { return menu->property("visible").toBool(); };

    // Escape while the pointer still rests on the title it clicked.
    clickOn(file);
    QTRY_VERIFY(opened(fileMenu));
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!shown(fileMenu));
    // Neither the title stays highlighted nor the bar keeps the keyboard.
    QTRY_VERIFY(!file->property("highlighted").toBool());
    // There must be a focused item at all, and it must lie outside the bar; a bar that keeps the
    // focus would take the next keys for itself.
    QVERIFY(window.activeFocusItem() && !bar->isAncestorOf(window.activeFocusItem()));

    // One click on another title opens its menu, and it stays open.
    clickOn(view);
    QTRY_VERIFY(opened(viewMenu));
    // Lets events that are still queued run. A menu that opens and is closed again by a late event
    // would be caught by the next check.
    QCoreApplication::processEvents();
    QVERIFY(shown(viewMenu));
    // A click on its title closes it; the next click opens it again.
    clickOn(view);
    QTRY_VERIFY(!shown(viewMenu));
    clickOn(view);
    QTRY_VERIFY(opened(viewMenu));
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!shown(viewMenu));
    // This repeats the reopening after Escape on the same title, where the pointer has not moved
    // between closing and clicking.
    clickOn(view);
    QTRY_VERIFY(opened(viewMenu));
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!shown(viewMenu));
}

void tst_TarnovaScenes::hidingTheSidebarHandsTheFocusOn()
{
    Shell shell;
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    MainWindowModel& model = *shell.scenes->mainModel();
    auto* sidebar = window.findChild<QQuickItem*>(QStringLiteral("sidebarColumn"));
    auto* ring = window.findChild<QQuickItem*>(QStringLiteral("focusRing"));
    QVERIFY(sidebar && ring);
    // The row of the page that is shown. The search below avoids it, because pressing Space on it
    // later would change nothing and prove nothing.
    const QString shownRow = QStringLiteral("sidebarRow_") + model.page().id();

    // Tab reaches a row of a page other than the one shown.
    QQuickItem* row = nullptr;
    // Sixty stops at most, so a focus chain that never reaches such a row ends in a failed check
    // and not in an endless loop.
    for (int stop = 0; stop < 60 && !row; ++stop) {
        QTest::keyClick(&window, Qt::Key_Tab);
        QQuickItem* focused = window.activeFocusItem();
        if (focused && sidebar->isAncestorOf(focused) && focused->objectName().startsWith(QStringLiteral("sidebarRow_"))
            && focused->objectName() != shownRow)
            row = focused;
    }
    QVERIFY(row);
    QTRY_COMPARE(ring->property("target").value<QQuickItem*>(), row);

    // Hide Sidebar: the focus goes on to a control that shows, with its ring.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QTRY_VERIFY(!model.sidebarVisible());
    // The row the focus was on is hidden now, so leaving the focus there would send keys to
    // something the user cannot see.
    QVERIFY(!row->isVisible());
    QQuickItem* focused = nullptr;
    // The assignment inside the condition is repeated on every try, so the variable holds the
    // latest focused item once the check passes.
    QTRY_VERIFY((focused = window.activeFocusItem()) && !sidebar->isAncestorOf(focused));
    // Not being in the sidebar is too little: the new holder has to be visible, enabled and
    // reachable by Tab for the keyboard to go on from it.
    QVERIFY(focused->isVisible() && focused->isEnabled() && focused->activeFocusOnTab());
    QTRY_COMPARE(ring->property("target").value<QQuickItem*>(), focused);
    QVERIFY(ring->isVisible());
    // The hidden row answers no key: Space leaves its page unchosen.
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(QStringLiteral("sidebarRow_") + model.page().id(), shownRow);
    QTest::keyClick(&window, Qt::Key_Escape);
}

void tst_TarnovaScenes::keysOpenEachMenuAndEscapeGivesTheKeyboardBack_data()
{
    // Key and modifiers are kept as plain integers in the table and turned back into their Qt
    // types when the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("menuName");
    // What a screen reader calls its title: the title as shown, without the access key's mark.
    QTest::addColumn<QString>("title");
    // F10 names no menu, so it opens the first one in the bar; the other rows use the access key
    // of a title.
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << "fileMenu" << "File";
    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << "fileMenu" << "File";
    QTest::newRow("Alt+V") << int(Qt::Key_V) << int(Qt::AltModifier) << "viewMenu" << "View";
    QTest::newRow("Alt+H") << int(Qt::Key_H) << int(Qt::AltModifier) << "helpMenu" << "Help";
}

void tst_TarnovaScenes::keysOpenEachMenuAndEscapeGivesTheKeyboardBack()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, menuName);
    QFETCH(QString, title);
    Shell shell;
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* bar = window.findChild<QQuickItem*>(QStringLiteral("menuBar"));
    QVERIFY(bar);
    QQuickItem* titleItem = menuTitle(*bar, menuName);
    QVERIFY(titleItem);
    QCOMPARE(accessibleName(*titleItem), title);
    // Each title's access key is its own.
    QStringList keys;
    const QQmlListReference titles(bar, "contentChildren");
    // Collects the access key of each title in bar order. With "&File" Qt gives Alt+F; two titles
    // sharing a letter would make that key ambiguous.
    for (qsizetype index = 0; index < titles.count(); ++index)
        keys.append(QKeySequence::mnemonic(titles.at(index)->property("text").toString()).toString());
    QCOMPARE(keys, (QStringList{"Alt+F", "Alt+V", "Alt+H"}));

    // The keyboard is in the window's content: the search field has it.
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = findItem(window, QStringLiteral("searchInput"))) && field->isVisible());
    // Puts the focus at a known place in the content, so that the end of the test can tell whether
    // Escape gave it back to that very item.
    field->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(field->hasActiveFocus());

    QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QObject* menu = shell.action(menuName);
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    QVERIFY(titleItem->property("highlighted").toBool());
    // The menu holds the keyboard: Down reaches its first item (in the Help
    // menu the search field, which has the keyboard as it opens).
    auto* items = menu->property("contentItem").value<QQuickItem*>();
    QVERIFY(items);
    // The Help menu puts the keyboard into its search field by itself, so a Down there would
    // already move on from it.
    if (menuName != u"helpMenu")
        QTest::keyClick(&window, Qt::Key_Down);
    QTRY_VERIFY(window.activeFocusItem() && items->isAncestorOf(window.activeFocusItem()));

    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
    // The same item has to have the focus again, and not merely something in the window; the user
    // goes on typing where they were.
    QTRY_COMPARE(window.activeFocusItem(), field);
    QVERIFY(!titleItem->property("highlighted").toBool());
}

void tst_TarnovaScenes::arrowsAndReturnChooseFromTheMenus()
{
    Shell shell;
    QQuickWindow& window = shell.open(TarnovaScenes::mainSceneID);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    MainWindowModel& model = *shell.scenes->mainModel();
    // List is enabled only once the window's values have been published. The keys below would miss
    // their target if they were sent before that.
    QTRY_VERIFY(shell.action(QStringLiteral("listAction"))->property("enabled").toBool());
    QCOMPARE(model.viewModeRawValue(), QStringLiteral("grid"));
    QObject* fileMenu = shell.action(QStringLiteral("fileMenu"));
    QObject* viewMenu = shell.action(QStringLiteral("viewMenu"));

    // F10, then Right to the View menu; Down past the separator to List; Return.
    QTest::keyClick(&window, Qt::Key_F10);
    QTRY_VERIFY(fileMenu->property("opened").toBool());
    QTest::keyClick(&window, Qt::Key_Right);
    QTRY_VERIFY(viewMenu->property("opened").toBool());
    // Right has to close the File menu as it opens the next one, so that two menus are not on
    // screen together.
    QVERIFY(!fileMenu->property("visible").toBool());
    // Three steps reach List. An item added above it would change the number, and the check of the
    // focused item below would show that before Return is pressed.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(&window, Qt::Key_Down);
    QTRY_COMPARE(window.activeFocusItem(), shell.action(QStringLiteral("listActionItem")));
    QTest::keyClick(&window, Qt::Key_Return);
    QTRY_COMPARE(model.viewModeRawValue(), QStringLiteral("list"));
    // Choosing an item also closes its menu, after the mode has changed.
    QTRY_VERIFY(!viewMenu->property("visible").toBool());
}

// Supplies main() and the application object whose event loop the windows, timers and QTRY checks
// run on.
QTEST_MAIN(tst_TarnovaScenes)
#include "tst_TarnovaScenes.moc"

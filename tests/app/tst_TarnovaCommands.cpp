// The menu commands' decisions and the Help menu's search, without windows.

#include "app/TarnovaCommands.h"
#include "app/TarnovaHelpSearchRegistration.h"
#include "app/TarnovaViewCommands.h"

#include "SettingsStandIns.h"

#include "views/main/FocusedValues.h"
#include "views/settings/UpdaterService.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

class tst_TarnovaCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortcuts();
    void helpMenuTopics();
    void menuItemTextShowsTheTitleAsWritten_data();
    void menuItemTextShowsTheTitleAsWritten();
    void menuTitlesReadWithoutTheirAccessKeyMark_data();
    void menuTitlesReadWithoutTheirAccessKeyMark();
    void helpItemsWriteTheTopicBeforeOpeningTheWindow_data();
    void helpItemsWriteTheTopicBeforeOpeningTheWindow();
    void linksOpenOnlyWebAddresses();
    void applicationCommands();
    void helpSearch_data();
    void helpSearch();
    void choosingAResultShowsItsTopic();
    void sidebarItem_data();
    void sidebarItem();
    void viewModeItems();
    void viewItemsWithoutAFocusedMainWindow();
};

namespace {

// Records every call of the help commands, in order.
struct HelpCalls {
    // Topic choices and window openings go into the same list, as "select:" and "open:" entries,
    // so that their order relative to each other can be checked.
    QStringList calls;
    // Shared by all the command objects that commands() makes, so the opened addresses add up
    // across them.
    std::shared_ptr<RecordingWebPages> opener = std::make_shared<RecordingWebPages>();

    // The callbacks capture this object, so it has to outlive the commands it returns. The links
    // come in by value and are moved on, which leaves the caller's copy free to be changed for a
    // later call.
    std::unique_ptr<TarnovaHelpCommands> commands(HelpLinks links = HelpLinks::shared())
    {
        return std::make_unique<TarnovaHelpCommands>(
            [this](HelpTopic topic) { calls.append("select:" + rawValue(topic)); },
            [this](const QString& window) { calls.append("open:" + window); }, opener, std::move(links));
    }
};

} // namespace

void tst_TarnovaCommands::shortcuts()
{
    // Both sides are wrapped in QKeySequence so that a constant compares by the keys it stands
    // for, whatever type it is declared with.
    QCOMPARE(QKeySequence(MenuShortcuts::settings), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QCOMPARE(QKeySequence(MenuShortcuts::quit), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(QKeySequence(MenuShortcuts::help), QKeySequence(Qt::CTRL | Qt::Key_Question));
    QCOMPARE(QKeySequence(MenuShortcuts::grid), QKeySequence(Qt::CTRL | Qt::Key_1));
    QCOMPARE(QKeySequence(MenuShortcuts::list), QKeySequence(Qt::CTRL | Qt::Key_2));
#if defined(Q_OS_MACOS)
    // On macOS Qt calls the Command key CTRL and the Control key META, so this is
    // Control+Command+S there.
    QCOMPARE(QKeySequence(MenuShortcuts::sidebar()), QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S));
#else
    QCOMPARE(QKeySequence(MenuShortcuts::sidebar()), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_S));
#endif
}

void tst_TarnovaCommands::helpMenuTopics()
{
    // Named and ordered as the help window lists them; Tarnova Help stands for Getting Started.
    using T = HelpTopic;
    // The list is in parentheses because the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at the commas.
    QCOMPARE(helpTopicMenuItems(), (QList<HelpMenuItem>{{"Homebrew Setup", T::homebrew},
                                                        {"Install & Update", T::installAndUpdate},
                                                        {"Adopting Apps", T::adoption},
                                                        {"Brewfiles", T::brewfiles},
                                                        {"Maintenance", T::maintenance},
                                                        {"Permissions", T::permissions},
                                                        {"Troubleshooting", T::troubleshooting}}));
    HelpCalls help;
    const QVariantList items = help.commands()->topicItems();
    QCOMPARE(items.size(), 7);
    QCOMPARE(items.at(2).toMap().value("title").toString(), QStringLiteral("Adopting Apps"));
    // The topic travels as its index in allHelpTopics(), the number showTopic() takes, and not as
    // the item's position in this menu.
    QCOMPARE(items.at(2).toMap().value("topic").toInt(), int(allHelpTopics().indexOf(HelpTopic::adoption)));
    // The menu item's text escapes the "&" that the title shows.
    QCOMPARE(items.at(1).toMap().value("title").toString(), QStringLiteral("Install & Update"));
    QCOMPARE(items.at(1).toMap().value("text").toString(), QStringLiteral("Install && Update"));
}

void tst_TarnovaCommands::menuItemTextShowsTheTitleAsWritten_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("no ampersand") << "Brewfiles" << "Brewfiles";
    QTest::newRow("between words") << "Install & Update" << "Install && Update";
    QTest::newRow("before a letter") << "R&D" << "R&&D";
    // Doubling applies to each "&" by itself, with no check for pairs already there: two become
    // four. Leaving a pair alone would show "Tom & Jerry" and lose one character of the title.
    QTest::newRow("already doubled") << "Tom && Jerry" << "Tom &&&& Jerry";
    QTest::newRow("at the end") << "Q&" << "Q&&";
}

void tst_TarnovaCommands::menuItemTextShowsTheTitleAsWritten()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QCOMPARE(menuItemText(title), text);
    // A menu item takes the character after a single "&" as its access key; none is left.
    QVERIFY(QKeySequence::mnemonic(text).isEmpty());
    // Read out, it is the title again.
    QCOMPARE(menuTextAsRead(text), title);
}

void tst_TarnovaCommands::menuTitlesReadWithoutTheirAccessKeyMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");
    QTest::newRow("first letter") << "&File" << "File";
    QTest::newRow("inside") << "E&xit" << "Exit";
    // Shows both rules in one text: the pair becomes a single "&", and the lone mark before "U" is
    // dropped.
    QTest::newRow("doubled") << "Install && &Update" << "Install & Update";
    // A mark with no character after it marks nothing, so it is kept as text.
    QTest::newRow("a mark at the end") << "Q&" << "Q&";
    QTest::newRow("none") << "Help" << "Help";
}

void tst_TarnovaCommands::menuTitlesReadWithoutTheirAccessKeyMark()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    QCOMPARE(menuTextAsRead(text), read);
}

void tst_TarnovaCommands::helpItemsWriteTheTopicBeforeOpeningTheWindow_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QStringList>("calls");

    // The -1 is not a topic index; the test turns it into a call of showHelp(), which takes no
    // topic.
    QTest::newRow("Tarnova Help") << -1 << QStringList{"select:gettingStarted", "open:help"};
    QTest::newRow("a topic") << int(allHelpTopics().indexOf(HelpTopic::permissions))
                             << QStringList{"select:permissions", "open:help"};
    // One past the last valid index. Out of range means that nothing happens at all: no topic is
    // selected and the help window is not opened.
    QTest::newRow("no such topic") << int(allHelpTopics().size()) << QStringList{};
    // Uses -2 for a negative index because -1 already stands for showHelp() in this table.
    QTest::newRow("below the first") << -2 << QStringList{};
}

void tst_TarnovaCommands::helpItemsWriteTheTopicBeforeOpeningTheWindow()
{
    QFETCH(int, topic);
    QFETCH(QStringList, calls);

    HelpCalls help;
    const std::unique_ptr<TarnovaHelpCommands> commands = help.commands();
    if (topic == -1)
        commands->showHelp();
    else
        commands->showTopic(topic);
    // The selection has to come before the opening, so that the window shows the asked-for topic
    // from the start and not the one left from before.
    QCOMPARE(help.calls, calls);
}

void tst_TarnovaCommands::linksOpenOnlyWebAddresses()
{
    HelpCalls help;
    HelpLinks links = HelpLinks::shared();
    // Makes new commands for each call, since a commands object keeps the links it was given. The
    // change to the website address below therefore reaches only the commands made after it.
    help.commands(links)->reportIssue();
    help.commands(links)->openWebsite();
    QCOMPARE(help.opener->opened, (QList<QUrl>{links.issueReportURL, links.productWebsiteURL}));

    // An address with the file scheme must not reach the opener, so the count stays at the two web
    // addresses opened above.
    links.productWebsiteURL = QUrl(QStringLiteral("file:///etc/passwd"));
    help.commands(links)->openWebsite();
    QCOMPARE(help.opener->opened.size(), 2);
}

void tst_TarnovaCommands::applicationCommands()
{
    QStringList calls;
    UpdaterService updater(std::make_unique<StandInUpdater>());
    // The callbacks are given by position: about, settings, quit, updates. Swapping two of them
    // would still compile, and the recorded names are what would show it.
    TarnovaApplicationCommands commands(updater, {[&] { calls.append("about"); }, [&] { calls.append("settings"); },
                                                  [&] { calls.append("quit"); }, [&] { calls.append("updates"); }});
    commands.showAbout();
    commands.openSettings();
    commands.quit();
    QCOMPARE(calls, (QStringList{"about", "settings", "quit"}));
    QCOMPARE(commands.updater(), &updater);

    // The menu's check shows the Updates pane, where its outcome reads,
    // and checks there.
    auto& standIn = static_cast<StandInUpdater&>(updater.controller());
    // A check is reported as possible before one is asked for. The command then has to do two
    // things: show the pane and start exactly one check by the user.
    standIn.reportCanCheck(true);
    commands.checkForUpdates();
    QCOMPARE(calls.last(), QStringLiteral("updates"));
    QCOMPARE(standIn.userChecks, 1);
}

void tst_TarnovaCommands::helpSearch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blanks") << "  \n " << QStringList{};
    // The query matches inside words and not only at their start, which is how "brew" finds
    // "Homebrew Setup". The titles keep the order of the menu.
    QTest::newRow("brew") << "brew" << QStringList{"Homebrew Setup", "Brewfiles"};
    QTest::newRow("letter case") << "BREW" << QStringList{"Homebrew Setup", "Brewfiles"};
    QTest::newRow("install")
        << "install" << QStringList{"Homebrew Setup", "Install & Update", "Adopting Apps", "Troubleshooting"};
    // The words of a query are looked for separately, and one item has to contain them all; "brew
    // repair" below finds nothing for that reason.
    QTest::newRow("two words") << "app management" << QStringList{"Permissions"};
    QTest::newRow("no item has both") << "brew repair" << QStringList{};
    // Finds nothing on purpose: the message quotes the query, so this row puts an "&" through the
    // escaping of emptyItemText().
    QTest::newRow("an ampersand") << "brew & repair" << QStringList{};
}

void tst_TarnovaCommands::helpSearch()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);

    TarnovaHelpSearchRegistration search([](HelpTopic) {});
    QSignalSpy results(&search, &TarnovaHelpSearchRegistration::resultsChanged);
    search.setQuery(query);
    QStringList shown;
    for (const QVariant& result : search.results())
        shown.append(result.toMap().value("title").toString());
    QCOMPARE(shown, titles);
    // A query without matches leaves an empty list empty, so no change is announced; one with
    // matches announces it once, not once for each result.
    QCOMPARE(results.size(), titles.isEmpty() ? 0 : 1);
    // A query that finds nothing says so; an empty one says nothing.
    QCOMPARE(search.emptyText().isEmpty(), !titles.isEmpty() || query.trimmed().isEmpty());
    // In the menu, the titles and the query as written, "&" and all.
    for (const QVariant& result : search.results())
        QCOMPARE(result.toMap().value("text").toString(), menuItemText(result.toMap().value("title").toString()));
    QCOMPARE(search.emptyItemText(), menuItemText(search.emptyText()));

    search.clear();
    QCOMPARE(search.query(), QString());
    QVERIFY(search.results().isEmpty());
}

void tst_TarnovaCommands::choosingAResultShowsItsTopic()
{
    QList<HelpTopic> shown;
    TarnovaHelpSearchRegistration search([&shown](HelpTopic topic) { shown.append(topic); });
    search.setQuery(QStringLiteral("permission"));
    // The query has one match, so 0 is the only valid choice. The calls with 1 and -1 have to be
    // ignored, or the list below would hold more than one topic.
    search.choose(1);
    search.choose(-1);
    search.choose(0);
    // The choice is acted on once the event loop runs.
    QVERIFY(shown.isEmpty());
    // Runs the event loop until the postponed choice arrives. The handler is not called from
    // inside choose(), so a caller can finish its own work first.
    QTRY_COMPARE(shown, QList<HelpTopic>{HelpTopic::permissions});
}

namespace {

// A main window's published values, as the focused window holds them.
struct PublishedWindow {
    ViewMode mode = ViewMode::grid;
    SidebarVisibility sidebar = SidebarVisibility::all;

    // The bindings read and write this object through a captured pointer, so it must neither move
    // nor be destroyed while its values are in use.
    FocusedValues::Entries entries()
    {
        return {FocusedBinding<ViewMode>{[this] { return mode; }, [this](ViewMode m) { mode = m; }},
                FocusedBinding<SidebarVisibility>{[this] { return sidebar; },
                                                  [this](SidebarVisibility v) { sidebar = v; }}};
    }
};

} // namespace

void tst_TarnovaCommands::sidebarItem_data()
{
    QTest::addColumn<int>("visibility");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("afterward");
    QTest::newRow("shown") << int(SidebarVisibility::all) << "Hide Sidebar" << int(SidebarVisibility::detailOnly);
    QTest::newRow("hidden") << int(SidebarVisibility::detailOnly) << "Show Sidebar" << int(SidebarVisibility::all);
    // Any state other than detailOnly counts as shown. Hiding leads to detailOnly and showing to
    // all, so toggling twice from automatic does not lead back to automatic.
    QTest::newRow("automatic") << int(SidebarVisibility::automatic) << "Hide Sidebar"
                               << int(SidebarVisibility::detailOnly);
    QTest::newRow("double column") << int(SidebarVisibility::doubleColumn) << "Hide Sidebar"
                                   << int(SidebarVisibility::detailOnly);
}

void tst_TarnovaCommands::sidebarItem()
{
    QFETCH(int, visibility);
    QFETCH(QString, title);
    QFETCH(int, afterward);
    FocusedValues values;
    TarnovaViewCommands commands(values);
    PublishedWindow window{ViewMode::grid, SidebarVisibility(visibility)};
    // Publishes under the test object as owner; a later withdraw() has to name the same owner. The
    // item is enabled because the values are there.
    values.publish(this, window.entries());
    QVERIFY(commands.sidebarEnabled());
    QCOMPARE(commands.sidebarTitle(), title);
    QSignalSpy changed(&commands, &TarnovaViewCommands::changed);
    commands.toggleSidebar();
    // Read from the window's own field, which shows that the toggle went through the published
    // setter and not into a copy.
    QCOMPARE(int(window.sidebar), afterward);
    QVERIFY(!changed.isEmpty());
}

void tst_TarnovaCommands::viewModeItems()
{
    FocusedValues values;
    TarnovaViewCommands commands(values);
    PublishedWindow window{ViewMode::list, SidebarVisibility::all};
    values.publish(this, window.entries());
    QVERIFY(commands.viewModeEnabled());
    QVERIFY(commands.listChecked());
    QVERIFY(!commands.gridChecked());

    // Switching the checked item off leaves the mode alone; Grid then switches.
    commands.setList(false);
    QCOMPARE(window.mode, ViewMode::list);
    commands.setGrid(true);
    QCOMPARE(window.mode, ViewMode::grid);
    QVERIFY(commands.gridChecked());
}

void tst_TarnovaCommands::viewItemsWithoutAFocusedMainWindow()
{
    FocusedValues values;
    TarnovaViewCommands commands(values);
    PublishedWindow window;
    values.publish(this, window.entries());
    // Made after publish(), so that only a signal from the withdrawal can satisfy the check below.
    QSignalSpy changed(&commands, &TarnovaViewCommands::changed);
    values.withdraw(this);
    QVERIFY(!changed.isEmpty());

    QCOMPARE(commands.sidebarTitle(), QStringLiteral("Show Sidebar"));
    QVERIFY(!commands.sidebarEnabled());
    QVERIFY(!commands.viewModeEnabled());
    QVERIFY(!commands.gridChecked());
    QVERIFY(!commands.listChecked());
    // With no published values the commands have nothing to write to. The window object still
    // exists here, and its unchanged fields show that the old bindings are no longer used.
    commands.toggleSidebar();
    commands.setList(true);
    QCOMPARE(window.sidebar, SidebarVisibility::all);
    QCOMPARE(window.mode, ViewMode::grid);
}

// Provides main() with an application object, whose event loop the postponed help choice needs.
QTEST_MAIN(tst_TarnovaCommands)
#include "tst_TarnovaCommands.moc"

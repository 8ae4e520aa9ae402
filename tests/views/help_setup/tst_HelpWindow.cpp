/*
 * Checks the help window at two levels. The first tests drive HelpWindowModel directly: selecting
 * a topic changes the page, and performing a page action navigates, opens a window, opens an
 * address or switches topic. The fixture logs navigation and window calls in one list and opened
 * addresses in another, so both the effects and their order can be compared. The later tests load
 * the real QML view over such a fixture and send it clicks and keys, reading results from the
 * model and from items found by name. Layout and focus may settle a little later, so those checks
 * retry.
 */
#include "HelpWindowFixture.h"
#include "ViewTestSupport.h"

#include "views/design/KeyboardFocusRing.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// These macros make the linker keep statically linked QML plugins that no C++ code refers to.
// Without them the import in ShownHelpWindow could not be resolved at run time.
Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupFixturesPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_FixturesPlugin)

using namespace tarnova;
using namespace tarnova::test;

class tst_HelpWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sidebarListsEveryTopic();
    void selection();
    void actions_data();
    void actions();
    void unknownActionsAreIgnored();
    void onlyWebAddressesAreOpened_data();
    void onlyWebAddressesAreOpened();
    void homebrewPageFollowsTheBrewVersion();
    void viewFollowsTheSelection();
    void pageStaysNarrowAtTheTopLeadingCorner();
    void aShorterPageIsNeverScrolledPastItsEnd();
};

namespace {

// Builds the log entry expected for a navigation, taking the id from SidebarSelection itself so
// that the rows below don't repeat its spelling.
QString page(const SidebarSelection& selection)
{
    return QStringLiteral("navigate:") + selection.id();
}

// The index must exist, since at() does not check it in a release build. A section without
// paragraphs would give an empty list.
QStringList sectionParagraphs(const HelpWindowModel& model, int index)
{
    return model.sections().at(index).toMap().value(QStringLiteral("paragraphs")).toStringList();
}

} // namespace

void tst_HelpWindow::sidebarListsEveryTopic()
{
    HelpWindowFixture fixture;
    QStringList titles;
    QStringList symbols;
    for (const QVariant& topic : fixture.model()->topics()) {
        titles.append(topic.toMap().value(QStringLiteral("title")).toString());
        symbols.append(topic.toMap().value(QStringLiteral("symbol")).toString());
    }
    QCOMPARE(titles, (QStringList{"Getting Started", "Homebrew Setup", "Install & Update", "Adopting Apps",
                                  "Brewfiles", "Maintenance", "Permissions", "Troubleshooting"}));
    QCOMPARE(symbols, (QStringList{"sparkles", "shippingbox", "arrow.down.circle", "arrow.triangle.2.circlepath",
                                   "books.vertical", "stethoscope", "hand.raised", "wrench.and.screwdriver"}));
}

void tst_HelpWindow::selection()
{
    HelpWindowFixture fixture;
    HelpWindowModel& model = *fixture.model();
    // Two separate signals are counted because the page can change while the selection stays, as
    // homebrewPageFollowsTheBrewVersion shows.
    QSignalSpy selections(&model, &HelpWindowModel::selectionChanged);
    QSignalSpy pages(&model, &HelpWindowModel::pageChanged);
    QCOMPARE(model.selection(), HelpTopic::gettingStarted);
    QCOMPARE(model.pageTitle(), QStringLiteral("Welcome to Tarnova"));

    // The row already selected, and rows that do not exist, change nothing.
    for (int index : {0, -1, int(allHelpTopics().size())})
        model.setSelectedIndex(index);
    // The first row is selected, so a step up has nowhere to go; it neither wraps round to the
    // last topic nor emits a signal.
    model.moveSelection(-1);
    QCOMPARE(selections.size(), 0);
    QCOMPARE(pages.size(), 0);

    model.setSelectedIndex(int(allHelpTopics().indexOf(HelpTopic::permissions)));
    QCOMPARE(model.selection(), HelpTopic::permissions);
    QCOMPARE(model.pageTitle(), QStringLiteral("App Management Permission"));
    QCOMPARE(selections.size(), 1);
    QCOMPARE(pages.size(), 1);

    // The keys walk the list and stop at its end.
    model.moveSelection(1);
    // Permissions is the seventh of eight topics: the first step reaches Troubleshooting and this
    // one finds no further row. The selection count therefore goes from 1 to 2, not 3.
    model.moveSelection(1);
    QCOMPARE(model.selection(), HelpTopic::troubleshooting);
    QCOMPARE(selections.size(), 2);
}

void tst_HelpWindow::actions_data()
{
    QTest::addColumn<HelpPageAction>("action");
    // An invalid QVariant leaves the setting unwritten, which differs from a stored false; the
    // adopt rows try unset, false and true.
    QTest::addColumn<QVariant>("showAdoptApps");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<HelpTopic>("selection");
    using A = HelpPageAction;
    // Navigation comes before this entry in the rows that expect it: the page is chosen first,
    // then the main window is asked to open.
    const QString main = QStringLiteral("open:main");
    const QString settings = QStringLiteral("openSettings");
    const QString adoptOffered = QStringLiteral("default:showAdoptApps=true");
    const HelpTopic start = HelpTopic::gettingStarted;

    QTest::newRow("browse apps") << A::browseApps << QVariant()
                                 << QStringList{page(SidebarSelection::discover(DiscoverItem::browse)), main}
                                 << QStringList{} << start;
    QTest::newRow("check homebrew setup changes only the topic")
        << A::checkHomebrewSetup << QVariant() << QStringList{} << QStringList{} << HelpTopic::homebrew;
    QTest::newRow("homebrew web site") << A::openHomebrewWebsite << QVariant() << QStringList{}
                                       << QStringList{"https://brew.sh"} << start;
    // The tab is written before the window is asked to open.
    QTest::newRow("homebrew settings") << A::openHomebrewSettings << QVariant()
                                       << QStringList{"settingsTab:homebrew", settings} << QStringList{} << start;
    QTest::newRow("permission status") << A::viewPermissionStatus << QVariant()
                                       << QStringList{"settingsTab:general", settings} << QStringList{} << start;
    QTest::newRow("available updates") << A::showAvailableUpdates << QVariant()
                                       << QStringList{page(SidebarSelection::library(LibraryItem::updates)), main}
                                       << QStringList{} << start;
    // The Adopt Apps page is offered first, then shown.
    const QStringList adopt{page(SidebarSelection::library(LibraryItem::adopt)), main};
    QTest::newRow("adoptable apps, page hidden") << A::showAdoptableApps << QVariant(false)
                                                 << QStringList{adoptOffered} + adopt << QStringList{} << start;
    QTest::newRow("adoptable apps, never set") << A::showAdoptableApps << QVariant()
                                               << QStringList{adoptOffered} + adopt << QStringList{} << start;
    // The setting is already true, so no write is logged and only navigation and opening remain.
    QTest::newRow("adoptable apps, page offered already")
        << A::showAdoptableApps << QVariant(true) << adopt << QStringList{} << start;
    QTest::newRow("shelf setup") << A::showShelfSetup << QVariant()
                                 << QStringList{page(SidebarSelection::shelfSetup()), main} << QStringList{} << start;
    QTest::newRow("maintenance") << A::showMaintenance << QVariant()
                                 << QStringList{page(SidebarSelection::maintenance()), main} << QStringList{} << start;
    QTest::newRow("system settings")
        << A::openSystemSettings << QVariant() << QStringList{}
        << QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_AppBundles"} << start;
    QTest::newRow("report an issue") << A::reportIssue << QVariant() << QStringList{}
                                     << QStringList{"https://github.com/tarnova/tarnova/issues/new/choose"}
                                     << start;
}

void tst_HelpWindow::actions()
{
    QFETCH(HelpPageAction, action);
    QFETCH(QVariant, showAdoptApps);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, opened);
    QFETCH(HelpTopic, selection);
    HelpWindowFixture fixture;
    UserDefaults& defaults = fixture.homebrew().defaults;
    // Written before the connection below is made, so this preparation does not show up among the
    // logged calls.
    if (showAdoptApps.isValid())
        defaults.setValue(HelpWindowModel::showAdoptAppsKey, showAdoptApps);
    // Writes to the settings go into the same list as the window calls. That makes their relative
    // order testable: the Adopt Apps page must be offered before it is navigated to.
    connect(&defaults, &UserDefaults::valueChanged, this, [&](const QString& key) {
        fixture.calls.append(QStringLiteral("default:%1=%2").arg(key, defaults.value(key).toString()));
    });

    // Clicked as QML clicks it: by number.
    fixture.model()->perform(static_cast<int>(action));
    QCOMPARE(fixture.calls, calls);
    QStringList openedTexts;
    // Addresses are compared as text, so a mismatch prints readable strings.
    for (const QUrl& url : fixture.opener().opened)
        openedTexts.append(url.toString());
    QCOMPARE(openedTexts, opened);
    QCOMPARE(fixture.model()->selection(), selection);
    // The log shows just the writes that happened. This checks the stored value as well, which
    // must be true in all three adopt rows, including the one where nothing was written.
    if (action == HelpPageAction::showAdoptableApps)
        QCOMPARE(defaults.boolValue(HelpWindowModel::showAdoptAppsKey), true);
}

void tst_HelpWindow::unknownActionsAreIgnored()
{
    HelpWindowFixture fixture;
    // One number below the range, the one right after reportIssue, and one far beyond. The number
    // comes from QML as a plain int, so perform has to check it before using it as a
    // HelpPageAction.
    for (int action : {-1, int(HelpPageAction::reportIssue) + 1, 1000})
        fixture.model()->perform(action);
    QVERIFY(fixture.calls.isEmpty());
    QVERIFY(fixture.opener().opened.isEmpty());

    // Without an App Management page on this system, the button is not shown and does nothing if asked.
    HelpWindowFixture linux(false);
    linux.model()->perform(HelpPageAction::openSystemSettings);
    QVERIFY(linux.opener().opened.isEmpty());
}

void tst_HelpWindow::onlyWebAddressesAreOpened_data()
{
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << QUrl(QStringLiteral("https://brew.sh/")) << true;
    QTest::newRow("http") << QUrl(QStringLiteral("http://brew.sh/")) << true;
    QTest::newRow("a local file") << QUrl(QStringLiteral("file:///etc/passwd")) << false;
    QTest::newRow("a script") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
    QTest::newRow("another scheme") << QUrl(QStringLiteral("smb://server/share")) << false;
    // The scheme alone does not decide: this address is https but has no host, so it is refused
    // like the local file.
    QTest::newRow("no host") << QUrl(QStringLiteral("https:///path")) << false;
    QTest::newRow("nothing") << QUrl() << false;
}

void tst_HelpWindow::onlyWebAddressesAreOpened()
{
    QFETCH(QUrl, address);
    QFETCH(bool, opens);
    QuietHomebrew homebrew;
    auto opener = std::make_shared<RecordingWebPageOpener>();
    HelpLinks links;
    // Both links get the same address, so each row tries the check through two different actions.
    links.homebrewWebsiteURL = address;
    links.issueReportURL = address;
    HelpWindowModel model(*homebrew.service, homebrew.defaults, {}, opener, links, true);
    model.perform(HelpPageAction::openHomebrewWebsite);
    model.perform(HelpPageAction::reportIssue);
    // An accepted address is opened once for each action, hence twice; a refused one leaves the
    // list empty.
    QCOMPARE(opener->opened, opens ? (QList<QUrl>{address, address}) : QList<QUrl>());
}

void tst_HelpWindow::homebrewPageFollowsTheBrewVersion()
{
    HelpWindowFixture fixture;
    HelpWindowModel& model = *fixture.model();
    QSignalSpy pages(&model, &HelpWindowModel::pageChanged);

    // A change of version leaves the other pages alone.
    fixture.setBrewVersion(QStringLiteral("4.5.0"));
    // Getting Started is showing, and its text does not depend on the brew version, so there is
    // nothing to rebuild.
    QCOMPARE(pages.size(), 0);

    model.setSelection(HelpTopic::homebrew);
    QCOMPARE(sectionParagraphs(model, 0), QStringList{"Homebrew is available: 4.5.0"});
    fixture.setBrewVersion(QString());
    QCOMPARE(sectionParagraphs(model, 0).first(), QStringLiteral("Homebrew was not found on this computer."));
    // Without brew the section has a second paragraph; with brew it is the single line naming the
    // version.
    QCOMPARE(sectionParagraphs(model, 0).size(), 2);
    // A refresh that finds brew switches the open page without anything from the user.
    fixture.setBrewVersion(QStringLiteral("4.6.1"));
    QCOMPARE(sectionParagraphs(model, 0), QStringList{"Homebrew is available: 4.6.1"});
    QCOMPARE(model.sections().at(0).toMap().value(QStringLiteral("icon")).toString(),
             QStringLiteral("checkmark.circle.fill"));
    // One change for selecting the page, one for losing brew and one for finding 4.6.1. The first
    // version change, made while another page was open, adds none.
    QCOMPARE(pages.size(), 3);
}

namespace {

// A help window over a fixture, shown offscreen.
struct ShownHelpWindow {
    // The order matters: the collector watches the engine before any QML loads, so warnings from
    // loading count too, and helpFixture must be in the context before the source that names it is
    // evaluated. If loading fails, window is null and errors says why, so each test checks window
    // first.
    explicit ShownHelpWindow(int width = 880, int height = 620)
    {
        configureEngine(engine);
        collector.watch(engine);
        engine.rootContext()->setContextProperty(QStringLiteral("helpFixture"), &fixture);
        const QByteArray source = "import Tarnova.Views.HelpSetup\n"
                                  "TarnovaHelpView { width: " + QByteArray::number(width)
                                  + "; height: " + QByteArray::number(height) + "; model: helpFixture.model }";
        window = showSource(engine, source, &errors);
    }

    // Dereferences window, so it may be called only after the test has verified that the window
    // exists.
    QQuickItem* item(const QString& name) const { return findItem(*window, name); }

    // Members are destroyed in reverse order. The window therefore goes first, while the engine
    // that runs its QML and the fixture whose model its bindings read still exist. Moving window
    // further up would break that.
    ScopedAppearance appearance;
    WarningCollector collector;
    HelpWindowFixture fixture;
    QQmlEngine engine;
    QStringList errors;
    std::unique_ptr<QQuickWindow> window;
};

// A missing item gives an empty string, so a comparison fails with a message instead of crashing
// on a null pointer.
QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

} // namespace

void tst_HelpWindow::viewFollowsTheSelection()
{
    ShownHelpWindow shown;
    QVERIFY2(shown.window, qPrintable(shown.errors.join(u'\n')));
    QCOMPARE(textOf(shown.item(QStringLiteral("pageTitle"))), QStringLiteral("Welcome to Tarnova"));

    // A click on a sidebar row shows its page.
    QQuickItem* row = shown.item(QStringLiteral("topicRow7"));
    QVERIFY(row);
    click(*row, QPointF(row->width() / 2, row->height() / 2));
    QCOMPARE(shown.fixture.model()->selection(), HelpTopic::troubleshooting);
    QCOMPARE(textOf(shown.item(QStringLiteral("pageTitle"))), QStringLiteral("Troubleshooting"));

    // The keys move through the list.
    QTest::keyClick(shown.window.get(), Qt::Key_Up);
    QCOMPARE(shown.fixture.model()->selection(), HelpTopic::permissions);

    // "Check Homebrew Setup" on the first page changes only the topic.
    click(*shown.item(QStringLiteral("topicRow0")), QPointF(20, 10));
    QQuickItem* buttons = shown.item(QStringLiteral("pageButtons"));
    QVERIFY(buttons);
    // Index 1 is the second button of the first page; value() gives null if there are too few
    // children. The title is checked before the click, so a reordering of the buttons shows up as
    // such.
    QQuickItem* check = buttons->childItems().value(1);
    QVERIFY(check);
    QCOMPARE(check->property("title").toString(), QStringLiteral("Check Homebrew Setup"));
    click(*check, QPointF(check->width() / 2, check->height() / 2));
    QCOMPARE(shown.fixture.model()->selection(), HelpTopic::homebrew);
    // This action stays inside the help window: no navigation and no other window.
    QVERIFY(shown.fixture.calls.isEmpty());
    QCOMPARE(textOf(shown.item(QStringLiteral("pageTitle"))), QStringLiteral("Homebrew Setup"));

    // Tab leads back to the topic list, where the arrows work again.
    QQuickItem* list = shown.item(QStringLiteral("topicList"));
    QVERIFY(list);
    list->forceActiveFocus();
    // Focused, the list gives the focus to the topic shown.
    QTRY_COMPARE(accessibleName(*shown.window->activeFocusItem()), QStringLiteral("Homebrew Setup"));
    QTest::keyClick(shown.window.get(), Qt::Key_Tab);
    QVERIFY(!list->hasActiveFocus());
    // Tab goes round the window's stops and should come back to the list. The limit of 12 ends the
    // loop if it never does, so the test fails with a message instead of hanging.
    for (int stop = 0; stop < 12 && !list->hasActiveFocus(); ++stop)
        QTest::keyClick(shown.window.get(), Qt::Key_Tab);
    QVERIFY2(list->hasActiveFocus(), "Tab never reached the topic list");
    // The topic shown holds the focus, ringed, and so is what a screen reader is on.
    KeyboardFocusRing ring;
    ring.setParentItem(shown.window->contentItem());
    // Gives the focused item's accessible name only while the ring is visible and drawn round that
    // same item, and an empty string otherwise. One comparison thus covers focus, ring and name.
    const auto ringedTopic = [&shown, &ring] {
        QQuickItem* focused = shown.window->activeFocusItem();
        return focused && ring.target() == focused && ring.isVisible() ? accessibleName(*focused) : QString();
    };
    // The ring was created after the list had received the focus, so the focus leaves and comes
    // back by keyboard while the ring exists.
    QTest::keyClick(shown.window.get(), Qt::Key_Backtab);
    QTest::keyClick(shown.window.get(), Qt::Key_Tab);
    QTRY_COMPARE(ringedTopic(), QStringLiteral("Homebrew Setup"));
    QTest::keyClick(shown.window.get(), Qt::Key_Down);
    QCOMPARE(shown.fixture.model()->selection(), HelpTopic::installAndUpdate);
    // The row's name is compared with the page title, which works because the two agree for this
    // topic. They differ for Permissions, whose page is titled "App Management Permission".
    QTRY_COMPARE(ringedTopic(), textOf(shown.item(QStringLiteral("pageTitle"))));
    // Still one stop for the whole list.
    QTest::keyClick(shown.window.get(), Qt::Key_Tab);
    // A single Tab leaves the list even after an arrow key has moved the focus to another row, so
    // the rows are not tab stops of their own.
    QVERIFY(!list->hasActiveFocus());

    // Checked last so that it covers QML warnings from loading and from all the interaction above.
    QVERIFY2(shown.collector.warnings().isEmpty(), qPrintable(shown.collector.warnings().join(u'\n')));
}

void tst_HelpWindow::pageStaysNarrowAtTheTopLeadingCorner()
{
    // Far wider than the page's limit of 680, so a page that stretched or centred itself in the
    // spare room would be noticed.
    ShownHelpWindow shown(1400);
    QVERIFY2(shown.window, qPrintable(shown.errors.join(u'\n')));
    shown.fixture.model()->setSelection(HelpTopic::installAndUpdate);
    QQuickItem* page = shown.item(QStringLiteral("helpPage"));
    QQuickItem* scroller = shown.item(QStringLiteral("detailScroller"));
    QVERIFY(page && scroller);
    QTRY_COMPARE(page->width(), 680.0);
    QCOMPARE(page->position(), QPointF(32, 32));
    // Only the page is narrow: the scroller still takes all the width to the right of its own left
    // edge.
    QCOMPARE(scroller->width(), 1400 - scroller->x());

    // The lone button sits 24 below the last section, on the sections' leading edge.
    QQuickItem* buttons = shown.item(QStringLiteral("pageButtons"));
    QVERIFY(buttons);
    QList<QQuickItem*> sections;
    // The page's children also include items that are not sections. Having a "paragraphs" property
    // is what tells the sections apart, and the count of three below guards against that filter
    // finding nothing.
    for (QQuickItem* child : page->childItems()) {
        if (child->property("paragraphs").isValid())
            sections.append(child);
    }
    QCOMPARE(sections.size(), 3);
    // Laid out at the next polish.
    QTRY_COMPARE(buttons->y(), sections.last()->y() + sections.last()->height() + 24);
    QCOMPARE(buttons->x(), sections.last()->x());
    // Every paragraph wraps inside its section.
    for (QQuickItem* section : sections)
        QVERIFY(section->width() <= 680);
}

void tst_HelpWindow::aShorterPageIsNeverScrolledPastItsEnd()
{
    // Small enough that the Troubleshooting page does not fit and has to scroll; the check of
    // contentHeight below confirms this.
    ShownHelpWindow shown(760, 520);
    QVERIFY2(shown.window, qPrintable(shown.errors.join(u'\n')));
    shown.fixture.model()->setSelection(HelpTopic::troubleshooting);
    QQuickItem* scroller = shown.item(QStringLiteral("detailScroller"));
    QVERIFY(scroller);
    QTRY_VERIFY(scroller->property("contentHeight").toReal() > scroller->height());
    // The furthest valid scroll position: content 900 high in a view 500 high, for example, could
    // scroll to 400.
    const qreal bottom = scroller->property("contentHeight").toReal() - scroller->height();
    scroller->setProperty("contentY", bottom);

    // The same scroll view shows the short page, from wherever it can.
    shown.fixture.model()->setSelection(HelpTopic::permissions);
    // It is the same object, not a new one starting at the top, so the old contentY would remain
    // if nothing corrected it.
    QCOMPARE(shown.item(QStringLiteral("detailScroller")), scroller);
    QTRY_VERIFY(scroller->property("contentHeight").toReal() < scroller->height());
    // The short page fits entirely, so its only valid position is 0. A leftover offset would show
    // blank space below the text.
    QTRY_COMPARE(scroller->property("contentY").toReal(), 0.0);
    QVERIFY2(shown.collector.warnings().isEmpty(), qPrintable(shown.collector.warnings().join(u'\n')));
}

// The view tests open a QQuickWindow, so unlike the other help tests this one needs a GUI
// application.
QTEST_MAIN(tst_HelpWindow)
#include "tst_HelpWindow.moc"

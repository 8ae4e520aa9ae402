#include "MaintenanceFixture.h"
#include "ViewTestSupport.h"

#include "views/design/KeyboardFocusRing.h"
#include "views/settings/FolderOpening.h"

#include "homebrew/CaskOperationStore.h"
#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The page is loaded from QML text that names its modules only at run time. These imports refer to
// the static plugins from C++, so that the linker keeps them.
Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsFixturesPlugin)

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Takes the place of the file manager: a folder the page opens is only noted, so a test can
// compare the exact paths.
class RecordingFolders final : public FolderOpening {
public:
    void openFolder(const QString& path) override { opened.append(path); }
    QStringList opened;
};

// The item named `name` among the visual descendants of `root`.
QQuickItem* below(QQuickItem* root, const QString& name)
{
    // Accepting null lets calls be nested, as in `below(item(area), control)`: when the outer item
    // is missing the result is null and the caller's check fails.
    if (!root)
        return nullptr;
    // Walks the visual children, which is where items made by a Repeater or Loader appear even
    // though their QObject parent is another. A child's name is tried before its subtree, the
    // first match wins, and `root` itself is not considered.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = below(child, name))
            return found;
    }
    return nullptr;
}

// Every visual descendant of `root`, depth first in child order.
QList<QQuickItem*> allBelow(QQuickItem* root)
{
    // Each item comes before its own descendants, so texts collected from this list follow the
    // child order of the items.
    QList<QQuickItem*> items;
    for (QQuickItem* child : root->childItems()) {
        items.append(child);
        items.append(allBelow(child));
    }
    return items;
}

QString textOf(QQuickItem* item)
{
    // A missing item and an item without a `text` property both read as an empty text.
    return item ? item->property("text").toString() : QString();
}

// How the user presses a control.
enum class Gesture { click, space, heldSpace };

void sendKey(QWindow& window, QEvent::Type type, bool repeat)
{
    // The event is built by hand because the auto-repeat flag has to be set, which
    // QTest::keyClick() does not offer. sendEvent() delivers it before returning, so an event on
    // the stack is enough.
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
    QCoreApplication::sendEvent(&window, &event);
}

// What the maintenance page ran through the scenario's stand-ins: commands
// of `brew` and its tools, emptied folders and catalogue fetches, each kind
// in order. The dry runs that measure the disk are left out.
struct CommandsRun {
    explicit CommandsRun(const MaintenanceFixture::Scenario& scenario)
        : brew(scenario.brewRuns), probe(scenario.probe->ranCommands), emptied(scenario.probe->emptiedFolders),
          fetches(scenario.catalogueFetches)
    {
        // Filtered in each copy and not in `since`, because `since` uses the size of the earlier
        // list as an index into the later one. With one dry run and one command before, and one
        // more of each after, the sizes are 1 and 2, and mid(1) gives just the new command.
        probe.removeIf([](const QString& command) { return command.endsWith(QLatin1String("--dry-run")); });
    }

    // What ran since `before`, named for the test.
    QStringList since(const CommandsRun& before) const
    {
        // The result is grouped by kind, not by time: brew first, then probe, emptied folders and
        // fetches. Expected lists have to be written in that order.
        QStringList run;
        for (const QString& command : brew.mid(before.brew.size()))
            run.append(QStringLiteral("brew ") + command);
        for (const QString& command : probe.mid(before.probe.size()))
            run.append(QStringLiteral("probe ") + command);
        for (const QString& folder : emptied.mid(before.emptied.size()))
            run.append(QStringLiteral("empty ") + folder);
        // Fetches are only counted, so each one above the earlier count adds the same line.
        for (int fetch = before.fetches; fetch < fetches; ++fetch)
            run.append(QStringLiteral("fetch the catalogue"));
        return run;
    }

    QStringList brew;
    QStringList probe;
    QStringList emptied;
    int fetches;
};

} // namespace

Q_DECLARE_METATYPE(Gesture)

// The maintenance page in a real offscreen window, used with the mouse.
class tst_MaintenanceViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void healthCardRunsAndOpensItsChecks();
    void diskRowsCleanAndOpen();
    void removingUnusedDependenciesKeepsTheFocusOnTheCard();
    void everyTabStopIsNamed();
    void cacheRowTellsWhatItsCleanUpLeaves();
    void theFirstScanVeilsTheCard();
    void homebrewUpdateNeedsBrewAndQuiet();
    void onePressRunsItsCommandOnce_data();
    void onePressRunsItsCommandOnce();

private:
    // The page alone, or with the focus ring and its keyboard rules as the main window has them.
    std::unique_ptr<QQuickWindow> show(const QString& scenario, bool withRing = false);
    QQuickItem* item(const QString& name) const { return findItem(*window_, name); }
    // The item is dereferenced at once, so callers must be sure that it exists.
    static void clickCentre(QQuickItem* item) { click(*item, QPointF(item->width() / 2, item->height() / 2)); }

    std::unique_ptr<ScopedAppearance> appearance_;
    std::unique_ptr<WarningCollector> warnings_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<MaintenanceFixture> fixture_;
    std::unique_ptr<QQuickWindow> window_;
    RecordingFolders folders_;
};

void tst_MaintenanceViews::init()
{
    // Sizes and sentences are compared as literal English, such as "2.04 GB", so the locale is
    // fixed before anything is built.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    appearance_ = std::make_unique<ScopedAppearance>();
    warnings_ = std::make_unique<WarningCollector>();
    engine_ = std::make_unique<QQmlEngine>();
    configureEngine(*engine_);
    // Watching starts before a page is loaded, so warnings given while the QML is being created
    // count as well.
    warnings_->watch(*engine_);
    fixture_ = std::make_unique<MaintenanceFixture>();
    // The QML text in `show` reaches its model through this name, so it must be set before a page
    // is created. The context keeps a plain pointer; the fixture stays owned by the test.
    engine_->rootContext()->setContextProperty(QStringLiteral("fixture"), fixture_.get());
    // The recorder is a member of the test object and outlives each test, so paths from the one
    // before are dropped.
    folders_.opened.clear();
    setSharedFolderOpener(&folders_);
}

void tst_MaintenanceViews::cleanup()
{
    // A test passes only if no warning was collected, even when all its own checks succeeded.
    QVERIFY2(warnings_->warnings().isEmpty(), qPrintable(warnings_->warnings().join(QLatin1Char('\n'))));
    // The window goes first, since its items use the engine and the fixture's models. The engine
    // follows, because its root context still points to the fixture, and only then the fixture.
    window_.reset();
    engine_.reset();
    fixture_.reset();
    setSharedFolderOpener(nullptr);
    warnings_.reset();
    appearance_.reset();
}

std::unique_ptr<QQuickWindow> tst_MaintenanceViews::show(const QString& scenario, bool withRing)
{
    // The scenario name is put into the QML string as it is, so it has to be a plain word without
    // quotes or backslashes.
    const QByteArray page = "MaintenanceView {\n  width: 960; height: 1400\n  model: fixture.model(\""
        + scenario.toUtf8() + "\")\n}\n";
    // The ring is a sibling after the page, which places it above the page in the stacking order.
    const QByteArray source = "import QtQuick\nimport Tarnova.Views.Design\nimport Tarnova.Views.Settings\n"
        + (withRing ? "Item {\n  width: 960; height: 1400\n" + page + "  FocusRing {}\n}\n" : page);
    QStringList errors;
    auto window = showSource(*engine_, source, &errors);
    // Load errors go to the test's log, where they explain a failed check of the returned window.
    if (!errors.isEmpty())
        qWarning().noquote() << errors.join(QLatin1Char('\n'));
    return window;
}

void tst_MaintenanceViews::healthCardRunsAndOpensItsChecks()
{
    {
        // Checks already there when the page is built: each one-line detail takes one line.
        auto shown = show(QStringLiteral("checked"));
        QVERIFY(shown);
        // Equal heights show that neither detail was laid out over more lines than the other.
        QCOMPARE(findItem(*shown, QStringLiteral("check-clt"))->height(),
                 findItem(*shown, QStringLiteral("check-brew"))->height());
    }
    window_ = show(QStringLiteral("measured"));
    QVERIFY(window_);
    QQuickItem* review = item(QStringLiteral("reviewPill"));
    QQuickItem* list = item(QStringLiteral("checkList"));
    QVERIFY(review && list);
    // No run in this process yet: only the header.
    QVERIFY(!review->isVisible() && !list->isVisible());
    QCOMPARE(textOf(item(QStringLiteral("healthSummary"))), localized(QStringLiteral("maintenance.health.summary.notRun")));

    QVERIFY(!accessibleName(*item(QStringLiteral("runButton"))).isEmpty());
    clickCentre(item(QStringLiteral("runButton")));
    // The checks run asynchronously, so the list is waited for; what follows relies on it being
    // there.
    QTRY_VERIFY(list->isVisible());
    QVERIFY(review->isVisible());
    QCOMPARE(review->property("title").toString(), localized(QStringLiteral("maintenance.health.hide")));
    QCOMPARE(textOf(item(QStringLiteral("healthSummary"))),
             LocalizedStringResource::maintenanceHealthSummaryAdvisories(2).toString());

    // The long doctor detail shows four lines until it is opened; the others stay as they are.
    QQuickItem* kegs = item(QStringLiteral("check-doctor-0"));
    QQuickItem* casks = item(QStringLiteral("check-doctor-1"));
    QVERIFY(kegs && casks);
    // Both heights are taken while everything is closed. Only growth is asked of the opened row,
    // as the exact height depends on the font, while its neighbour must keep its height exactly.
    const qreal closed = kegs->height();
    const qreal other = casks->height();
    QQuickItem* kegsToggle = below(kegs, QStringLiteral("detailToggle"));
    QVERIFY(kegsToggle && kegsToggle->isVisible());
    QCOMPARE(textOf(kegsToggle), localized(QStringLiteral("maintenance.health.showMore")));
    // The pressable item inside the toggle must be read out with the same words that are on
    // screen.
    QCOMPARE(accessibleName(*below(kegsToggle, QStringLiteral("detailToggleButton"))), textOf(kegsToggle));
    clickCentre(kegsToggle);
    QTRY_VERIFY(kegs->height() > closed);
    QCOMPARE(textOf(kegsToggle), localized(QStringLiteral("maintenance.health.showLess")));
    QCOMPARE(casks->height(), other);

    // The same pill opens and closes the list, and its title tells what the next press will do.
    clickCentre(review);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(review->property("title").toString(), localized(QStringLiteral("maintenance.health.review")));
}

void tst_MaintenanceViews::diskRowsCleanAndOpen()
{
    window_ = show(QStringLiteral("measured"));
    QVERIFY(window_);
    MaintenanceFixture::Scenario& scenario = fixture_->scenario(QStringLiteral("measured"));
    QQuickItem* row = item(QStringLiteral("row-cache"));
    QVERIFY(row);
    QCOMPARE(textOf(item(QStringLiteral("reclaimable"))), QStringLiteral("2.04 GB"));

    // Opened: the installers, then the folder, which opens in the file manager.
    QQuickItem* details = below(row, QStringLiteral("rowDetails"));
    QVERIFY(details && !details->isVisible());
    // Read out, the row's controls say which category they act on.
    QCOMPARE(accessibleName(*below(row, QStringLiteral("rowLabel"))), QStringLiteral("Download Cache"));
    QCOMPARE(accessibleName(*below(row, QStringLiteral("cleanButton"))), QStringLiteral("Clean Up Download Cache"));
    clickCentre(below(row, QStringLiteral("rowLabel")));
    QTRY_VERIFY(details->isVisible());
    QStringList shown;
    for (QQuickItem* text : allBelow(details)) {
        // `textFormat` is a property of text items, which picks them out of the other descendants;
        // hidden and empty ones are left out. The rest reads as name and size for each installer,
        // with the folder last.
        if (text->isVisible() && text->property("textFormat").isValid() && !textOf(text).isEmpty())
            shown.append(textOf(text));
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("firefox--131.0.3.tar.bz2"), QStringLiteral("136 MB"),
                                 QStringLiteral("vlc--3.0.21.AppImage"), QStringLiteral("54 MB"),
                                 QStringLiteral("keka--1.4.4.zip"), QStringLiteral("18 MB"),
                                 QStringLiteral("~/.cache/Homebrew")}));
    clickCentre(below(details, QStringLiteral("openFolder")));
    // The row shows the folder shortened with a tilde, but the opener must get the full path.
    QCOMPARE(folders_.opened, QStringList{QStringLiteral("/home/ada/.cache/Homebrew")});

    // Cleaned: the all-clean mark in the button's place, the row's text when cleaned.
    QQuickItem* clean = below(row, QStringLiteral("cleanButton"));
    QVERIFY(clean && clean->isVisible());
    clickCentre(clean);
    // Emptied, the cache falls to the end of the rows, which are laid out anew.
    QTRY_VERIFY(below(item(QStringLiteral("row-cache")), QStringLiteral("allClean"))->isVisible());
    // The pointer from before may belong to a row that is gone, so the row is looked up again by
    // name.
    row = item(QStringLiteral("row-cache"));
    QCOMPARE(scenario.probe->emptiedFolders, QStringList{QStringLiteral("/home/ada/.cache/Homebrew")});
    QCOMPARE(textOf(below(row, QStringLiteral("rowDetail"))),
             localized(QStringLiteral("maintenance.disk.cache.done")));
    QCOMPARE(textOf(below(row, QStringLiteral("rowSize"))), QString());
    QVERIFY(!below(row, QStringLiteral("cleanButton"))->isVisible());
}

void tst_MaintenanceViews::removingUnusedDependenciesKeepsTheFocusOnTheCard()
{
    window_ = show(QStringLiteral("measured"));
    QVERIFY(window_);
    // Key events and the active focus item depend on an active window, so the test waits for that
    // before it sends Tab.
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Made here instead of through `show`, so that the test can ask it for its target. As a local
    // it is destroyed before the window, which is a member.
    KeyboardFocusRing ring;
    ring.setParentItem(window_->contentItem());
    const QQuickItem* card = item(QStringLiteral("diskCard"));
    QVERIFY(card);
    // The row is looked up on every call, since the rows may have been laid out anew between two
    // key presses.
    const auto onTheRemoveButton = [this] {
        const QQuickItem* focused = window_->activeFocusItem();
        return focused && focused->objectName() == u"cleanButton"
               && item(QStringLiteral("row-orphans"))->isAncestorOf(focused);
    };
    // The limit of 40 stops ends the loop if Tab never reaches the button; the check after it then
    // fails instead of the test hanging.
    for (int stop = 0; stop < 40 && !onTheRemoveButton(); ++stop)
        QTest::keyClick(window_.get(), Qt::Key_Tab);
    QVERIFY(onTheRemoveButton());

    QTest::keyClick(window_.get(), Qt::Key_Space);
    QTRY_VERIFY(below(item(QStringLiteral("row-orphans")), QStringLiteral("allClean"))->isVisible());
    // On a control of the card, ringed and named, and Tab goes on from there.
    const auto ringedInTheCard = [&] {
        // Pressing the button makes it vanish, and the focus must not vanish with it. It has to
        // rest on the card or within it, on a tab stop that has a name and that the ring
        // surrounds.
        QQuickItem* focused = window_->activeFocusItem();
        return focused && (focused == card || card->isAncestorOf(focused)) && focused->activeFocusOnTab()
               && ring.target() == focused && ring.isVisible() && !accessibleName(*focused).isEmpty();
    };
    QTRY_VERIFY(ringedInTheCard());
    QTest::keyClick(window_.get(), Qt::Key_Tab);
    QTRY_VERIFY(window_->activeFocusItem() && window_->activeFocusItem()->activeFocusOnTab());
}

void tst_MaintenanceViews::everyTabStopIsNamed()
{
    window_ = show(QStringLiteral("measured"));
    QVERIFY(window_);
    // The checks are run first so that the controls in their rows are among the tab stops
    // examined.
    clickCentre(item(QStringLiteral("runButton")));
    QTRY_VERIFY(item(QStringLiteral("check-doctor-0")));
    const QStringList unnamed = unnamedTabStops(*window_);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
}

void tst_MaintenanceViews::cacheRowTellsWhatItsCleanUpLeaves()
{
    // The cache also holds three items of the user's and a mounted share.
    window_ = show(QStringLiteral("mixedCache"));
    QVERIFY(window_);
    QQuickItem* row = item(QStringLiteral("row-cache"));
    QVERIFY(row);
    // The two reasons are told apart and joined by a dot: three items with their total size, then
    // a single item in the singular and without a size.
    QCOMPARE(textOf(below(row, QStringLiteral("rowDetail"))),
             QStringLiteral("3 items (12.4 MB) will stay: not Homebrew's · 1 item will stay: on another file system"));
    QCOMPARE(textOf(below(row, QStringLiteral("rowSize"))), QStringLiteral("1.84 GB"));

    clickCentre(below(row, QStringLiteral("cleanButton")));
    QTRY_COMPARE(textOf(below(item(QStringLiteral("row-cache")), QStringLiteral("rowDetail"))),
                 QStringLiteral("3 items (12.4 MB) weren't removed: not Homebrew's · 1 item wasn't removed: on "
                                "another file system"));
    row = item(QStringLiteral("row-cache"));
    // Something stayed behind, so the row may not claim to be all clean, but it offers no second
    // clean-up either.
    QVERIFY(!below(row, QStringLiteral("allClean"))->isVisible());
    QVERIFY(!below(row, QStringLiteral("cleanButton"))->isVisible());
}

void tst_MaintenanceViews::theFirstScanVeilsTheCard()
{
    window_ = show(QStringLiteral("measuring"));
    QVERIFY(window_);
    QQuickItem* veil = item(QStringLiteral("measuringVeil"));
    QVERIFY(veil && veil->isVisible());
    // Besides being covered, the row must be disabled, so that the keyboard cannot reach it under
    // the veil.
    QVERIFY(!item(QStringLiteral("row-cache"))->isEnabled());

    // In this scenario the probe holds back its answer until it is released, which keeps the first
    // scan going for as long as the checks above need.
    fixture_->scenario(QStringLiteral("measuring")).probe->release();
    QTRY_VERIFY(!veil->isVisible());
    QVERIFY(item(QStringLiteral("row-cache"))->isEnabled());
    QCOMPARE(textOf(item(QStringLiteral("reclaimable"))), QStringLiteral("2.04 GB"));
}

void tst_MaintenanceViews::homebrewUpdateNeedsBrewAndQuiet()
{
    // An older brew than the latest release: the update is offered, but not while a cask operation is active.
    window_ = show(QStringLiteral("outdated"));
    QVERIFY(window_);
    QQuickItem* offered = below(item(QStringLiteral("homebrewWidget")), QStringLiteral("actionButton"));
    QVERIFY(offered && offered->isVisible() && offered->isEnabled());
    CaskOperationStore& store = *fixture_->scenario(QStringLiteral("outdated")).localHomebrew->operationStore();
    // A queued operation is enough to block the update; it does not have to be running. The button
    // is checked without waiting, so the change must arrive within the call to apply().
    store.apply(CaskOperationEvent::queue(CaskAction::installing), QStringLiteral("keka"));
    QVERIFY(!offered->isEnabled());
    store.apply(CaskOperationEvent::clear(), QStringLiteral("keka"));
    QVERIFY(offered->isEnabled());

    // Replacing the window destroys the earlier one with its items, so `offered` must not be used
    // from here on.
    window_ = show(QStringLiteral("brewMissing"));
    QVERIFY(window_);
    QQuickItem* widget = item(QStringLiteral("homebrewWidget"));
    QVERIFY(widget);
    QCOMPARE(textOf(below(widget, QStringLiteral("widgetDetail"))),
             localized(QStringLiteral("maintenance.widget.homebrew.missing")));
    QQuickItem* update = below(widget, QStringLiteral("actionButton"));
    // Without brew the button stays in view but cannot be pressed, and the detail above gives the
    // reason.
    QVERIFY(update && update->isVisible() && !update->isEnabled());

    window_ = show(QStringLiteral("measured"));
    widget = item(QStringLiteral("collectionWidget"));
    QQuickItem* sync = below(widget, QStringLiteral("actionButton"));
    QVERIFY(sync && sync->isVisible() && sync->isEnabled());
    // Homebrew is current: the up-to-date pill stands in the button's place.
    QQuickItem* homebrew = item(QStringLiteral("homebrewWidget"));
    QVERIFY(below(homebrew, QStringLiteral("actionStatus"))->isVisible());
}

void tst_MaintenanceViews::onePressRunsItsCommandOnce_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<Gesture>("gesture");
    const struct {
        const char* name;
        const char* scenario;
        // The item that holds the control, and the control's name inside it.
        const char* area;
        const char* control;
        // The complete list of what one press may run, in the grouping of `CommandsRun::since`.
        QStringList runs;
    } actions[] = {
        // One Homebrew update: `brew update` twice, the second taking in what the first fetched.
        {"Update Homebrew", "outdated", "homebrewWidget", "actionButton",
         {QStringLiteral("brew update"), QStringLiteral("brew update")}},
        {"Sync", "measured", "collectionWidget", "actionButton", {QStringLiteral("fetch the catalogue")}},
        {"Run Health Check", "measured", "healthCard", "runButton",
         {QStringLiteral("probe -c command -v cc"), QStringLiteral("probe doctor")}},
        {"Remove Unused Dependencies", "measured", "row-orphans", "cleanButton", {QStringLiteral("probe autoremove")}},
        {"Clean Up old versions", "measured", "row-oldVersions", "cleanButton", {QStringLiteral("probe cleanup")}},
        {"Clean Up the download cache", "measured", "row-cache", "cleanButton",
         {QStringLiteral("empty /home/ada/.cache/Homebrew")}},
    };
    const std::pair<const char*, Gesture> gestures[] = {
        {"click", Gesture::click}, {"Space", Gesture::space}, {"held Space", Gesture::heldSpace}};
    // Crosses six actions with three gestures into 18 rows, each named after both, such as "Sync,
    // held Space".
    for (const auto& action : actions) {
        for (const auto& [how, gesture] : gestures)
            QTest::addRow("%s, %s", action.name, how) << QString::fromLatin1(action.scenario)
                                                      << QString::fromLatin1(action.area)
                                                      << QString::fromLatin1(action.control) << action.runs << gesture;
    }
}

void tst_MaintenanceViews::onePressRunsItsCommandOnce()
{
    QFETCH(QString, scenario);
    QFETCH(QString, area);
    QFETCH(QString, control);
    QFETCH(QStringList, runs);
    QFETCH(Gesture, gesture);
    // The ring is included because its keyboard rules take part in how Space reaches a button.
    window_ = show(scenario, true);
    QVERIFY(window_);
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QQuickItem* button = below(item(area), control);
    QVERIFY(button && button->isVisible() && button->isEnabled());
    const MaintenanceFixture::Scenario& world = fixture_->scenario(scenario);
    // Taken once the page is up, so commands run while it was loading are not put down to the
    // press.
    const CommandsRun before(world);
    const auto ranSince = [&] { return CommandsRun(world).since(before); };
    // True when no health check, disk scan, Homebrew update or sync is under way. A clean-up is
    // followed through the disk scan.
    const auto settled = [&] {
        const MaintenanceViewModel& model = *world.model;
        return !model.doctorRunning() && !model.diskScanning()
               && model.homebrewState() != MaintenanceViewModel::TaskState::running
               && model.syncState() != MaintenanceViewModel::TaskState::running;
    };

    switch (gesture) {
    case Gesture::click:
        clickCentre(button);
        break;
    case Gesture::space:
        // Giving Tab as the reason makes the focus count as keyboard focus, as if the user had
        // tabbed there.
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window_.get(), Qt::Key_Space);
        break;
    case Gesture::heldSpace:
        button->forceActiveFocus(Qt::TabFocusReason);
        // Only this press and the last release are real; the pairs between them carry the repeat
        // flag. A button that took them for new presses would run its command up to six times.
        sendKey(*window_, QEvent::KeyPress, false);
        // The key repeats as releases and presses, at a held key's pace: the
        // page may finish a command and move the focus between repeats.
        for (int repeat = 0; repeat < 5; ++repeat) {
            sendKey(*window_, QEvent::KeyRelease, true);
            sendKey(*window_, QEvent::KeyPress, true);
            // Spins the event loop, so a command can finish and the focus can move while the key
            // is still down; the five waits come to about 200 ms.
            QTest::qWait(40);
        }
        sendKey(*window_, QEvent::KeyRelease, false);
        break;
    }
    QTRY_COMPARE(ranSince(), runs);
    // What the press set going has run its course, and nothing more ran.
    QTRY_VERIFY(settled());
    // Compared a second time because the first comparison passes as soon as the expected commands
    // have appeared, and an extra one could still come after that.
    QCOMPARE(ranSince(), runs);
}

QTEST_MAIN(tst_MaintenanceViews)
#include "tst_MaintenanceViews.moc"

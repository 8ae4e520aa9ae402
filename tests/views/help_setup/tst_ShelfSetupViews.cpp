// The shelf-setup page in a real offscreen window over the fixture's
// machine: a press on a control of the page or its sheets reaches the right
// model and, through it, the local Homebrew service.

#include "ShelfSetupFixture.h"
#include "ViewTestSupport.h"

#include "support/CrashReporter.h"
#include "views/design/KeyboardFocusRing.h"
#include "views/help_setup/ShelfSetupModel.h"

#include "FileTree.h"

#include <QAccessible>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Drives the shelf-setup page in a fresh window for each test, by synthetic clicks and keys or by
// direct calls on the model, and then checks what came of it. Results are read in three places:
// properties of the QML items, the fixture's executor and service, and files in the fixture's home
// folder. The page answers through the event loop, so what takes time is polled with the QTRY
// macros, while a held token stops an install midway so that its running state can be looked at.
// Warnings gathered from loading to closing the scene fail the test in cleanup().
Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupFixturesPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_FixturesPlugin)

using namespace tarnova;
using namespace tarnova::test;

namespace {

using ReadOut = QList<std::pair<QAccessible::Role, QString>>;

// Walks up the visual parents, beginning above the item, so a button does not count as inside
// itself. The type is matched by class name, subclasses included, which needs no private Qt
// header.
bool insideButton(const QQuickItem& item)
{
    for (const QQuickItem* up = item.parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickAbstractButton"))
            return true;
    }
    return false;
}

// The texts shown under `item`, but the titles of buttons, which name their buttons.
void collectShownTexts(const QQuickItem& item, QStringList& texts)
{
    // Children are walked depth first, so the texts come out in the order of the item tree, and a
    // text shown twice is listed twice.
    for (const QQuickItem* child : item.childItems()) {
        // A child's opacity is its own value, not multiplied by its parents', so a transparent
        // item has to end the walk here, or the texts below it would count as shown.
        if (!child->isVisible() || qFuzzyIsNull(child->opacity()))
            continue;
        if (child->inherits("QQuickText") && !insideButton(*child)) {
            if (const QString text = child->property("text").toString(); !text.isEmpty())
                texts.append(text);
        }
        // The walk goes on into buttons and texts as well; what lies in a button is sorted out at
        // each text by insideButton().
        collectShownTexts(*child, texts);
    }
}

// Every text the window shows that a screen reader is not told of.
QStringList unreadTexts(QQuickWindow& window, const ReadOut& read)
{
    QStringList shown;
    collectShownTexts(*window.contentItem(), shown);
    QStringList unread;
    // Texts are matched by exact equality with an accessible name, whatever its role. A text shown
    // twice is satisfied by one entry, and a text that is just part of a longer name counts as
    // unread.
    for (const QString& text : std::as_const(shown)) {
        const bool told = std::any_of(read.cbegin(), read.cend(), [&text](const auto& each) { return each.second == text; });
        if (!told)
            unread.append(text);
    }
    return unread;
}

// Gives one line for each entry, the role in hexadecimal as Qt defines its roles: a StaticText
// named "2 ignored" becomes "29 2 ignored". The name is put in last, so a %1 within it is not
// taken for a placeholder.
QString describe(const ReadOut& read)
{
    QStringList lines;
    for (const auto& [role, name] : read)
        lines.append(QStringLiteral("%1 %2").arg(int(role), 0, 16).arg(name));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase() once, init() and cleanup() around each
// test and each of its data rows. A slot ending in _data supplies the rows for the test it is
// named after. The helpers stay outside the slots section, or they would be run as tests too.
class tst_ShelfSetupViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void importRunsThroughTheSheet();
    void escapeClosesTheSheetExceptWhileInstalling();
    void sheetWithNothingNewOffersDone();
    void pickerIgnoresAndTheCardRestores();
    void ignoringByKeyboardKeepsTheFocusInThePicker();
    void exportOffersABrewfileInTheHomeFolder();
    void exportWritesTheNameTypedInTheDialog_data();
    void exportWritesTheNameTypedInTheDialog();
    void exportOverAFileAsksInThePage();
    void keysAnswerTheSheets_data();
    void keysAnswerTheSheets();
    void thePagesTextsAreReadOut();
    void restoringByKeyboardKeepsTheFocusOnTheCard();
    void theImportSheetFitsASmallWindow();

private:
    void show();
    // Looks in the whole window. Rows repeat the names of their inner controls, so a test finds
    // the row here and then searches within it with findChild().
    QQuickItem* item(const QString& objectName) const;
    // Waits until the item is shown, then clicks its middle.
    void press(const QString& objectName);
    bool popupVisible(const QString& objectName) const;
    // The view a sheet shows, inside its popup.
    QQuickItem* sheetView(const QString& popupName) const;
    // The shown button of Qt's file dialog with this text.
    QQuickItem* dialogButton(const QString& text) const;
    ShelfSetupModel& shelf() const;
    QObject* page() const;
    // Presses Tab until `target` has the focus, at most 24 times.
    void tabTo(const QQuickItem* target);
    // Whether the focus is on `control`, with the ring around it.
    bool ringed(const QQuickItem* control, const KeyboardFocusRing& ring) const;

    // The four owners are made anew in init(). The window is declared after the engine and so is
    // destroyed before it, as the items in it still need the engine.
    std::unique_ptr<ScopedAppearance> appearance_;
    std::unique_ptr<WarningCollector> warnings_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    // Not owned: show() reads it from the root item of the scene, so it is null until the scene
    // has loaded and is cleared again once the window is gone.
    ShelfSetupFixture* fixture_ = nullptr;
};

void tst_ShelfSetupViews::initTestCase()
{
    // Expected texts are spelled out in English below, so the locale of the machine must not
    // change how numbers and dates are written. It is set before the first engine exists.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void tst_ShelfSetupViews::init()
{
    appearance_ = std::make_unique<ScopedAppearance>();
    warnings_ = std::make_unique<WarningCollector>();
    engine_ = std::make_unique<QQmlEngine>();
    configureEngine(*engine_);
    // Watching begins before show() loads the scene, so warnings given while it loads count as
    // well.
    warnings_->watch(*engine_);
    // Stays last: a QVERIFY that fails inside show() returns from show() alone, and anything after
    // this call would still run without a window.
    show();
}

void tst_ShelfSetupViews::cleanup()
{
    // The window goes first, before the warnings are read, so that a binding which complains while
    // the scene is torn down fails the test too. It also has to go before the engine that runs its
    // items.
    window_.reset();
    QVERIFY2(warnings_->warnings().isEmpty(), qPrintable(warnings_->warnings().join(QLatin1Char('\n'))));
    engine_.reset();
    warnings_.reset();
    appearance_.reset();
    fixture_ = nullptr;
}

void tst_ShelfSetupViews::show()
{
    QStringList errors;
    window_ = showSource(*engine_, "import QtQuick\nimport Tarnova.Views.HelpSetupFixtures\nShelfSetupScene {}\n", &errors);
    // Asks for both a window and an empty error list, and joins the errors into the message, so a
    // QML mistake is shown with its text.
    QVERIFY2(window_ && errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    const QList<QQuickItem*> roots = window_->contentItem()->childItems();
    QVERIFY(!roots.isEmpty());
    // The scene's root item hands out the fixture as a property. A missing property or another
    // type gives null here, which the next check turns into a failure.
    fixture_ = roots.constFirst()->property("fixture").value<ShelfSetupFixture*>();
    QVERIFY(fixture_);
    QVERIFY(settle(*window_));
}

QQuickItem* tst_ShelfSetupViews::item(const QString& objectName) const
{
    return findItem(*window_, objectName);
}

void tst_ShelfSetupViews::press(const QString& objectName)
{
    QQuickItem* control = nullptr;
    // The item is looked up again at each poll, since it may be created late, and it has to be
    // enabled as well as visible, or the click would do nothing. A time-out names the item but
    // returns from press() alone: the calling test goes on with its next line.
    QTRY_VERIFY2((control = item(objectName)) && control->isVisible() && control->isEnabled(), qPrintable(objectName));
    click(*control, QPointF(control->width() / 2, control->height() / 2));
}

bool tst_ShelfSetupViews::popupVisible(const QString& objectName) const
{
    // A Qt Quick popup is a QObject and not an item, so it is searched among the window's objects.
    // A popup that does not exist counts as not visible.
    const QObject* popup = window_->findChild<QObject*>(objectName);
    return popup && popup->property("visible").toBool();
}

QQuickItem* tst_ShelfSetupViews::sheetView(const QString& popupName) const
{
    const QObject* popup = window_->findChild<QObject*>(popupName);
    return popup ? popup->property("view").value<QQuickItem*>() : nullptr;
}

QQuickItem* tst_ShelfSetupViews::dialogButton(const QString& text) const
{
    // The dialog's popup belongs to the window, not to its content.
    for (QQuickItem* candidate : window_->findChildren<QQuickItem*>()) {
        // The text must match exactly, and hidden buttons are passed over, so the answer is null
        // until the dialog shows the button. Callers poll for it.
        if (candidate->inherits("QQuickAbstractButton") && candidate->isVisible()
            && candidate->property("text").toString() == text)
            return candidate;
    }
    return nullptr;
}

QObject* tst_ShelfSetupViews::page() const
{
    return window_->findChild<QObject*>(QStringLiteral("shelfPage"));
}

ShelfSetupModel& tst_ShelfSetupViews::shelf() const
{
    // Read from the page at each call and dereferenced without a check, so call it only while the
    // scene is loaded.
    return *page()->property("shelf").value<ShelfSetupModel*>();
}

void tst_ShelfSetupViews::tabTo(const QQuickItem* target)
{
    // Presses nothing if the target already has the focus. The limit ends the loop for a target
    // that Tab does not reach, without reporting it, so callers check the focus afterwards.
    for (int stop = 0; stop < 24 && window_->activeFocusItem() != target; ++stop)
        QTest::keyClick(window_.get(), Qt::Key_Tab);
}

bool tst_ShelfSetupViews::ringed(const QQuickItem* control, const KeyboardFocusRing& ring) const
{
    // All three must agree: the window's focus is on the control, the ring surrounds that same
    // item, and the ring is showing. A null control gives false, so a row that is not there yet
    // can be polled.
    QQuickItem* focused = window_->activeFocusItem();
    return control && focused == control && ring.target() == focused && ring.isVisible();
}

void tst_ShelfSetupViews::importRunsThroughTheSheet()
{
    // Set before the import starts: lulu will fail, and obsidian stops the run at the second cask,
    // where the running phase can be examined.
    fixture_->fail(QStringLiteral("lulu"));
    fixture_->hold(QStringLiteral("obsidian"));
    // The file's URL is handed straight to the model, so no file dialog takes part.
    shelf().importChosen(fixture_->writeHomeFile(QStringLiteral("Brewfile"), ShelfSetupFixture::sampleBrewfile()));
    QTRY_VERIFY(popupVisible(QStringLiteral("importSheetPopup")));
    QCOMPARE(item(QStringLiteral("sheetSubtitle"))->property("text").toString(),
             QStringLiteral("~/Brewfile lists 10 casks."));

    // Leave Rectangle out.
    QQuickItem* rectangle = nullptr;
    // The entry may appear after the popup does, so it is polled for rather than read at once.
    QTRY_VERIFY((rectangle = item(QStringLiteral("entry_rectangle"))));
    QQuickItem* box = rectangle->findChild<QQuickItem*>(QStringLiteral("entryCheckBox"));
    QVERIFY(box && box->property("checked").toBool());
    click(*box, QPointF(box->width() / 2, box->height() / 2));
    QTRY_VERIFY(!box->property("checked").toBool());
    // Five casks of the ten are ticked at first; without Rectangle four are left: firefox,
    // obsidian, someone/tools/firefox and lulu. With one box empty, the toggle offers to select
    // all again.
    QCOMPARE(item(QStringLiteral("installButton"))->property("title").toString(), QStringLiteral("Install 4 Apps"));
    QCOMPARE(item(QStringLiteral("selectAll"))->property("label").toString(), QStringLiteral("Select All"));

    press(QStringLiteral("installButton"));
    // Once obsidian is held, firefox is finished and nothing moves until the release, so the
    // checks below need no polling.
    QTRY_VERIFY(fixture_->executor().isHolding(QStringLiteral("obsidian")));
    QVERIFY(item(QStringLiteral("runningPhase"))->isVisible());
    QVERIFY(!item(QStringLiteral("previewPhase"))->isVisible());
    QCOMPARE(item(QStringLiteral("progressLine"))->property("text").toString(), QStringLiteral("Installing Obsidian (2 of 4)…"));
    // The fraction counts finished casks, not the one under way: the line says 2 of 4, but one of
    // four is done, which gives 0.25.
    QCOMPARE(item(QStringLiteral("progressBar"))->property("fraction").toDouble(), 0.25);

    // Lets the rest run: obsidian and someone/tools/firefox succeed and lulu fails, hence 3 of 4
    // in the summary.
    fixture_->executor().release(QStringLiteral("obsidian"));
    QTRY_VERIFY(item(QStringLiteral("donePhase"))->isVisible());
    QCOMPARE(item(QStringLiteral("summary"))->property("text").toString(),
             QStringLiteral("Installed 3 of 4 apps; 1 not installed."));
    // Something failed: a warning rather than the tick, and which cask it was.
    QVERIFY(!item(QStringLiteral("doneMark"))->isVisible());
    QVERIFY(item(QStringLiteral("failedMark"))->isVisible());
    QVERIFY(item(QStringLiteral("failureLines"))->isVisible());
    QVERIFY(item(QStringLiteral("failureLines"))->property("text").toString().startsWith(QStringLiteral("lulu was not installed")));
    // The executor was asked for each chosen cask once and in order, the failing one included, and
    // never for rectangle.
    QCOMPARE(fixture_->executor().tokens(),
             (QStringList{QStringLiteral("firefox"), QStringLiteral("obsidian"), QStringLiteral("someone/tools/firefox"),
                          QStringLiteral("lulu")}));

    press(QStringLiteral("doneButton"));
    QTRY_VERIFY(!popupVisible(QStringLiteral("importSheetPopup")));
    // Closing the sheet also makes the model let go of it, so a later import begins with a new
    // one.
    QCOMPARE(shelf().importSheet(), nullptr);
}

void tst_ShelfSetupViews::escapeClosesTheSheetExceptWhileInstalling()
{
    // The hold keeps the sole cask of this Brewfile installing for as long as the test needs the
    // running phase.
    fixture_->hold(QStringLiteral("firefox"));
    shelf().importChosen(fixture_->writeHomeFile(QStringLiteral("Brewfile"), QStringLiteral("cask \"firefox\"\n")));
    QTRY_VERIFY(popupVisible(QStringLiteral("importSheetPopup")));
    // Key events depend on the window being active, so the test waits for that before its first
    // key.
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));

    press(QStringLiteral("installButton"));
    QTRY_VERIFY(fixture_->executor().isHolding(QStringLiteral("firefox")));
    // The install is still held when Escape arrives, so the sheet has to ignore the key. The same
    // key closes it further down, after the release.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QVERIFY(popupVisible(QStringLiteral("importSheetPopup")));

    fixture_->executor().release(QStringLiteral("firefox"));
    QTRY_VERIFY(item(QStringLiteral("donePhase"))->isVisible());
    // All installed: the tick, and nothing about failures.
    QVERIFY(item(QStringLiteral("doneMark"))->isVisible());
    QVERIFY(!item(QStringLiteral("failedMark"))->isVisible());
    QVERIFY(!item(QStringLiteral("failureLines"))->isVisible());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!popupVisible(QStringLiteral("importSheetPopup")));
}

void tst_ShelfSetupViews::sheetWithNothingNewOffersDone()
{
    // iterm2 is listed in the file but gives nothing to choose, so the sheet shows its empty state
    // and its dismiss button reads Done instead of offering a cancel.
    shelf().importChosen(fixture_->writeHomeFile(QStringLiteral("Brewfile"), QStringLiteral("cask \"iterm2\"\n")));
    QTRY_VERIFY(popupVisible(QStringLiteral("importSheetPopup")));
    QVERIFY(item(QStringLiteral("nothingToChoose"))->isVisible());
    QVERIFY(!item(QStringLiteral("selectAll"))->isVisible());
    QVERIFY(!item(QStringLiteral("installButton"))->isVisible());
    QCOMPARE(item(QStringLiteral("dismissButton"))->property("title").toString(), QStringLiteral("Done"));
    press(QStringLiteral("dismissButton"));
    QTRY_VERIFY(!popupVisible(QStringLiteral("importSheetPopup")));
    // Dismissing must not have started anything: not one request reached the executor.
    QVERIFY(fixture_->executor().requests.isEmpty());
}

void tst_ShelfSetupViews::pickerIgnoresAndTheCardRestores()
{
    press(QStringLiteral("addIgnoredButton"));
    QTRY_VERIFY(popupVisible(QStringLiteral("ignorePickerPopup")));
    QTRY_VERIFY(item(QStringLiteral("pickerRow0")));
    QCOMPARE(item(QStringLiteral("pickerRow0"))->property("name").toString(), QStringLiteral("Slack"));

    // The button is searched for inside its row, because the other rows hold one of the same name.
    QQuickItem* ignore = item(QStringLiteral("pickerRow0"))->findChild<QQuickItem*>(QStringLiteral("ignoreButton"));
    click(*ignore, QPointF(ignore->width() / 2, ignore->height() / 2));
    // Slack leaves the picker, which stays open, and heads the card behind it.
    QTRY_COMPARE(item(QStringLiteral("pickerRow0"))->property("name").toString(), QStringLiteral("zoom.us"));
    QVERIFY(popupVisible(QStringLiteral("ignorePickerPopup")));
    // The service is keyed by the cask token, slack, not by the shown name, Slack.
    QVERIFY(fixture_->service().adoptIgnoredDates().contains(QStringLiteral("slack")));
    QCOMPARE(item(QStringLiteral("ignoredApp0"))->property("token").toString(), QStringLiteral("slack"));

    press(QStringLiteral("pickerDone"));
    QTRY_VERIFY(!popupVisible(QStringLiteral("ignorePickerPopup")));

    // Looked up after the picker has closed, as ignoring Slack has changed which app the card's
    // first row shows.
    QQuickItem* restore = item(QStringLiteral("ignoredApp0"))->findChild<QQuickItem*>(QStringLiteral("restoreButton"));
    click(*restore, QPointF(restore->width() / 2, restore->height() / 2));
    // With Slack restored, docker heads the card again, and the service has dropped Slack's entry.
    QTRY_COMPARE(item(QStringLiteral("ignoredApp0"))->property("token").toString(), QStringLiteral("docker"));
    QVERIFY(!fixture_->service().adoptIgnoredDates().contains(QStringLiteral("slack")));
}

void tst_ShelfSetupViews::ignoringByKeyboardKeepsTheFocusInThePicker()
{
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // setParentItem() sets the visual parent and not the owner, so the ring stays a local object
    // and is gone before cleanup() destroys the window.
    KeyboardFocusRing ring;
    ring.setParentItem(window_->contentItem());
    // Goes by name, unlike the member of the same name, because ignoring an app can replace the
    // row and a kept pointer would then be stale. The name does not tell rows apart, so the test
    // also asks whether pickerRow0 contains the focused item.
    const auto ringed = [this, &ring](const QString& objectName) {
        QQuickItem* focused = window_->activeFocusItem();
        return focused && focused->objectName() == objectName && this->ringed(focused, ring);
    };
    const auto tabTo = [this](const QString& objectName) {
        for (int stop = 0; stop < 24 && !(window_->activeFocusItem() && window_->activeFocusItem()->objectName() == objectName); ++stop)
            QTest::keyClick(window_.get(), Qt::Key_Tab);
    };
    tabTo(QStringLiteral("addIgnoredButton"));
    QTRY_VERIFY(ringed(QStringLiteral("addIgnoredButton")));
    QTest::keyClick(window_.get(), Qt::Key_Space);
    QTRY_VERIFY(popupVisible(QStringLiteral("ignorePickerPopup")));
    // The opened picker takes the focus and puts it on Done, so the Tab presses that follow start
    // from there.
    QTRY_VERIFY(ringed(QStringLiteral("pickerDone")));
    tabTo(QStringLiteral("ignoreButton"));
    QVERIFY(item(QStringLiteral("pickerRow0"))->isAncestorOf(window_->activeFocusItem()));

    // Slack leaves the list; the Ignore button now in its place, zoom.us's, has the focus.
    QTest::keyClick(window_.get(), Qt::Key_Space);
    // Wait for the row to change before looking at the focus: the button just pressed has the same
    // name as its successor, and an early look would pass on the old one.
    QTRY_COMPARE(item(QStringLiteral("pickerRow0"))->property("name").toString(), QStringLiteral("zoom.us"));
    QTRY_VERIFY(ringed(QStringLiteral("ignoreButton")));
    QVERIFY(item(QStringLiteral("pickerRow0"))->isAncestorOf(window_->activeFocusItem()));

    // Ignoring the last app hands the focus to Done, not to the emptied list.
    QQuickItem* list = item(QStringLiteral("pickerList"));
    // The limit of ten ends the loop if the list stops shrinking. Each round checks that the focus
    // is on an Ignore button before pressing Space, and then waits for the count to fall by one,
    // so that one press matches one app.
    for (int app = 0; app < 10 && list->property("count").toInt() > 0; ++app) {
        const int count = list->property("count").toInt();
        QTRY_VERIFY(ringed(QStringLiteral("ignoreButton")));
        QTest::keyClick(window_.get(), Qt::Key_Space);
        QTRY_COMPARE(list->property("count").toInt(), count - 1);
    }
    // Tells an emptied list from a loop that ran into its limit.
    QCOMPARE(list->property("count").toInt(), 0);
    QTRY_VERIFY(ringed(QStringLiteral("pickerDone")));

    // Closed, the picker gives the focus back to the button that opened it.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!popupVisible(QStringLiteral("ignorePickerPopup")));
    QTRY_VERIFY(ringed(QStringLiteral("addIgnoredButton")));
}

void tst_ShelfSetupViews::exportOffersABrewfileInTheHomeFolder()
{
    CrashReportingAdapter& adapter = CrashReportingAdapter::shared();
    // The adapter is shared by the whole process, so the test compares with the count it found and
    // not with zero.
    const int before = adapter.modalCount();
    QQuickItem* exportRow = item(QStringLiteral("exportRow"));
    QQuickItem* button = exportRow->findChild<QQuickItem*>(QStringLiteral("rowButton"));
    click(*button, QPointF(button->width() / 2, button->height() / 2));

    QObject* dialog = window_->findChild<QObject*>(QStringLiteral("exportDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    // The folder is the fixture's home, with Brewfile as the offered name, so nothing is written
    // to the home of the user running the tests.
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(fixture_->homePath()));
    QCOMPARE(dialog->property("selectedFile").toUrl(),
             QUrl::fromLocalFile(fixture_->homePath() + QStringLiteral("/Brewfile")));
    // Hang tracking pauses while the dialog waits for the user.
    QCOMPARE(adapter.modalCount(), before + 1);

    // Rejecting stands in for the user's Cancel. It has to end the pause in hang tracking as well,
    // and leave no note, since nothing was exported.
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_COMPARE(adapter.modalCount(), before);
    QCOMPARE(shelf().exportNoteValue(), std::nullopt);
}

void tst_ShelfSetupViews::exportWritesTheNameTypedInTheDialog_data()
{
    // folder is opened in the dialog before typing, name is typed, pressReturn chooses between the
    // key and the Save button, and written is the expected file relative to home. An empty folder
    // leaves the dialog where it opened.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pressReturn");
    QTest::addColumn<QString>("written");
    QTest::newRow("a name for the offered one, Save") << QString() << QStringLiteral("Casks") << false
                                                      << QStringLiteral("Casks");
    QTest::newRow("a name for the offered one, Return") << QString() << QStringLiteral("Casks") << true
                                                        << QStringLiteral("Casks");
    // In a URL a number sign begins the fragment and a percent sign begins an escape. Unless the
    // name is encoded on its way to a URL and decoded again, "casks #2 100%" would be cut off at
    // the number sign.
    QTest::newRow("a name with a number sign and a percent sign, Save")
        << QString() << QStringLiteral("casks #2 100%") << false << QStringLiteral("casks #2 100%");
    QTest::newRow("a folder where no file is selected, Save") << QStringLiteral("backup") << QStringLiteral("Casks")
                                                              << false << QStringLiteral("backup/Casks");
    QTest::newRow("a folder where no file is selected, Return") << QStringLiteral("backup") << QStringLiteral("Casks")
                                                                << true << QStringLiteral("backup/Casks");
    // The dialog stays in the home folder and the typed text itself leads into backup, so it must
    // reach the same file as the rows that open backup first.
    QTest::newRow("a path into a folder, Return") << QString() << QStringLiteral("backup/Casks") << true
                                                  << QStringLiteral("backup/Casks");
}

void tst_ShelfSetupViews::exportWritesTheNameTypedInTheDialog()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, pressReturn);
    QFETCH(QString, written);
    // Made for all rows, so that the folder exists both for those that open it and for the one
    // that types a path into it.
    QVERIFY(QDir().mkpath(fixture_->homePath() + QStringLiteral("/backup")));
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QQuickItem* exportButton = item(QStringLiteral("exportRow"))->findChild<QQuickItem*>(QStringLiteral("rowButton"));
    click(*exportButton, QPointF(exportButton->width() / 2, exportButton->height() / 2));
    QObject* dialog = window_->findChild<QObject*>(QStringLiteral("exportDialog"));
    QTRY_VERIFY(dialog->property("visible").toBool());
    QQuickItem* save = nullptr;
    QTRY_VERIFY((save = dialogButton(QStringLiteral("Save"))));
    if (!folder.isEmpty()) {
        // As when the user opens a folder: nothing in it is selected, so Save waits for a name.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(fixture_->homePath() + u'/' + folder));
        // Save going grey shows that the folder change has arrived. Typing sooner could still meet
        // the name offered for the old folder.
        QTRY_VERIFY(!save->isEnabled());
    }

    QQuickItem* field = item(QStringLiteral("fileNameTextField"));
    QVERIFY(field && field->isVisible());
    click(*field, QPointF(field->width() / 2, field->height() / 2));
    QTRY_VERIFY(field->hasActiveFocus());
    // Selects the offered name so that the first character typed replaces it instead of adding to
    // it.
    QTest::keySequence(window_.get(), QKeySequence::SelectAll);
    // Keys are sent as single Latin-1 characters, so names in the data rows have to stay within
    // that set.
    for (const QChar character : name)
        QTest::keyClick(window_.get(), character.toLatin1());
    // Checked before submitting, so that a lost key shows up here and not as a wrongly named file.
    QCOMPARE(field->property("text").toString(), name);
    if (pressReturn) {
        QTest::keyClick(window_.get(), Qt::Key_Return);
    } else {
        // A click on a disabled button does nothing, so wait until the typed name has enabled
        // Save.
        QTRY_VERIFY(save->isEnabled());
        click(*save, QPointF(save->width() / 2, save->height() / 2));
    }

    QTRY_VERIFY(!dialog->property("visible").toBool());
    QQuickItem* note = item(QStringLiteral("exportRow"))->findChild<QQuickItem*>(QStringLiteral("rowNote"));
    QTRY_COMPARE(note->property("text").toString(), QStringLiteral("Saved 7 casks to “~/%1”.").arg(written));
    QVERIFY(readFile(fixture_->homePath() + u'/' + written).startsWith("cask \"docker\"\n"));
    // The written file must be the sole one: no Brewfile under the offered name, and nothing in
    // the wrong folder. The empty backup folder does not count as a file.
    QCOMPARE(filesBelow(fixture_->homePath()), QStringList{written});
}

void tst_ShelfSetupViews::exportOverAFileAsksInThePage()
{
    // This content has no cask line, while an export begins with one for docker, so the start of
    // the file tells whether it was replaced.
    const QByteArray usersBrewfile("tap \"homebrew/bundle\"\nbrew \"git\"\n");
    const QUrl file = fixture_->writeHomeFile(QStringLiteral("Brewfile"), QString::fromUtf8(usersBrewfile));
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));

    QQuickItem* exportButton = item(QStringLiteral("exportRow"))->findChild<QQuickItem*>(QStringLiteral("rowButton"));
    // Goes past the file dialog, so the question on the page is the one thing between this call
    // and the user's file.
    shelf().exportChosen(file);
    QTRY_VERIFY(popupVisible(QStringLiteral("replaceQuestionPopup")));
    // The export is under way until the answer: no second one can start.
    QVERIFY(!exportButton->isEnabled());
    QCOMPARE(item(QStringLiteral("replaceQuestion"))->property("text").toString(),
             QStringLiteral("\u201CBrewfile\u201D already exists. Do you want to replace it?"));
    for (const auto& [name, title] : {std::pair{"replaceButton", "Replace"}, std::pair{"replaceCancelButton", "Cancel"}}) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(item(QString::fromLatin1(name)));
        // The interface is null for an item that accessibility does not know, so check it before
        // asking for the name.
        QVERIFY(button);
        QCOMPARE(button->text(QAccessible::Name), QString::fromLatin1(title));
    }
    // As every sheet: Cancel at the left of the action, the sheet in the middle of the window.
    QVERIFY(item(QStringLiteral("replaceCancelButton"))->mapToScene(QPointF(0, 0)).x()
            < item(QStringLiteral("replaceButton"))->mapToScene(QPointF(0, 0)).x());
    // Measured in scene coordinates, with 30 pixels of slack to either side: in a window 600 high
    // the centre may lie from 270 to 330. The vertical position is polled because it moves with
    // the height; the horizontal one is then read once.
    QQuickItem* question = sheetView(QStringLiteral("replaceQuestionPopup"));
    // Once its text is laid out: the sheet opens before its height is final.
    const auto sheet = [&] { return question->mapRectToScene(question->boundingRect()); };
    QTRY_VERIFY2(qAbs(sheet().center().y() - window_->height() / 2.0) <= 30, qPrintable(QDebug::toString(sheet())));
    QVERIFY2(qAbs(sheet().center().x() - window_->width() / 2.0) <= 30, qPrintable(QDebug::toString(sheet())));

    press(QStringLiteral("replaceCancelButton"));
    QTRY_VERIFY(!popupVisible(QStringLiteral("replaceQuestionPopup")));
    // Declining leaves the file byte for byte as it was, shows no note and frees the export
    // button, so a new export can start below.
    QCOMPARE(readFile(file.toLocalFile()), usersBrewfile);
    QCOMPARE(shelf().exportNoteValue(), std::nullopt);
    QVERIFY(exportButton->isEnabled());

    // Escape declines too.
    shelf().exportChosen(file);
    QTRY_VERIFY(popupVisible(QStringLiteral("replaceQuestionPopup")));
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!popupVisible(QStringLiteral("replaceQuestionPopup")));
    QCOMPARE(readFile(file.toLocalFile()), usersBrewfile);

    // The third time the question is accepted, which shows that two refusals have not kept the
    // export from working.
    shelf().exportChosen(file);
    QTRY_VERIFY(popupVisible(QStringLiteral("replaceQuestionPopup")));
    press(QStringLiteral("replaceButton"));
    QTRY_VERIFY(!popupVisible(QStringLiteral("replaceQuestionPopup")));
    QQuickItem* note = item(QStringLiteral("exportRow"))->findChild<QQuickItem*>(QStringLiteral("rowNote"));
    QTRY_COMPARE(note->property("text").toString(), QStringLiteral("Saved 7 casks to “~/Brewfile”."));
    QVERIFY(readFile(file.toLocalFile()).startsWith("cask \"docker\"\n"));
}

void tst_ShelfSetupViews::keysAnswerTheSheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("key");
    // What a screen reader hears as the sheet opens.
    QTest::addColumn<QString>("title");
    // The button that holds the focus as the sheet opens.
    QTest::addColumn<QString>("focused");
    // What a screen reader hears beneath the title.
    QTest::addColumn<QString>("message");
    const QString listed = QStringLiteral("~/Brewfile lists 1 cask.");
    // The two import rows open alike with the focus on Install, so Escape has to cancel the sheet
    // although the focused button would install.
    QTest::newRow("import, Return: Install") << "import" << "Return" << "Import Brewfile" << "Install 1 App" << listed;
    QTest::newRow("import, Escape: Cancel") << "import" << "Escape" << "Import Brewfile" << "Install 1 App" << listed;
    // Here the focus starts on Cancel, so a hasty Return keeps the existing file. The question
    // itself is the title, and there is no message beneath it.
    QTest::newRow("replace, Return: Cancel")
        << "replace" << "Return" << "\u201CBrewfile\u201D already exists. Do you want to replace it?" << "Cancel" << "";
    QTest::newRow("picker, Return: Done") << "picker" << "Return" << "Ignore Apps" << "Done"
                                          << "Choose the apps you don't want Homebrew to manage.";
}

void tst_ShelfSetupViews::keysAnswerTheSheets()
{
    QFETCH(QString, sheet);
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, focused);
    QFETCH(QString, message);
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Written for each row, whichever sheet it opens: it is the source of the import and the file
    // that a replace would overwrite. The last check compares it with these bytes.
    const QUrl brewfile = fixture_->writeHomeFile(QStringLiteral("Brewfile"), QStringLiteral("cask \"firefox\"\n"));
    const QByteArray written = readFile(brewfile.toLocalFile());
    QString popupName;
    if (sheet == u"import") {
        popupName = QStringLiteral("importSheetPopup");
        shelf().importChosen(brewfile);
    } else if (sheet == u"replace") {
        popupName = QStringLiteral("replaceQuestionPopup");
        shelf().exportChosen(brewfile);
    } else {
        popupName = QStringLiteral("ignorePickerPopup");
        // After a click on the card's button, which had the focus.
        press(QStringLiteral("addIgnoredButton"));
    }
    QTRY_VERIFY(popupVisible(popupName));
    // Gives an empty string while nothing has the focus, so it can be polled as the sheet opens.
    const auto focusedName = [this] {
        QQuickItem* item = window_->activeFocusItem();
        return item ? accessibleName(*item) : QString();
    };
    QTRY_COMPARE(focusedName(), focused);
    // The popup is not an item and has no accessible interface of its own to ask here, so the
    // dialog role, title and message are read from its content item.
    auto* content = window_->findChild<QObject*>(popupName)->property("contentItem").value<QQuickItem*>();
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(content);
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::Dialog);
    QCOMPARE(spoken->text(QAccessible::Name), title);
    QCOMPARE(spoken->text(QAccessible::Description), message);

    QTest::keyClick(window_.get(), key == u"Return" ? Qt::Key_Return : Qt::Key_Escape);
    // The one row in which the first key does not close the sheet: Return installs, the sheet
    // stays open on its done phase, and a second Return closes it.
    if (sheet == u"import" && key == u"Return") {
        // The install runs; once it is done, the focus is on Done, which Return gives.
        QTRY_VERIFY(item(QStringLiteral("donePhase"))->isVisible());
        QCOMPARE(fixture_->executor().tokens(), QStringList{QStringLiteral("firefox")});
        QTRY_COMPARE(focusedName(), QStringLiteral("Done"));
        QVERIFY(popupVisible(popupName));
        QTest::keyClick(window_.get(), Qt::Key_Return);
    }
    QTRY_VERIFY(!popupVisible(popupName));
    // The other rows must not have started an install, even the one in which Escape was pressed
    // with the focus on Install.
    if (sheet != u"import" || key != u"Return")
        QVERIFY(fixture_->executor().tokens().isEmpty());
    QCOMPARE(readFile(brewfile.toLocalFile()), written);
}

void tst_ShelfSetupViews::thePagesTextsAreReadOut()
{
    using Role = QAccessible::Role;
    // A snapshot of roles and names, which does not follow the page. It is taken again after each
    // change below.
    ReadOut read = shownAccessibles(*window_);
    QVERIFY2(unreadTexts(*window_, read).isEmpty(), qPrintable(unreadTexts(*window_, read).join(u'|')));
    // The headings as headings, the rest as text; the Restore buttons name their apps.
    const QString docker = item(QStringLiteral("ignoredApp0"))->property("name").toString();
    const QString ignoredWhen =
        item(QStringLiteral("ignoredApp0"))->findChild<QQuickItem*>(QStringLiteral("ignoredWhen"))->property("text").toString();
    // Just the beginning is fixed, as the rest of the text depends on the time. The full text is
    // then looked for in the snapshot as the item shows it.
    QVERIFY(ignoredWhen.startsWith(QStringLiteral("Ignored ")));
    QVERIFY(shelf().exportDescription().startsWith(QStringLiteral("Save all ")));
    // Role and name must match as a pair, so a heading exposed as plain text fails although its
    // words are read out.
    for (const std::pair<Role, QString>& expected :
         ReadOut{{Role::Heading, QStringLiteral("Shelf Setup")},
                 {Role::StaticText, QStringLiteral("2 ignored")},
                 {Role::Heading, QStringLiteral("Brewfile")},
                 {Role::Heading, QStringLiteral("Export")},
                 {Role::StaticText, shelf().exportDescription()},
                 {Role::Heading, QStringLiteral("Ignored Apps")},
                 {Role::StaticText, docker},
                 {Role::StaticText, ignoredWhen},
                 {Role::Button, QStringLiteral("Restore ") + docker}})
        QVERIFY2(read.contains(expected), qPrintable(expected.second + QStringLiteral(" not in\n") + describe(read)));

    // With nothing ignored, the card says so; with nothing left to ignore, the picker does.
    fixture_->restoreEveryIgnoredApp();
    QTRY_VERIFY(item(QStringLiteral("ignoredEmpty"))->isVisible());
    read = shownAccessibles(*window_);
    QVERIFY2(read.contains(std::pair(Role::StaticText, QStringLiteral("No ignored apps"))), qPrintable(describe(read)));
    QVERIFY2(read.contains(std::pair(Role::StaticText, QStringLiteral("0 ignored"))), qPrintable(describe(read)));
    // The card was emptied first to see its own message. Now all adoptable apps are ignored, so
    // the picker opens with nothing to offer.
    fixture_->ignoreEveryAdoptableApp();
    press(QStringLiteral("addIgnoredButton"));
    QTRY_VERIFY(popupVisible(QStringLiteral("ignorePickerPopup")));
    QTRY_VERIFY(item(QStringLiteral("pickerEmpty")) && item(QStringLiteral("pickerEmpty"))->isVisible());
    // Told once the opened sheet has reached the tree a screen reader walks.
    const std::pair noneLeft(Role::StaticText, QStringLiteral("There are no apps to ignore."));
    // The assignment in the condition takes a new snapshot at each poll, and the last one serves
    // both the failure message and the check below.
    QTRY_VERIFY2((read = shownAccessibles(*window_)).contains(noneLeft), qPrintable(describe(read)));
    QVERIFY2(unreadTexts(*window_, read).isEmpty(), qPrintable(unreadTexts(*window_, read).join(u'|')));
}

void tst_ShelfSetupViews::restoringByKeyboardKeepsTheFocusOnTheCard()
{
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    KeyboardFocusRing ring;
    ring.setParentItem(window_->contentItem());
    // Looks the row up at each call, since restoring an app changes the rows, and gives null for a
    // row that is not there.
    const auto restoreButton = [this](int row) {
        QQuickItem* shown = item(QStringLiteral("ignoredApp%1").arg(row));
        return shown ? shown->findChild<QQuickItem*>(QStringLiteral("restoreButton")) : nullptr;
    };
    // The scene starts with exactly two ignored apps, in rows 0 and 1. The steps below count on
    // that.
    QVERIFY(restoreButton(1) && !restoreButton(2));

    // The last row's Restore: the focus goes to the one before it.
    tabTo(restoreButton(1));
    QTRY_VERIFY(ringed(restoreButton(1), ring));
    QTest::keyClick(window_.get(), Qt::Key_Space);
    // The row must be gone before the focus is judged, or the check could meet the state from
    // before the restore.
    QTRY_VERIFY(!restoreButton(1));
    QTRY_VERIFY(ringed(restoreButton(0), ring));
    // Both rows have a button of the same kind, so its accessible name proves that it belongs to
    // the app now in row 0.
    QCOMPARE(accessibleName(*window_->activeFocusItem()),
             QStringLiteral("Restore ") + item(QStringLiteral("ignoredApp0"))->property("name").toString());

    // The last ignored app: the focus goes to the card's Add App button, not to the page.
    QTest::keyClick(window_.get(), Qt::Key_Space);
    QTRY_VERIFY(item(QStringLiteral("ignoredEmpty"))->isVisible());
    QTRY_VERIFY(ringed(item(QStringLiteral("addIgnoredButton")), ring));
    QCOMPARE(accessibleName(*window_->activeFocusItem()), QStringLiteral("Add App…"));
    QVERIFY(fixture_->service().adoptIgnoredDates().isEmpty());
}

void tst_ShelfSetupViews::theImportSheetFitsASmallWindow()
{
    // Item and window are both resized, because resizing a window does not by itself resize the
    // items placed in its content.
    QQuickItem* scene = window_->contentItem()->childItems().constFirst();
    scene->setSize(QSizeF(700, 320));
    window_->resize(700, 320);
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    KeyboardFocusRing ring;
    ring.setParentItem(window_->contentItem());
    // Taller than the window: the casks to choose from, then four failures under the summary.
    for (const char* token : {"firefox", "rectangle", "someone/tools/firefox", "lulu"})
        fixture_->fail(QString::fromLatin1(token));
    // With the four failures set above, obsidian is the one chosen cask that can succeed, and
    // holding it keeps the running phase open.
    fixture_->hold(QStringLiteral("obsidian"));
    shelf().importChosen(fixture_->writeHomeFile(QStringLiteral("Brewfile"), ShelfSetupFixture::sampleBrewfile()));
    QTRY_VERIFY(popupVisible(QStringLiteral("importSheetPopup")));
    // The window less the room a sheet leaves around it.
    const qreal margin = window_->findChild<QObject*>(QStringLiteral("importSheetPopup"))->property("margin").toReal();
    QVERIFY(margin > 0);
    // With a margin of 20, for example, the sheet would have to lie within 660 by 280 pixels,
    // beginning at (20, 20).
    const QRectF inside = QRectF(QPointF(0, 0), QSizeF(window_->size())).adjusted(margin, margin, -margin, -margin);
    // Compares the sheet's whole rectangle in scene coordinates. A sheet that is not there gives
    // false, so this can be polled while it opens.
    const auto fits = [&] {
        QQuickItem* sheet = sheetView(QStringLiteral("importSheetPopup"));
        return sheet && inside.contains(sheet->mapRectToScene(QRectF(0, 0, sheet->width(), sheet->height())));
    };
    // Some item must have the focus. If it is a stop for Tab it has to be wholly in view, while a
    // container that merely holds the focus is let through.
    const auto focusShows = [this] {
        const QQuickItem* focused = window_->activeFocusItem();
        return focused && (!focused->activeFocusOnTab() || showsWhole(*focused));
    };
    const auto focusedOne = [this] { return QDebug::toString(window_->activeFocusItem()); };

    // Choosing: the answers show, and every control Tab reaches comes into view.
    QTRY_VERIFY(fits());
    QVERIFY(showsWhole(*item(QStringLiteral("installButton"))));
    QVERIFY(showsWhole(*item(QStringLiteral("dismissButton"))));
    QTRY_VERIFY2(focusShows(), qPrintable(focusedOne()));
    QQuickItem* box = nullptr;
    // Twelve stops lead through the sheet's controls, and each must have come into view before the
    // next Tab. box ends up as the last checkbox reached, and the check after the loop makes sure
    // there was one.
    for (int stop = 0; stop < 12; ++stop) {
        QTest::keyClick(window_.get(), Qt::Key_Tab);
        QTRY_VERIFY2(focusShows(), qPrintable(focusedOne()));
        if (window_->activeFocusItem()->objectName() == u"entryCheckBox")
            box = window_->activeFocusItem();
    }
    QVERIFY(box);

    // Return from a checkbox installs; the install waits at the second cask.
    tabTo(box);
    // The focus is on a checkbox and not on Install, so this shows that Return is answered by the
    // sheet as a whole.
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTRY_VERIFY(fixture_->executor().isHolding(QStringLiteral("obsidian")));
    QTRY_VERIFY(item(QStringLiteral("runningPhase"))->isVisible());
    QTRY_VERIFY(fits());
    QTRY_VERIFY2(focusShows(), qPrintable(focusedOne()));

    // Done: the summary and the failure above Done, which shows and has the focus.
    fixture_->executor().release(QStringLiteral("obsidian"));
    QTRY_VERIFY(item(QStringLiteral("donePhase"))->isVisible());
    // Proves that the case is a real one: the content wants more than the window's 320 pixels, so
    // fitting below means the sheet was held to the room there is and was not small to begin with.
    QTRY_VERIFY(sheetView(QStringLiteral("importSheetPopup"))->implicitHeight() > window_->height());
    QTRY_VERIFY(fits());
    QQuickItem* done = item(QStringLiteral("doneButton"));
    QTRY_VERIFY(showsWhole(*done));
    // The focus has to move to Done by itself, since the controls of the earlier phases are no
    // longer the ones to use.
    QTRY_COMPARE(window_->activeFocusItem(), done);
    QVERIFY2(focusShows(), qPrintable(focusedOne()));
}

// Supplies the main function, with the application object that windows need. The moc file is
// included after the class because a class with Q_OBJECT declared in a source file needs its
// generated code in that same file.
QTEST_MAIN(tst_ShelfSetupViews)
#include "tst_ShelfSetupViews.moc"

/*
 * Runs small QML snippets built from the design's controls in a window and works them with clicks,
 * keys and wheel turns. A fresh SnippetWindows fixture is made before each run of a test and
 * checked for warnings after it, and show() turns a snippet into a window that the test owns.
 * Tests find items by object name, act on them, then read properties, focus or the grabbed
 * picture. Effects that may come a few events later are awaited with the QTRY macros; plain
 * comparisons are used where the result must be there at once.
 */
#include "ViewTestSupport.h"

#include "views/design/DesignTokens.h"
#include "views/design/DialogPalette.h"
#include "views/design/KeyboardFocusRing.h"
#include "views/design/MenuKeyboard.h"

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cmath>
#include <functional>

// A statically linked QML plugin needs this reference to be linked in and registered; without it
// the snippets' import of Tarnova.Views.Design would have nothing to load.
Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)

using namespace tarnova;
using namespace tarnova::test;

// The design's controls in a real offscreen window, pressed with the mouse
// and the keyboard.
class tst_DesignControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init and cleanup around each run of a test, so every data row starts with its
    // own fixture.
    void init();
    void cleanup();
    void pillButtonTakesPressesOffItsTitle();
    void pillsAreAsHighAsAPillButton();
    void activityWheelDrawsEightTicksRoundAnEmptyCentre();
    void listJumpsToItsTopWhenThePageChanges();
    void sentinelRevealsWhenTheEndOfTheListComesIntoView();
    void fileDialogReadsInEitherAppearance_data();
    void fileDialogReadsInEitherAppearance();
    void menuKeysMoveBetweenEnabledItems_data();
    void menuKeysMoveBetweenEnabledItems();
    void popupMenuAnswersTheKeys_data();
    void popupMenuAnswersTheKeys();
    void aFocusedControlThatGoesHandsTheFocusOn_data();
    void aFocusedControlThatGoesHandsTheFocusOn();
    void theWheelMovesAViewUnderAHelpTip();

private:
    // The caller owns the window. Held in a local variable, it is destroyed when the test returns
    // and so before cleanup() lets go of the fixture.
    std::unique_ptr<QQuickWindow> show(const QByteArray& body) { return windows_->show(body); }

    std::unique_ptr<SnippetWindows> windows_;
};

void tst_DesignControls::aFocusedControlThatGoesHandsTheFocusOn_data()
{
    QTest::addColumn<QString>("focused");
    // The item whose property is switched off, which need not be the one with the focus: in the
    // row with "holder" the focused button disappears because its parent does.
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("backAtOnce");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hidden") << "second" << "second" << "visible" << false << "third";
    QTest::newRow("disabled") << "second" << "second" << "enabled" << false << "third";
    QTest::newRow("hidden with what holds it") << "second" << "holder" << "visible" << false << "third";
    // Nothing follows the third button, so the focus is expected to wrap round to the first.
    QTest::newRow("the last one hidden") << "third" << "third" << "visible" << false << "first";
    QTest::newRow("hidden and shown again") << "second" << "second" << "visible" << true << "second";
}

void tst_DesignControls::aFocusedControlThatGoesHandsTheFocusOn()
{
    QFETCH(QString, focused);
    QFETCH(QString, changed);
    QFETCH(QString, property);
    QFETCH(bool, backAtOnce);
    QFETCH(QString, expected);
    auto window = show(R"(
        Item {
            width: 400; height: 100
            Row {
                PillButton { objectName: "first"; title: "First" }
                Item {
                    objectName: "holder"
                    width: second.width; height: second.height
                    PillButton { id: second; objectName: "second"; title: "Second" }
                }
                PillButton { objectName: "third"; title: "Third" }
            }
            FocusRing {}
        }
    )");
    QVERIFY(window);
    QQuickItem* ring = findItem(*window, QStringLiteral("focusRing"));
    QVERIFY(ring);
    // Tab is used instead of setting the focus directly because the ring checked at the end
    // follows a focus moved from the keyboard. Six presses go twice round the three buttons, so a
    // focus that does not arrive fails the next check instead of looping for ever.
    for (int stop = 0; stop < 6 && window->activeFocusItem() != findItem(*window, focused); ++stop)
        QTest::keyClick(window.get(), Qt::Key_Tab);
    QCOMPARE(window->activeFocusItem(), findItem(*window, focused));

    QQuickItem* item = findItem(*window, changed);
    item->setProperty(qPrintable(property), false);
    // No events are processed between the two changes, so a control that is back at once has to
    // end up with the focus still on it.
    if (backAtOnce)
        item->setProperty(qPrintable(property), true);
    QQuickItem* neighbour = findItem(*window, expected);
    QTRY_COMPARE(window->activeFocusItem(), neighbour);
    // In the row that shows the control again, the focus can be right before a queued handover has
    // run. One more round of events brings such a late move to light.
    QCoreApplication::processEvents();
    QCOMPARE(window->activeFocusItem(), neighbour);
    // The keyboard had been moving the focus: the ring goes with it.
    QTRY_COMPARE(ring->property("target").value<QQuickItem*>(), neighbour);
    QVERIFY(ring->isVisible());
}

// A help tip carried under the pointer by the view it follows closes at the
// wheel's next notch, which moves the view rather than stopping at the tip.
void tst_DesignControls::theWheelMovesAViewUnderAHelpTip()
{
    // The content is 2000 high in a view of 200, so there is room to scroll, and a delay of 0 lets
    // the tip open without a wait.
    auto window = show(R"(
        Item {
            width: 300; height: 200
            Flickable {
                objectName: "view"
                anchors.fill: parent
                contentHeight: 2000
                Rectangle {
                    y: 40; width: 200; height: 30
                    HelpTip { objectName: "tip"; visible: true; text: "A tip under the pointer"; delay: 0 }
                }
            }
            FocusRing {}
        }
    )");
    QVERIFY(window);
    QQuickItem* view = findItem(*window, QStringLiteral("view"));
    QObject* tip = window->findChild<QObject*>(QStringLiteral("tip"));
    QVERIFY(view);
    QVERIFY(tip);
    // The tip has to be fully open before the wheel turns, or the notch would reach the view with
    // nothing in its way.
    QTRY_VERIFY(tip->property("opened").toBool());
    // Right over the tip, below its control.
    const QPointF over(100, 40 + 30 + 6 + 8);
    turnWheel(*view, over, false);
    // A single notch has to do both: close the tip and move the view.
    QTRY_VERIFY(!tip->property("visible").toBool());
    QTRY_VERIFY(view->property("contentY").toReal() > 0);
}

void tst_DesignControls::init()
{
    // These imports go with each snippet shown through this fixture, which is why the bodies in
    // the tests carry none.
    windows_ = std::make_unique<SnippetWindows>("import QtQuick\nimport QtQuick.Layouts\nimport Tarnova.Views.Design\n");
}

void tst_DesignControls::cleanup()
{
    // A test that passed its own checks still fails here if the fixture gathered warnings, and
    // their text becomes the failure message.
    QVERIFY2(windows_->warnings().isEmpty(), qPrintable(windows_->warnings().join(QLatin1Char('\n'))));
    windows_.reset();
}

void tst_DesignControls::pillButtonTakesPressesOffItsTitle()
{
    auto window = show(R"(
        PillButton { objectName: "export"; x: 10; y: 10; title: "Export" }
    )");
    QVERIFY(window);
    QQuickItem* pill = findItem(*window, QStringLiteral("export"));
    QVERIFY(pill);
    // The string form of the signal is needed because QQuickItem, the type at hand, declares no
    // clicked() that could be named by pointer.
    QSignalSpy pressed(pill, SIGNAL(clicked()));
    // Inside the capsule, left of the title's first glyph.
    click(*pill, QPointF(5, pill->height() / 2));
    QCOMPARE(pressed.count(), 1);
    click(*pill, QPointF(pill->width() - 5, pill->height() / 2));
    QCOMPARE(pressed.count(), 2);
    // Three points past the right edge the count has to stay at 2, which shows that the area
    // taking presses ends with the capsule.
    click(*pill, QPointF(pill->width() + 3, pill->height() / 2));
    QCOMPARE(pressed.count(), 2);
}

void tst_DesignControls::pillsAreAsHighAsAPillButton()
{
    auto window = show(R"(
        Column {
            WorkingPill { objectName: "working"; title: "Cleaning…" }
            StatusPill { objectName: "status"; title: "Cleaning…" }
            PillButton { objectName: "button"; title: "Cleaning…" }
        }
    )");
    QVERIFY(window);
    const qreal button = findItem(*window, QStringLiteral("button"))->height();
    // Rules out three controls that agree merely because none of them was laid out. They share one
    // title, so its text cannot be a cause of different heights.
    QVERIFY(button > 8);
    QCOMPARE(findItem(*window, QStringLiteral("working"))->height(), button);
    QCOMPARE(findItem(*window, QStringLiteral("status"))->height(), button);
}

void tst_DesignControls::activityWheelDrawsEightTicksRoundAnEmptyCentre()
{
    auto window = show(R"(
        Rectangle { anchors.fill: parent; color: "white" }
        ActivityWheel { x: 10; y: 10; width: 40; height: 40; color: "#ff0000" }
    )");
    QVERIFY(window);
    const QImage image = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
    // The picture is in device pixels and the layout in points, so positions are scaled before a
    // pixel is read.
    const qreal scale = image.width() / qreal(window->width());
    const auto at = [&](qreal x, qreal y) { return image.pixel(qRound(x * scale), qRound(y * scale)); };
    // On white, red stays at 255 and green falls as the tint grows, so a gap of 20 needs a tint of
    // about 8 percent. That is low enough to catch the faint ticks and still leaves plain white
    // out.
    const auto tinted = [](QRgb pixel) { return qRed(pixel) > qGreen(pixel) + 20; };
    // The centre and the corners stay clear; each tick's middle, 14 points
    // out from the centre every 45 degrees, is tinted, the last one solid.
    QVERIFY(!tinted(at(30, 30)));
    QVERIFY(!tinted(at(11, 11)));
    int ticks = 0;
    for (int tick = 0; tick < 8; ++tick) {
        // Angles run clockwise from the top around the wheel's centre at (30, 30): tick 0 is read
        // at (30, 16) and tick 2, at 90 degrees, at (44, 30).
        const qreal angle = qDegreesToRadians(tick * 45.0);
        ticks += tinted(at(30 + 14 * std::sin(angle), 30 - 14 * std::cos(angle))) ? 1 : 0;
    }
    QCOMPARE(ticks, 8);
    // The eighth tick, 45 degrees before the top, at about (20.1, 20.1). A green value below 40 on
    // white means it is at least 84 percent opaque.
    const QRgb last = at(30 - 14 * std::sin(qDegreesToRadians(45.0)), 30 - 14 * std::cos(qDegreesToRadians(45.0)));
    QVERIFY2(qGreen(last) < 40, qPrintable(QString::number(last, 16)));
}

void tst_DesignControls::listJumpsToItsTopWhenThePageChanges()
{
    auto window = show(R"(
        ListView {
            id: list
            objectName: "list"
            property string page: "installed"
            width: 200; height: 100
            model: 100
            delegate: Text { text: "row"; height: 20 }
            ResetScrollOnChange { flickable: list; trigger: list.page }
        }
    )");
    QVERIFY(window);
    QQuickItem* list = findItem(*window, QStringLiteral("list"));
    QVERIFY(list);
    list->setProperty("contentY", 400);
    // Setting the value the property already has is no change, so the list must stay where it is.
    list->setProperty("page", QStringLiteral("installed"));
    QCOMPARE(list->property("contentY").toReal(), 400.0);
    list->setProperty("page", QStringLiteral("updates"));
    // Compared at once and without waiting: the new page must have moved the list by the time
    // setProperty returns.
    QCOMPARE(list->property("contentY").toReal(), 0.0);
}

void tst_DesignControls::sentinelRevealsWhenTheEndOfTheListComesIntoView()
{
    auto window = show(R"(
        ListView {
            id: list
            objectName: "list"
            property int revealed: 0
            width: 200; height: 100
            model: 50
            delegate: Text { text: "row"; height: 20 }
            footer: RevealSentinel { width: list.width; flickable: list; onReveal: list.revealed += 1 }
        }
    )");
    QVERIFY(window);
    QQuickItem* list = findItem(*window, QStringLiteral("list"));
    QVERIFY(list);
    // Lets queued events run first, so that a reveal which is merely late would be counted here.
    QTest::qWait(0);
    QCOMPARE(list->property("revealed").toInt(), 0);
    list->setProperty("contentY", 500);
    QTest::qWait(0);
    QCOMPARE(list->property("revealed").toInt(), 0);
    // Fifty rows of 20 put the sentinel at 1000. With one point for the sentinel and a view of
    // 100, this is offset 901, where the sentinel shows at the very bottom.
    list->setProperty("contentY", 50 * 20 + 1 - 100);
    QTRY_COMPARE(list->property("revealed").toInt(), 1);
    // The view now ends at 950, short of the sentinel, and leaving must not count as a reveal.
    list->setProperty("contentY", 850);
    QTest::qWait(0);
    QCOMPARE(list->property("revealed").toInt(), 1);
    // Coming back into view asks again, as the list may have grown meanwhile.
    list->setProperty("contentY", 0);
    QTest::qWait(0);
    list->setProperty("contentY", 50 * 20 + 1 - 100);
    QTRY_COMPARE(list->property("revealed").toInt(), 2);
}

namespace {

// The first shown item in the tree that `matches`.
QQuickItem* findShown(QQuickItem* item, const std::function<bool(QQuickItem*)>& matches)
{
    // A hidden item is skipped together with its children, which cannot be shown either. Null is
    // accepted so that an object property that turned out empty simply finds nothing.
    if (!item || !item->isVisible())
        return nullptr;
    if (matches(item))
        return item;
    // Depth first, in child order: a match deep inside an earlier child wins over a later sibling.
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findShown(child, matches))
            return found;
    return nullptr;
}

// An item without a text property reads as an empty string, so searching for an empty text would
// match the first shown item.
QQuickItem* findText(QQuickItem* item, const QString& text)
{
    return findShown(item, [&text](QQuickItem* each) { return each->property("text").toString() == text; });
}

// The contrast of the darkest and the lightest pixel where the item lies.
double measuredContrast(const QImage& image, const QQuickItem& item)
{
    // Scene coordinates are used directly as pixel positions, so the picture must have one pixel
    // per point.
    const QRectF area = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    const QRect pixels = area.toAlignedRect().intersected(image.rect());
    // The start values are the wrong way round on purpose of the search: the first pixel replaces
    // both. With no pixels at all the result is 0.05 / 1.05, far below any passing ratio, so an
    // item outside the picture fails.
    double darkest = 1, lightest = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const double luminance = relativeLuminance(image.pixelColor(x, y));
            darkest = std::min(darkest, luminance);
            lightest = std::max(lightest, luminance);
        }
    // The WCAG contrast ratio: black beside white gives 1.05 / 0.05 = 21, and an area of one
    // colour gives 1.
    return (lightest + 0.05) / (darkest + 0.05);
}

// Antialiasing only softens a shape towards what is behind it, and the thin
// strokes of a small glyph may never reach its full colour: a picture may
// read this much below the 4.5:1 that the palette keeps.
constexpr double antialiasingTolerance = 0.5;

} // namespace

void tst_DesignControls::fileDialogReadsInEitherAppearance_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void tst_DesignControls::fileDialogReadsInEitherAppearance()
{
    QFETCH(bool, dark);
    // Declared before the window, so the folder is removed after the window that lists it is gone.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char* name : {"Apps.Brewfile", "Other.Brewfile"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The fixture's appearance goes before the next is installed, so that the
    // theme below is set on the test's own.
    windows_.reset();
    windows_ = std::make_unique<SnippetWindows>("import QtQuick\nimport QtQuick.Dialogs\nimport Tarnova.Views.Design\n");
    // The application keeps the platform's light palette, as it does where
    // the desktop is as light as the appearance: the dialog takes the
    // design's colours all the same.
    QCOMPARE(QGuiApplication::palette(), QPalette());
    Appearance::shared().settings()->setTheme(dark ? AppTheme::dark : AppTheme::light);
    // The snippet is joined from pieces to insert the folder's address. The encoded form escapes
    // quotes and spaces, which could otherwise end or break the QML string.
    auto window = show(QByteArrayLiteral(R"(
        Item {
            id: root
            width: 800; height: 600
            FileDialog {
                id: dialog; objectName: "dialog"; title: "Export a Brewfile"; fileMode: FileDialog.SaveFile
                parentWindow: root.Window.window
                currentFolder: ")") + QUrl::fromLocalFile(folder.path()).toEncoded() + QByteArrayLiteral(R"("
            }
            DialogPalette { dialog: dialog }
        }
    )"));
    QVERIFY(window);
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("dialog"));
    QVERIFY(dialog);
    QVERIFY(QMetaObject::invokeMethod(dialog, "open"));
    // The dialog is looked for in the window's own item tree, so the test relies on one drawn by
    // Qt Quick inside this window, not on a separate native dialog.
    QQuickItem* root = window->contentItem();
    // The first row is the chosen one.
    QQuickItem* chosen = nullptr;
    // The check is retried until the row appears, as the folder's files may be listed after the
    // dialog opens. The assignment inside it keeps the item that was found.
    QTRY_VERIFY((chosen = findText(root, QStringLiteral("Apps.Brewfile"))));
    const DialogPalettes palettes = dialogPalettes(dark);
    QTRY_COMPARE(chosen->property("color").value<QColor>(), palettes.dialog.color(QPalette::HighlightedText));

    // Each item is kept with a readable name so that a failure says which part of the dialog is
    // too faint.
    QList<std::pair<QString, QQuickItem*>> measured{{QStringLiteral("the chosen row"), chosen}};
    // The title on its band and the footer's labels, in the design's ink.
    for (const QString& text : {QStringLiteral("Export a Brewfile"), QStringLiteral("File name"), QStringLiteral("Filter")}) {
        QQuickItem* label = findText(root, text);
        QVERIFY2(label, qPrintable(text));
        QCOMPARE(label->property("color").value<QColor>(), palettes.dialog.color(QPalette::WindowText));
        measured.append({text, label});
    }
    // The path bar's last folder and a separator before it.
    QQuickItem* bar = findShown(root, [](QQuickItem* item) { return item->inherits("QQuickFolderBreadcrumbBar"); });
    QVERIFY(bar);
    const QString folderName = QFileInfo(folder.path()).fileName();
    QQuickItem* crumb = findText(bar->property("contentItem").value<QQuickItem*>(), folderName);
    QVERIFY2(crumb, qPrintable(folderName));
    measured.append({QStringLiteral("the path bar's folder"), crumb});
    QQuickItem* separator = findShown(bar->property("contentItem").value<QQuickItem*>(),
                                      [](QQuickItem* item) { return item->inherits("QQuickIconImage"); });
    QVERIFY(separator);
    measured.append({QStringLiteral("a path bar separator"), separator});
    // The arrow that goes up a folder, without the edge of its button.
    QQuickItem* up = bar->property("upButton").value<QQuickItem*>();
    QVERIFY(up);
    measured.append({QStringLiteral("the up arrow"), up->property("contentItem").value<QQuickItem*>()});

    // Up to here colours were read as properties. What follows is measured in the picture, so the
    // window has to come to rest before it is grabbed.
    QVERIFY(settle(*window));
    const QImage shown = window->grabWindow();
    for (const auto& [what, item] : std::as_const(measured)) {
        const double ratio = measuredContrast(shown, *item);
        // The limit works out at 4.5 - 0.5 = 4.0, applied to the lightest and darkest pixel within
        // each item.
        QVERIFY2(ratio >= 4.5 - antialiasingTolerance,
                 qPrintable(QStringLiteral("%1 reads %2:1").arg(what).arg(ratio, 0, 'f', 2)));
    }
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
}

void tst_DesignControls::menuKeysMoveBetweenEnabledItems_data()
{
    QTest::addColumn<QList<bool>>("enabled");
    // In this column -1 means that no item is current, while a target of -1 means that the key
    // moves nowhere.
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("target");
    const QList<bool> all{true, true, true};
    const QList<bool> middleOff{true, false, true};
    QTest::newRow("down") << all << 0 << 1 << 1;
    QTest::newRow("up") << all << 2 << -1 << 1;
    QTest::newRow("down from none: the first") << all << -1 << 1 << 0;
    QTest::newRow("up from none: the last") << all << -1 << -1 << 2;
    // Stepping down from 0 meets the disabled item 1 and goes on to 2. With nothing enabled
    // further on, as in the "only disabled below" row, the answer is -1 and there is no wrap to
    // the other end.
    QTest::newRow("down past a disabled item") << middleOff << 0 << 1 << 2;
    QTest::newRow("up past a disabled item") << middleOff << 2 << -1 << 0;
    QTest::newRow("down at the end stays") << all << 2 << 1 << -1;
    QTest::newRow("up at the top stays") << all << 0 << -1 << -1;
    QTest::newRow("only disabled below") << QList<bool>{true, false} << 0 << 1 << -1;
    QTest::newRow("first disabled: down from none") << QList<bool>{false, true} << -1 << 1 << 1;
    QTest::newRow("no items") << QList<bool>{} << -1 << 1 << -1;
    // An index past the end is treated like no current item, so stepping down begins at the first.
    QTest::newRow("a current beyond the items") << all << 7 << 1 << 0;
}

void tst_DesignControls::menuKeysMoveBetweenEnabledItems()
{
    QFETCH(QList<bool>, enabled);
    QFETCH(int, current);
    QFETCH(int, step);
    QFETCH(int, target);
    QCOMPARE(menuKeyTarget(enabled, current, step), target);
}

void tst_DesignControls::popupMenuAnswersTheKeys_data()
{
    // The keys are sent after the menu was opened from the keyboard, so they start with the focus
    // on Info. Down then lands on Uninstall, because Update is disabled.
    QTest::addColumn<QList<int>>("keys");
    // The item chosen by name, or empty for none.
    QTest::addColumn<QString>("chosen");
    QTest::newRow("Return on the first") << QList<int>{Qt::Key_Return} << "Info";
    QTest::newRow("Down past the disabled item, Return")
        << QList<int>{Qt::Key_Down, Qt::Key_Enter} << "Uninstall";
    QTest::newRow("Down at the end stays") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "Uninstall";
    QTest::newRow("Down, Up, Space") << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Space} << "Info";
    QTest::newRow("Escape") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << "";
}

void tst_DesignControls::popupMenuAnswersTheKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, chosen);
    // Each enabled item stores its title in root.chosen before closing the menu, so the choice can
    // still be read once the menu has gone. Escape closes it without a choice.
    auto window = show(R"(
        id: root
        property string chosen
        FocusRing { parent: root.Window.contentItem }
        PillButton { objectName: "field"; x: 10; y: 10; title: "Before" }
        PillButton {
            id: opener; objectName: "opener"; x: 120; y: 10; title: "More"
            onClicked: menu.open()
        }
        PopupMenu {
            id: menu; objectName: "menu"; y: 50; title: "More actions"; opener: opener
            Column {
                PillButton { objectName: "Info"; title: "Info"; onClicked: { root.chosen = title; menu.close() } }
                PillButton { objectName: "Update"; title: "Update"; enabled: false }
                Item { width: 10; height: 6 }
                PillButton { objectName: "Uninstall"; title: "Uninstall"; onClicked: { root.chosen = title; menu.close() } }
            }
        }
    )");
    QVERIFY(window);
    // Focus and key handling depend on the window being active, so the test waits for that before
    // it sends any key.
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* opener = findItem(*window, QStringLiteral("opener"));
    auto* ring = window->findChild<KeyboardFocusRing*>();
    QVERIFY(opener && ring);
    auto* menu = window->findChild<QObject*>(QStringLiteral("menu"));
    QVERIFY(menu);
    const auto focusedName = [&window] {
        QQuickItem* item = window->activeFocusItem();
        return item ? accessibleName(*item) : QString();
    };

    // From the keyboard: Tab to the button, Space opens the menu on its first item, ringed.
    findItem(*window, QStringLiteral("field"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QCOMPARE(window->activeFocusItem(), opener);
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTRY_VERIFY(menu->property("opened").toBool());
    QTRY_COMPARE(focusedName(), QStringLiteral("Info"));
    QTRY_COMPARE(ring->target(), window->activeFocusItem());
    // A screen reader hears the menu's name around its items.
    auto* content = menu->property("contentItem").value<QQuickItem*>();
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(content);
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::PopupMenu);
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("More actions"));

    for (const int key : std::as_const(keys))
        QTest::keyClick(window.get(), Qt::Key(key));
    QTRY_VERIFY(!menu->property("visible").toBool());
    // Reads the property from the snippet's root, which has to stay the first child of the content
    // item; the focus ring is parented to that same item.
    QCOMPARE(window->contentItem()->childItems().first()->property("chosen").toString(), chosen);
    // The keyboard goes back to the button, ringed again.
    QTRY_COMPARE(window->activeFocusItem(), opener);
    QTRY_COMPARE(ring->target(), opener);

    // A click opens it on no item; Down starts at the first.
    click(*opener, QPointF(opener->width() / 2, opener->height() / 2));
    QTRY_VERIFY(menu->property("opened").toBool());
    // After a click the menu itself holds the focus and not an item. Down then goes to the first
    // enabled item, as in the "down from none" row of the table above.
    QCOMPARE(window->activeFocusItem(), content);
    QTest::keyClick(window.get(), Qt::Key_Down);
    QCOMPARE(focusedName(), QStringLiteral("Info"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
    // Closing must hand the focus back to the opener after a mouse opening as well.
    QTRY_COMPARE(window->activeFocusItem(), opener);
}

// As the test class is declared in this .cpp file, its generated .moc has to be included below it.
QTEST_MAIN(tst_DesignControls)
#include "tst_DesignControls.moc"

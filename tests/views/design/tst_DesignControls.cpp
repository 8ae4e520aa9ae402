#include "ViewTestSupport.h"

#include "views/design/DesignTokens.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cmath>

Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)

using namespace tarnova;
using namespace tarnova::test;

// The design's controls in a real offscreen window, pressed with the mouse.
class tst_DesignControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pillButtonTakesPressesOffItsTitle();
    void pillsAreAsHighAsAPillButton();
    void activityWheelDrawsEightTicksRoundAnEmptyCentre();
    void listJumpsToItsTopWhenThePageChanges();
    void sentinelRevealsWhenTheEndOfTheListComesIntoView();
    void fileDialogTextsTakeTheApplicationPalette();

private:
    std::unique_ptr<QQuickWindow> show(const QByteArray& body) { return windows_->show(body); }

    std::unique_ptr<SnippetWindows> windows_;
};

void tst_DesignControls::init()
{
    windows_ = std::make_unique<SnippetWindows>("import QtQuick\nimport QtQuick.Layouts\nimport Tarnova.Views.Design\n");
}

void tst_DesignControls::cleanup()
{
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
    QSignalSpy pressed(pill, SIGNAL(clicked()));
    // Inside the capsule, left of the title's first glyph.
    click(*pill, QPointF(5, pill->height() / 2));
    QCOMPARE(pressed.count(), 1);
    click(*pill, QPointF(pill->width() - 5, pill->height() / 2));
    QCOMPARE(pressed.count(), 2);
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
    const qreal scale = image.width() / qreal(window->width());
    const auto at = [&](qreal x, qreal y) { return image.pixel(qRound(x * scale), qRound(y * scale)); };
    const auto tinted = [](QRgb pixel) { return qRed(pixel) > qGreen(pixel) + 20; };
    // The centre and the corners stay clear; each tick's middle, 14 points
    // out from the centre every 45 degrees, is tinted, the last one solid.
    QVERIFY(!tinted(at(30, 30)));
    QVERIFY(!tinted(at(11, 11)));
    int ticks = 0;
    for (int tick = 0; tick < 8; ++tick) {
        const qreal angle = qDegreesToRadians(tick * 45.0);
        ticks += tinted(at(30 + 14 * std::sin(angle), 30 - 14 * std::cos(angle))) ? 1 : 0;
    }
    QCOMPARE(ticks, 8);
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
    list->setProperty("page", QStringLiteral("installed"));
    QCOMPARE(list->property("contentY").toReal(), 400.0);
    list->setProperty("page", QStringLiteral("updates"));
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
    QTest::qWait(0);
    QCOMPARE(list->property("revealed").toInt(), 0);
    list->setProperty("contentY", 500);
    QTest::qWait(0);
    QCOMPARE(list->property("revealed").toInt(), 0);
    list->setProperty("contentY", 50 * 20 + 1 - 100);
    QTRY_COMPARE(list->property("revealed").toInt(), 1);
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

// The first shown item in the tree whose text is `text`.
QQuickItem* findText(QQuickItem* item, const QString& text)
{
    if (item->isVisible() && item->property("text").toString() == text)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findText(child, text))
            return found;
    return nullptr;
}

} // namespace

void tst_DesignControls::fileDialogTextsTakeTheApplicationPalette()
{
    // The design's dark palette, as the application sets it.
    QPalette dark(resolvedColor(ColorToken::ink, true), resolvedColor(ColorToken::surfaceSolid, true));
    const auto restore = qScopeGuard([] { QGuiApplication::setPalette(QPalette()); });
    QGuiApplication::setPalette(dark);
    windows_ = std::make_unique<SnippetWindows>("import QtQuick\nimport QtQuick.Dialogs\nimport Tarnova.Views.Design\n");
    auto window = show(R"(
        Item {
            id: root
            width: 800; height: 600
            FileDialog {
                id: dialog; objectName: "dialog"; title: "Export a Brewfile"; fileMode: FileDialog.SaveFile
                parentWindow: root.Window.window
            }
            DialogPalette { dialog: dialog }
        }
    )");
    QVERIFY(window);
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("dialog"));
    QVERIFY(dialog);
    QVERIFY(QMetaObject::invokeMethod(dialog, "open"));
    // The title on its band and the footer's labels: each in the palette's
    // text colour, not the style's own dark one.
    for (const QString& text : {QStringLiteral("Export a Brewfile"), QStringLiteral("File name"), QStringLiteral("Filter")}) {
        QQuickItem* label = nullptr;
        QTRY_VERIFY2((label = findText(window->contentItem(), text)), qPrintable(text));
        QTRY_COMPARE(label->property("color").value<QColor>(), dark.color(QPalette::WindowText));
    }
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
}

QTEST_MAIN(tst_DesignControls)
#include "tst_DesignControls.moc"

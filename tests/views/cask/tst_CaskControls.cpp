#include "OperationFixture.h"
#include "ViewTestSupport.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cmath>

Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_FixturesPlugin)

using namespace tarnova;
using namespace tarnova::test;

// The controls in a real offscreen window, pressed with the mouse.
class tst_CaskControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void capsuleButtonTakesPressesOnItsCapsuleOnly();
    void iconButtonIsAtLeast44Wide();
    void pillButtonTakesPressesOffItsTitle();
    void pillsAreAsHighAsAPillButton();
    void compactOperationCapsuleIsAtLeast224Wide();
    void activityWheelDrawsEightTicksRoundAnEmptyCentre();
    void cancelButtonCancelsThroughTheExecutor();
    void cancelButtonStaysWhenTheExecutorHasNoProcess();
    void listJumpsToItsTopWhenThePageChanges();
    void sentinelRevealsWhenTheEndOfTheListComesIntoView();

private:
    std::unique_ptr<QQuickWindow> show(const QByteArray& body);

    std::unique_ptr<ScopedAppearance> appearance_;
    std::unique_ptr<WarningCollector> warnings_;
    std::unique_ptr<QQmlEngine> engine_;
};

void tst_CaskControls::init()
{
    appearance_ = std::make_unique<ScopedAppearance>();
    warnings_ = std::make_unique<WarningCollector>();
    engine_ = std::make_unique<QQmlEngine>();
    configureEngine(*engine_);
    warnings_->watch(*engine_);
}

void tst_CaskControls::cleanup()
{
    QVERIFY2(warnings_->warnings().isEmpty(), qPrintable(warnings_->warnings().join(QLatin1Char('\n'))));
    engine_.reset();
    warnings_.reset();
    appearance_.reset();
}

std::unique_ptr<QQuickWindow> tst_CaskControls::show(const QByteArray& body)
{
    const QByteArray source = "import QtQuick\nimport QtQuick.Layouts\nimport Tarnova.Views.Cask\n"
                              "import Tarnova.Views.Design\nimport Tarnova.Views.Fixtures\n"
                              "Item {\n  width: 600; height: 300\n"
        + body + "\n}\n";
    QStringList errors;
    auto window = showSource(*engine_, source, &errors);
    if (!errors.isEmpty())
        qWarning().noquote() << errors.join(QLatin1Char('\n'));
    return window;
}

void tst_CaskControls::capsuleButtonTakesPressesOnItsCapsuleOnly()
{
    auto window = show(R"(
        ActionCapsuleButton { objectName: "install"; x: 10; y: 10; actionStyle: ActionStyle.Install }
        ActionCapsuleButton { objectName: "disabled"; x: 10; y: 60; actionStyle: ActionStyle.Update; enabled: false }
    )");
    QVERIFY(window);
    QQuickItem* install = findItem(*window, QStringLiteral("install"));
    QQuickItem* disabled = findItem(*window, QStringLiteral("disabled"));
    QVERIFY(install && disabled);
    QCOMPARE(install->height(), 28.0);
    QSignalSpy installed(install, SIGNAL(clicked()));
    QSignalSpy blocked(disabled, SIGNAL(clicked()));

    // The 22-point padding before the symbol is part of the button.
    click(*install, QPointF(6, 14));
    QCOMPARE(installed.count(), 1);
    // The corner outside the capsule's rounding is not.
    click(*install, QPointF(1, 1));
    QCOMPARE(installed.count(), 1);
    click(*disabled, QPointF(disabled->width() / 2, 14));
    QCOMPARE(blocked.count(), 0);
}

void tst_CaskControls::iconButtonIsAtLeast44Wide()
{
    auto window = show(R"(
        RowLayout {
            width: 40
            ActionCapsuleIconButton { objectName: "open"; actionStyle: ActionStyle.Open }
        }
    )");
    QVERIFY(window);
    QQuickItem* open = findItem(*window, QStringLiteral("open"));
    QVERIFY(open);
    QCOMPARE(open->width(), 44.0);
    QSignalSpy opened(open, SIGNAL(clicked()));
    click(*open, QPointF(22, 14));
    QCOMPARE(opened.count(), 1);
}

void tst_CaskControls::pillButtonTakesPressesOffItsTitle()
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

void tst_CaskControls::pillsAreAsHighAsAPillButton()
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

void tst_CaskControls::compactOperationCapsuleIsAtLeast224Wide()
{
    auto window = show(R"(
        OperationFixture { id: fixture }
        CaskOperationCapsule { objectName: "queued"; operation: fixture.watcher("queued") }
        RowLayout {
            y: 40; width: 500
            CaskOperationCapsule { objectName: "wide"; operation: fixture.watcher("preparing"); fullWidth: true }
        }
    )");
    QVERIFY(window);
    QCOMPARE(findItem(*window, QStringLiteral("queued"))->width(), 224.0);
    QCOMPARE(findItem(*window, QStringLiteral("queued"))->height(), 28.0);
    QCOMPARE(findItem(*window, QStringLiteral("wide"))->width(), 500.0);
}

void tst_CaskControls::activityWheelDrawsEightTicksRoundAnEmptyCentre()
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

void tst_CaskControls::cancelButtonCancelsThroughTheExecutor()
{
    auto window = show(R"(
        OperationFixture { id: fixture; objectName: "fixture" }
        CaskOperationCapsule { x: 10; y: 10; operation: fixture.watcher("downloadingBytes") }
    )");
    QVERIFY(window);
    auto* fixture = window->findChild<OperationFixture*>(QStringLiteral("fixture"));
    QQuickItem* cancel = findItem(*window, QStringLiteral("cancelOperationButton"));
    QVERIFY(fixture && cancel && cancel->isVisible());
    QCOMPARE(findItem(*window, QStringLiteral("byteLabel"))->property("text").toString(),
             QStringLiteral("48.3 / 126 MB"));

    click(*cancel, QPointF(cancel->width() / 2, cancel->height() / 2));

    QCOMPARE(fixture->executor().cancelled, QStringList{QStringLiteral("downloadingBytes")});
    QVERIFY(fixture->store().state(QStringLiteral("downloadingBytes"))->asRunning()->cancellationRequested);
    QTRY_VERIFY(!cancel->isVisible());
    QCOMPARE(findItem(*window, QStringLiteral("statusLabel"))->property("text").toString(), QStringLiteral("Canceling…"));
}

void tst_CaskControls::cancelButtonStaysWhenTheExecutorHasNoProcess()
{
    auto window = show(R"(
        OperationFixture { id: fixture; objectName: "fixture" }
        CaskOperationCapsule { x: 10; y: 10; operation: fixture.watcher("checkingDownload") }
    )");
    QVERIFY(window);
    auto* fixture = window->findChild<OperationFixture*>(QStringLiteral("fixture"));
    fixture->executor().running.clear();
    QQuickItem* cancel = findItem(*window, QStringLiteral("cancelOperationButton"));
    QVERIFY(cancel);

    click(*cancel, QPointF(cancel->width() / 2, cancel->height() / 2));

    QCOMPARE(fixture->executor().cancelled, QStringList{QStringLiteral("checkingDownload")});
    QVERIFY(!fixture->store().state(QStringLiteral("checkingDownload"))->asRunning()->cancellationRequested);
    QVERIFY(cancel->isVisible());
}

void tst_CaskControls::listJumpsToItsTopWhenThePageChanges()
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

void tst_CaskControls::sentinelRevealsWhenTheEndOfTheListComesIntoView()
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

QTEST_MAIN(tst_CaskControls)
#include "tst_CaskControls.moc"

/*
 * Shows small QML snippets in windows, sends mouse clicks to items found by object name, and
 * checks sizes, signals and labels afterwards. Each test gets a new snippet host from init and
 * ends in cleanup, which fails the test if its QML raised a warning. The two cancel tests follow a
 * click further, to the fixture's executor, and then look at the store and the capsule.
 */
#include "OperationFixture.h"
#include "ViewTestSupport.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Static QML plugins are linked in only when something refers to them. These lines do that, and
// without them the imports in init would not resolve.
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
    void compactOperationCapsuleIsAtLeast224Wide();
    void cancelButtonCancelsThroughTheExecutor();
    void cancelButtonStaysWhenTheExecutorHasNoProcess();

private:
    std::unique_ptr<QQuickWindow> show(const QByteArray& body) { return windows_->show(body); }

    std::unique_ptr<SnippetWindows> windows_;
};

void tst_CaskControls::init()
{
    windows_ = std::make_unique<SnippetWindows>("import QtQuick\nimport QtQuick.Layouts\nimport Tarnova.Views.Cask\n"
                                                "import Tarnova.Views.Fixtures\n");
}

void tst_CaskControls::cleanup()
{
    QVERIFY2(windows_->warnings().isEmpty(), qPrintable(windows_->warnings().join(QLatin1Char('\n'))));
    windows_.reset();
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
    // Half of this height gives a rounding of 14 with its centre at (14, 14). The point (6, 14)
    // lies 8 from it and is inside; (1, 1) lies about 18.4 from it and is outside, though within
    // the item's rectangle.
    QCOMPARE(install->height(), 28.0);
    // The string syntax is needed because the items are known here just as QQuickItem, which has
    // no clicked signal to point at.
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
    // A 40-wide row offers less than the button's minimum. The button has to keep its 44 and stick
    // out instead of shrinking to fit.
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

void tst_CaskControls::compactOperationCapsuleIsAtLeast224Wide()
{
    // The first capsule is in no layout, so it gets its own compact width. The second stands in a
    // 500-wide row, where fullWidth makes it take the whole row instead of 224.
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

    // The fixture's case name is also the cask's token, so the same string finds the entry in the
    // executor's list and in the store.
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
    // With no process to stop, the executor still records the request, but the store must not be
    // marked, or the capsule would say Canceling… for a run that goes on. The button stays so that
    // it can be pressed again.
    fixture->executor().running.clear();
    QQuickItem* cancel = findItem(*window, QStringLiteral("cancelOperationButton"));
    QVERIFY(cancel);

    click(*cancel, QPointF(cancel->width() / 2, cancel->height() / 2));

    QCOMPARE(fixture->executor().cancelled, QStringList{QStringLiteral("checkingDownload")});
    QVERIFY(!fixture->store().state(QStringLiteral("checkingDownload"))->asRunning()->cancellationRequested);
    QVERIFY(cancel->isVisible());
}

QTEST_MAIN(tst_CaskControls)
#include "tst_CaskControls.moc"

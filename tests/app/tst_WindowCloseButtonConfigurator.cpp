// The main window's close button and its becoming active, on real windows.

#include "app/WindowCloseButtonConfigurator.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

using namespace tarnova;

// The tests attach the configurator to real windows and read the two counters its actions raise.
// Activation is reported through the event loop, so a test waits for it before it trusts a
// counter.
class tst_WindowCloseButtonConfigurator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeAsksInsteadOfClosing();
    void becomingActiveRunsTheHookEachTime();
    void alreadyActiveRunsTheHookAtOnce();
    void attachingTheSameWindowAgainChangesNothing();
    void movingToAnotherWindowGivesTheFirstItsCloseBack();
};

namespace {

struct Hooks {
    int closes = 0;
    int becameKey = 0;
    // Both actions hold this, so a Hooks has to stay at the address where it was built. The
    // counters stand above the configurator and are therefore initialised before it can call an
    // action.
    WindowCloseButtonConfigurator configurator{[this] { ++closes; }, [this] { ++becameKey; }};
};

std::unique_ptr<QWindow> shownWindow()
{
    auto window = std::make_unique<QWindow>();
    window->resize(200, 120);
    window->show();
    return window;
}

} // namespace

void tst_WindowCloseButtonConfigurator::closeAsksInsteadOfClosing()
{
    Hooks hooks;
    const std::unique_ptr<QWindow> window = shownWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    hooks.configurator.attach(window.get());

    // What the window system's close button sends.
    QVERIFY(!window->close());
    QCOMPARE(hooks.closes, 1);
    QVERIFY(window->isVisible());

    // Detached, the window closes as any other.
    hooks.configurator.detach();
    QVERIFY(window->close());
    QCOMPARE(hooks.closes, 1);
    QVERIFY(!window->isVisible());
}

void tst_WindowCloseButtonConfigurator::becomingActiveRunsTheHookEachTime()
{
    Hooks hooks;
    const std::unique_ptr<QWindow> window = shownWindow();
    const std::unique_ptr<QWindow> other = shownWindow();
    QVERIFY(QTest::qWaitForWindowExposed(other.get()));
    other->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    // By now other is known to be the active window, so attaching to window must not count as an
    // activation.
    hooks.configurator.attach(window.get());
    QCOMPARE(hooks.becameKey, 0);

    window->requestActivate();
    QTRY_COMPARE(hooks.becameKey, 1);
    // The activation has to leave window first; without that a second request would change nothing
    // and the count would stay at 1.
    other->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    window->requestActivate();
    QTRY_COMPARE(hooks.becameKey, 2);
}

void tst_WindowCloseButtonConfigurator::alreadyActiveRunsTheHookAtOnce()
{
    Hooks hooks;
    const std::unique_ptr<QWindow> window = shownWindow();
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    hooks.configurator.attach(window.get());
    // Compared without waiting: the hook has to have run before attach() returned.
    QCOMPARE(hooks.becameKey, 1);
}

void tst_WindowCloseButtonConfigurator::attachingTheSameWindowAgainChangesNothing()
{
    Hooks hooks;
    const std::unique_ptr<QWindow> window = shownWindow();
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    for (int update = 0; update < 3; ++update) {
        // Each round swaps in new actions and attaches the same window. Only the first attach may
        // run the activation hook, so the count ends at 1, not 3.
        hooks.configurator.update([&hooks] { hooks.closes += 10; }, [&hooks] { ++hooks.becameKey; });
        hooks.configurator.attach(window.get());
    }
    QCOMPARE(hooks.becameKey, 1);
    // The close is redirected once, to the action given last.
    window->close();
    // One call of the replaced action adds 10. The action from the constructor would give 1, and a
    // close redirected three times 30.
    QCOMPARE(hooks.closes, 10);
}

void tst_WindowCloseButtonConfigurator::movingToAnotherWindowGivesTheFirstItsCloseBack()
{
    Hooks hooks;
    const std::unique_ptr<QWindow> first = shownWindow();
    const std::unique_ptr<QWindow> second = shownWindow();
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    hooks.configurator.attach(first.get());
    hooks.configurator.attach(second.get());
    QCOMPARE(hooks.configurator.observedWindow(), second.get());

    // The second window may have been active when it was attached, which would already have run
    // the hook, so only a change from here on counts.
    const int becameKey = hooks.becameKey;
    first->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(first.get()));
    QCOMPARE(hooks.becameKey, becameKey);
    QVERIFY(first->close());
    QVERIFY(!second->close());
    QCOMPARE(hooks.closes, 1);
}

QTEST_MAIN(tst_WindowCloseButtonConfigurator)
#include "tst_WindowCloseButtonConfigurator.moc"

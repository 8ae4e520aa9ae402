// Start-up work that waits for the main window's first frame: it runs once,
// on the GUI thread, only after a frame is on screen, and not at all once
// the window is gone.

#include "app/AfterFirstFrame.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace tarnova;

class tst_AfterFirstFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOnceAfterTheFirstFrame();
    void runsNothingForAWindowGoneBeforeItsFirstFrame();
};

void tst_AfterFirstFrame::runsOnceAfterTheFirstFrame()
{
    QQuickWindow window;
    window.resize(120, 80);
    window.setColor(Qt::white);
    int frames = 0;
    connect(&window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
    int runs = 0;
    int framesWhenRun = -1;
    bool onGuiThread = false;
    afterFirstFrame(window, [&] {
        ++runs;
        framesWhenRun = frames;
        onGuiThread = QThread::currentThread() == qApp->thread();
    });
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);

    window.show();
    QTRY_COMPARE(runs, 1);
    QVERIFY(framesWhenRun >= 1);
    QVERIFY(onGuiThread);

    // Later frames leave it alone.
    const int shown = frames;
    window.contentItem()->setSize(QSizeF(60, 40));
    window.setColor(Qt::black);
    window.update();
    QTRY_VERIFY(frames > shown);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
}

void tst_AfterFirstFrame::runsNothingForAWindowGoneBeforeItsFirstFrame()
{
    auto window = std::make_unique<QQuickWindow>();
    window->resize(120, 80);
    int runs = 0;
    afterFirstFrame(*window, [&runs] { ++runs; });
    window->show();
    window.reset();

    // Frames of another window, while anything queued for the gone one would run.
    QQuickWindow other;
    other.resize(120, 80);
    QSignalSpy swapped(&other, &QQuickWindow::frameSwapped);
    other.show();
    QVERIFY(swapped.wait());
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

QTEST_MAIN(tst_AfterFirstFrame)
#include "tst_AfterFirstFrame.moc"

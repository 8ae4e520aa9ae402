#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

class QQuickItem;
class QQuickWindow;

namespace tarnova::bench {

// The system-wide monotonic clock, which a parent and its children read alike.
qint64 monotonicNanoseconds();

double median(QList<double> values);
// "min / median / max" of the values, in whole numbers or with one decimal.
QByteArray spread(QList<double> values, int decimals = 0);

// Follows one window's frames: the time of the first, and `next`, which runs
// on the GUI thread after the next frame synchronised after the request is on
// screen, with the time it got there.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QQuickWindow& window);

    qint64 firstFrame() const { return firstFrame_; }
    void afterNextFrame(std::function<void(qint64)> next);

private:
    void swapped(qint64 time, bool answersRequest);

    QQuickWindow& window_;
    std::function<void(qint64)> pending_;
    std::atomic<bool> requested_ = false;
    std::atomic<bool> armed_ = false;
    qint64 firstFrame_ = 0;
};

// The longest stretch the GUI thread spent without coming back to its event
// loop: a 1 ms timer on that thread notes every gap between its ticks.
class GuiThreadWatchdog : public QObject {
public:
    explicit GuiThreadWatchdog(QObject* parent = nullptr);

    void start();
    void stop();
    // Milliseconds beyond the timer's own period.
    double longestBusy() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    double longest_ = 0;
};

// Runs this thread's event loop as the application's own runs it, waiting
// for events rather than sleeping beside them, until `done` holds or
// `timeout` ms have passed; whether `done` holds. Unlike QTest::qWaitFor,
// which sleeps 10 ms between passes, it neither delays the work it waits for
// nor lets that work pile up into one pass of the loop.
bool runUntil(const std::function<bool()>& done, int timeout);

// Moves `flickable` (a ListView, GridView or Flickable) from its top to its
// end a screenful a frame, each frame drawn before the next move, so that
// every delegate of the view is made once on the way. A frame that does not
// come within a few seconds is waited for no longer.
void scrollThroughEverything(QQuickWindow& window, QQuickItem& flickable);

// The graphics interface the window's scene graph draws with ("software", "opengl", ...).
QString rendererName(const QQuickWindow& window);

// A child's figures: one line of "name=value" words on standard output.
void reportFigures(const QMap<QString, QString>& figures);
QMap<QString, QString> readFigures(const QByteArray& output);

} // namespace tarnova::bench

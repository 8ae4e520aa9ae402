/*
 * Times what a Qt Quick window shows and how long its GUI thread stays busy, and passes figures
 * between processes as text. Frame times come from the monotonic clock, and busy stretches from a
 * QElapsedTimer. A frame request travels to the render side through two atomic flags, and its
 * answer returns to the GUI thread as a queued call. The waits run nested event loops, so timers
 * and queued calls go on being served meanwhile.
 */
#include "FrameClock.h"

#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QSGRendererInterface>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tarnova::bench {

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // An even count averages the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4, so elements 1 and 2
    // give 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QByteArray spread(QList<double> values, int decimals)
{
    // An empty list has no least or most element to dereference below.
    if (values.isEmpty())
        return QByteArrayLiteral("none");
    const auto [least, most] = std::minmax_element(values.cbegin(), values.cend());
    return QStringLiteral("%1 / %2 / %3")
        .arg(*least, 0, 'f', decimals)
        .arg(median(values), 0, 'f', decimals)
        .arg(*most, 0, 'f', decimals)
        .toUtf8();
}

FrameWatch::FrameWatch(QQuickWindow& window) : QObject(&window), window_(window)
{
    // A frame counts for a request only if its scene was synchronised after
    // the request: a frame already under way shows the state before it.
    connect(&window, &QQuickWindow::beforeSynchronizing, this, [this] {
        // Moving the request on during synchronisation leaves one made later in requested_, where
        // the coming swap does not see it.
        if (requested_.exchange(false))
            armed_ = true;
    }, Qt::DirectConnection);
    // The render thread swaps; the time is taken there, the rest runs here.
    connect(&window, &QQuickWindow::frameSwapped, this, [this] {
        const qint64 now = monotonicNanoseconds();
        // Read at the swap and carried along, because a later frame may be armed by the time the
        // queued call runs.
        const bool answers = armed_.exchange(false);
        QMetaObject::invokeMethod(this, [this, now, answers] { swapped(now, answers); }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}

void FrameWatch::afterNextFrame(std::function<void(qint64)> next)
{
    // The callback is stored before the flag is raised, so an answer finds it in place. There is
    // one slot: a new request replaces a waiting one.
    pending_ = std::move(next);
    requested_ = true;
    // An idle window draws nothing, so the frame has to be asked for.
    window_.update();
}

void FrameWatch::swapped(qint64 time, bool answersRequest)
{
    if (firstFrame_ == 0)
        firstFrame_ = time;
    // The slot is emptied before the callback runs, which lets the callback make the next request
    // itself.
    if (answersRequest && pending_)
        std::exchange(pending_, {})(time);
}

GuiThreadWatchdog::GuiThreadWatchdog(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, [this] {
        const qint64 now = clock_.nsecsElapsed();
        // Ticks 17 ms apart count as 16 ms busy, since 1 ms is the timer's own period.
        longest_ = std::max(longest_, double(now - last_) / 1e6 - 1.0);
        last_ = now;
    });
}

void GuiThreadWatchdog::start()
{
    longest_ = 0;
    clock_.start();
    last_ = 0;
    timer_.start();
}

void GuiThreadWatchdog::stop()
{
    timer_.stop();
    // The stretch under way when the watch ends counts too.
    longest_ = std::max(longest_, double(clock_.nsecsElapsed() - last_) / 1e6 - 1.0);
}

bool runUntil(const std::function<bool()>& done, int timeout)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // With the loop as its context, the timeout is dropped when the loop is destroyed first.
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    // Asked once more because the timeout also ends the loop. As `done` is called repeatedly, it
    // should only look and change nothing.
    return done();
}

void scrollThroughEverything(QQuickWindow& window, QQuickItem& flickable)
{
    constexpr int frameTimeout = 5000;
    const auto number = [&](const char* name) { return flickable.property(name).toReal(); };
    qreal y = number("originY");
    for (;;) {
        // Worked out anew for each move, since a view may revise its content height as it makes
        // delegates. With origin 0, content 2500 and height 1000, y goes to 1000, then 1500, and
        // the loop ends.
        const qreal end = number("originY") + number("contentHeight") - flickable.height();
        if (y >= end)
            break;
        y = std::min(end, y + flickable.height());
        QEventLoop loop;
        // Queued, so that a swap arriving before exec() still ends the loop; a direct quit() at
        // that point would be lost.
        const QMetaObject::Connection swapped = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop,
                                                                 &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(frameTimeout, &loop, &QEventLoop::quit);
        flickable.setProperty("contentY", y);
        window.update();
        loop.exec();
        QObject::disconnect(swapped);
    }
}

QString rendererName(const QQuickWindow& window)
{
    const QSGRendererInterface* renderer = window.rendererInterface();
    if (!renderer)
        return QStringLiteral("unknown");
    switch (renderer->graphicsApi()) {
    case QSGRendererInterface::Software: return QStringLiteral("software");
    case QSGRendererInterface::OpenVG: return QStringLiteral("openvg");
    case QSGRendererInterface::OpenGL: return QStringLiteral("opengl");
    case QSGRendererInterface::Direct3D11: return QStringLiteral("d3d11");
    case QSGRendererInterface::Vulkan: return QStringLiteral("vulkan");
    case QSGRendererInterface::Metal: return QStringLiteral("metal");
    case QSGRendererInterface::Null: return QStringLiteral("null");
    default: return QStringLiteral("unknown");
    }
}

void reportFigures(const QMap<QString, QString>& figures)
{
    QStringList words;
    // Nothing is escaped, so names and values must hold no spaces, and names no equals sign.
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        words.append(it.key() + u'=' + it.value());
    std::printf("%s\n", qPrintable(words.join(u' ')));
    std::fflush(stdout);
}

QMap<QString, QString> readFigures(const QByteArray& output)
{
    QMap<QString, QString> values;
    const QList<QByteArray> lines = output.trimmed().split('\n');
    // Only the last line is read, so earlier output does no harm.
    for (const QByteArray& part : lines.isEmpty() ? QList<QByteArray>() : lines.last().trimmed().split(' ')) {
        const qsizetype equals = part.indexOf('=');
        // Words without a name are skipped, and the first equals sign splits: "a=b=c" gives "b=c"
        // for "a".
        if (equals > 0)
            values.insert(QString::fromUtf8(part.left(equals)), QString::fromUtf8(part.mid(equals + 1)));
    }
    return values;
}

} // namespace tarnova::bench

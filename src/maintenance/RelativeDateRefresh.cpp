#include "RelativeDateRefresh.h"

#include "MaintenanceTexts.h"

#include <algorithm>

namespace tarnova {

namespace {

// The timer counts only the time the machine is awake, while the clock goes
// on through a sleep: a long wait is cut short, so that a text read after a
// wake is right again within the hour.
constexpr qint64 longestWait = 3600 * 1000;

} // namespace

RelativeDateRefresh::RelativeDateRefresh(Clock clock, QObject* parent)
    : QObject(parent), clock_(clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); })
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &RelativeDateRefresh::tick);
}

void RelativeDateRefresh::setMoments(const QList<QDateTime>& moments)
{
    moments_.clear();
    for (const QDateTime& moment : moments)
        if (moment.isValid())
            moments_.append(moment);
    schedule();
}

void RelativeDateRefresh::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    schedule();
}

void RelativeDateRefresh::tick()
{
    const bool changed = nextChange_ && clock_() >= *nextChange_;
    schedule();
    if (changed)
        Q_EMIT aged();
}

void RelativeDateRefresh::schedule()
{
    nextChange_.reset();
    if (!active_ || moments_.isEmpty()) {
        timer_.stop();
        return;
    }
    const QDateTime now = clock_();
    for (const QDateTime& moment : std::as_const(moments_)) {
        const QDateTime change = relativeDateTextChangesAt(moment, now);
        if (!nextChange_ || change < *nextChange_)
            nextChange_ = change;
    }
    timer_.start(static_cast<int>(std::clamp(now.msecsTo(*nextChange_), qint64(1), longestWait)));
}

} // namespace tarnova

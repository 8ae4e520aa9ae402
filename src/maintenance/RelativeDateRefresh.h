#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace tarnova {

// Keeps texts that tell how long ago a moment was ("synced 2 minutes ago")
// true while they show: says `aged` as soon as one of them may read
// otherwise. Its timer runs only while it is active with a moment to follow,
// and wakes no sooner than the next change.
class RelativeDateRefresh : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // An empty clock is the system's.
    explicit RelativeDateRefresh(Clock clock = {}, QObject* parent = nullptr);

    // The moments the shown texts count from; invalid ones count for nothing.
    void setMoments(const QList<QDateTime>& moments);
    // Whether anything shows the texts.
    void setActive(bool active);

    // When the next text changes; none while there is nothing to follow.
    std::optional<QDateTime> nextChange() const { return nextChange_; }
    bool isRunning() const { return timer_.isActive(); }

    // What the timer runs: says `aged` once the clock has reached the next
    // change, then waits for the one after.
    void tick();

Q_SIGNALS:
    void aged();

private:
    void schedule();

    Clock clock_;
    QList<QDateTime> moments_;
    bool active_ = true;
    std::optional<QDateTime> nextChange_;
    QTimer timer_;
};

} // namespace tarnova

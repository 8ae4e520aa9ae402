#pragma once

#include <QObject>
#include <memory>

namespace tarnova {

// The notifier behind a CancellationToken; emits once, on the first cancel.
class CancellationSignal : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return cancelled_; }
    void cancel()
    {
        if (cancelled_)
            return;
        cancelled_ = true;
        Q_EMIT cancelled();
    }

Q_SIGNALS:
    void cancelled();

private:
    bool cancelled_ = false;
};

// A caller's way to end an awaited operation early: copies share one flag,
// and the operation watches it at its suspension points. Used on the thread
// that created it.
class CancellationToken {
public:
    CancellationToken() : signal_(std::make_shared<CancellationSignal>()) {}

    void cancel() const { signal_->cancel(); }
    bool isCancelled() const { return signal_->isCancelled(); }
    // Emits CancellationSignal::cancelled when the token is cancelled.
    CancellationSignal* notifier() const { return signal_.get(); }
    // Runs `action` on the first cancel, for as long as any copy of the token lives.
    template <typename Action>
    QMetaObject::Connection whenCancelled(Action action) const
    {
        return QObject::connect(signal_.get(), &CancellationSignal::cancelled, signal_.get(), std::move(action));
    }

private:
    std::shared_ptr<CancellationSignal> signal_;
};

} // namespace tarnova

#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace tarnova {

// The main window's two hooks: its close button asks the application to
// quit (onClose) instead of closing the window, and every time the window
// becomes the active one onBecomeKey runs, at once when it already is.
// Attached to one window at a time; attaching to another gives the first
// its own close behaviour back.
class WindowCloseButtonConfigurator : public QObject {
    Q_OBJECT
public:
    WindowCloseButtonConfigurator(std::function<void()> onClose, std::function<void()> onBecomeKey,
                                  QObject* parent = nullptr);
    ~WindowCloseButtonConfigurator() override;

    // Replaces the two actions; the window stays attached.
    void update(std::function<void()> onClose, std::function<void()> onBecomeKey);
    // Attaching the window already observed changes nothing.
    void attach(QWindow* window);
    void detach();
    QWindow* observedWindow() const { return observedWindow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onClose_;
    std::function<void()> onBecomeKey_;
    QPointer<QWindow> observedWindow_;
    QMetaObject::Connection activeObserver_;
};

} // namespace tarnova

#include "WindowCloseButtonConfigurator.h"

#include <QEvent>

namespace tarnova {

WindowCloseButtonConfigurator::WindowCloseButtonConfigurator(std::function<void()> onClose,
                                                             std::function<void()> onBecomeKey, QObject* parent)
    : QObject(parent), onClose_(std::move(onClose)), onBecomeKey_(std::move(onBecomeKey))
{
}

WindowCloseButtonConfigurator::~WindowCloseButtonConfigurator()
{
    detach();
}

void WindowCloseButtonConfigurator::update(std::function<void()> onClose, std::function<void()> onBecomeKey)
{
    onClose_ = std::move(onClose);
    onBecomeKey_ = std::move(onBecomeKey);
}

void WindowCloseButtonConfigurator::attach(QWindow* window)
{
    if (window == observedWindow_)
        return;
    detach();
    if (!window)
        return;
    observedWindow_ = window;
    activeObserver_ = connect(window, &QWindow::activeChanged, this, [this] {
        if (observedWindow_ && observedWindow_->isActive() && onBecomeKey_)
            onBecomeKey_();
    });
    if (window->isActive() && onBecomeKey_)
        onBecomeKey_();
    window->installEventFilter(this);
}

void WindowCloseButtonConfigurator::detach()
{
    disconnect(activeObserver_);
    if (observedWindow_)
        observedWindow_->removeEventFilter(this);
    observedWindow_ = nullptr;
}

bool WindowCloseButtonConfigurator::eventFilter(QObject* watched, QEvent* event)
{
    // The window system's close request (the title bar's button, Alt+F4,
    // a close from the task bar) arrives as this event; refusing it keeps
    // the window, and the question of quitting goes to the application.
    if (watched == observedWindow_ && event->type() == QEvent::Close) {
        event->ignore();
        if (onClose_)
            onClose_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarnova

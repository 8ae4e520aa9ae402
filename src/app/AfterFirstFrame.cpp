#include "AfterFirstFrame.h"

#include <QQuickWindow>

#include <memory>

namespace tarnova {

void afterFirstFrame(QQuickWindow& window, std::function<void()> work)
{
    // A threaded render loop swaps on its own thread, so the work is queued
    // to the window's; several swaps may be queued before the first runs.
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [pending, connection] {
            QObject::disconnect(*connection);
            if (!*pending)
                return;
            const std::function<void()> run = std::exchange(*pending, nullptr);
            run();
        },
        Qt::QueuedConnection);
}

} // namespace tarnova

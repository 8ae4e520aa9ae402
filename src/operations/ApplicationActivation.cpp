#include "ApplicationActivation.h"

#include <QGuiApplication>

namespace tarnova {

SystemApplicationActivationNotifier::SystemApplicationActivationNotifier(QObject* parent)
    : ApplicationActivationNotifying(parent)
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // The state signal fires only on a change, so every Active is a return to the application.
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Q_EMIT applicationDidBecomeActive();
    });
}

} // namespace tarnova

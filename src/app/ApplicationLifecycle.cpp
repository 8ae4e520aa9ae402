/*
 * Brings the Quit event, terminate() and the session manager's request to end together on one
 * question to the delegate. One flag marks the question as open and another marks it as answered
 * with yes, so requests neither overlap nor ask again after approval. Activation changes are
 * passed to the delegate as well.
 */
#include "ApplicationLifecycle.h"

#include "ApplicationTerminationCoordinator.h"

#include "support/ChildOutputHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSessionManager>

namespace tarnova {
namespace {

// The QPointer turns null when the lifecycle is destroyed, so installed() does not return a
// dangling pointer.
QPointer<ApplicationLifecycle>& installedLifecycle()
{
    static QPointer<ApplicationLifecycle> lifecycle;
    return lifecycle;
}

} // namespace

ApplicationLifecycle::ApplicationLifecycle(ApplicationTerminationCoordinator& delegate, QObject* parent)
    : QObject(parent), delegate_(delegate)
{
    installedLifecycle() = this;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    application->installEventFilter(this);
    // However the event loop ends, `brew` runs and maintenance commands
    // under way are left to finish.
    connect(application, &QCoreApplication::aboutToQuit, this, [] { keepChildrenRunningAfterExit(); });
    if (auto* gui = qobject_cast<QGuiApplication*>(application)) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, &ApplicationLifecycle::applicationStateChanged);
#ifndef QT_NO_SESSIONMANAGER
        connect(
            gui, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) {
                // These callables hold the manager by reference and are valid only during the
                // signal, which is why the connection is direct.
                commitData({[&manager] { return manager.allowsInteraction(); }, [&manager] { manager.release(); },
                            [&manager] { manager.cancel(); }});
            },
            Qt::DirectConnection);
#endif
    }
}

ApplicationLifecycle::~ApplicationLifecycle()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

ApplicationLifecycle* ApplicationLifecycle::installed()
{
    return installedLifecycle();
}

void ApplicationLifecycle::terminate()
{
    // A request that arrives while the question is open is dropped.
    if (asking_)
        return;
    // Once approved, a further call skips the question and just exits.
    if (!terminating_) {
        const QScopedValueRollback asking(asking_, true);
        if (delegate_.applicationShouldTerminate() != TerminateReply::terminateNow)
            return;
        terminating_ = true;
        Q_EMIT terminationApproved();
    }
    // exit() rather than quit(): quit() would send the Quit event that leads back here.
    QCoreApplication::exit(0);
}

int ApplicationLifecycle::exec()
{
    // An exit() made before the loop starts has no effect on it, so an approval given that early
    // is honoured here.
    if (terminating_)
        return 0;
    return QCoreApplication::exec();
}

void ApplicationLifecycle::commitData(const SessionSaveRequest& request)
{
    if (terminating_ || asking_ || !delegate_.hasActiveOperations())
        return;
    // When the session manager forbids interaction the user cannot be asked, and the session end
    // is left to go on.
    if (!request.allowsInteraction())
        return;
    TerminateReply reply = TerminateReply::terminateCancel;
    {
        const QScopedValueRollback asking(asking_, true);
        reply = delegate_.applicationShouldTerminate();
    }
    // Interaction is given back as soon as the answer is known, whichever it is.
    request.release();
    // A yes only sets the flag and does not exit; a later terminate() then asks nothing.
    if (reply == TerminateReply::terminateNow)
        terminating_ = true;
    else
        request.cancel();
}

bool ApplicationLifecycle::eventFilter(QObject* watched, QEvent* event)
{
    // The Quit event would otherwise close every window, and closing the
    // main window is itself a request to quit.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        terminate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationLifecycle::applicationStateChanged(Qt::ApplicationState state)
{
    // Every state but active, hidden and suspended included, is reported as resigning.
    if (state == Qt::ApplicationActive)
        delegate_.applicationDidBecomeActive();
    else
        delegate_.applicationWillResignActive();
}

void terminateApplication()
{
    // With no lifecycle installed there is no delegate to ask, so Qt's ordinary quit is used.
    if (ApplicationLifecycle* lifecycle = ApplicationLifecycle::installed())
        lifecycle->terminate();
    else
        QCoreApplication::quit();
}

} // namespace tarnova

#include "ApplicationTerminationCoordinator.h"

#include "ApplicationLifecycle.h"

#include "support/CrashReporter.h"
#include "support/Localizable.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

namespace tarnova {

ApplicationTerminationCoordinator::ApplicationTerminationCoordinator(QObject* parent)
    : QObject(parent),
      hasActiveOperations([] { return false; }),
      requestApplicationTermination([] { terminateApplication(); }),
      presentQuitConfirmation([] { return runQuitConfirmation(); })
{
}

TerminateReply ApplicationTerminationCoordinator::applicationShouldTerminate()
{
    if (!hasActiveOperations())
        return TerminateReply::terminateNow;
    return presentQuitConfirmation() ? TerminateReply::terminateNow : TerminateReply::terminateCancel;
}

void ApplicationTerminationCoordinator::applicationDidBecomeActive()
{
    noteApplicationDidBecomeActive();
}

void ApplicationTerminationCoordinator::applicationWillResignActive()
{
    noteApplicationWillResignActive();
}

QString ApplicationTerminationCoordinator::quitConfirmationMessage()
{
    return localized(QStringLiteral("Quit Tarnova?"));
}

QString ApplicationTerminationCoordinator::quitConfirmationInformativeText()
{
    return localized(QStringLiteral("alert.quitDuringOperation"));
}

QString ApplicationTerminationCoordinator::quitButtonTitle()
{
    return localized(QStringLiteral("Quit Tarnova"));
}

QString ApplicationTerminationCoordinator::keepRunningButtonTitle()
{
    return localized(QStringLiteral("Keep Running"));
}

bool ApplicationTerminationCoordinator::runQuitConfirmation(QWindow* parent)
{
    QMessageBox alert;
    alert.setIcon(QMessageBox::Warning);
    alert.setWindowTitle(localized(QStringLiteral("Tarnova")));
    alert.setTextFormat(Qt::PlainText);
    alert.setText(quitConfirmationMessage());
    alert.setInformativeText(quitConfirmationInformativeText());
    QPushButton* quit = alert.addButton(quitButtonTitle(), QMessageBox::DestructiveRole);
    QPushButton* keepRunning = alert.addButton(keepRunningButtonTitle(), QMessageBox::RejectRole);
    // Return chooses the first button, as an alert's first button does;
    // Escape and closing the alert keep the application running.
    alert.setDefaultButton(quit);
    alert.setEscapeButton(keepRunning);
    alert.setWindowModality(Qt::ApplicationModal);
    if (!parent)
        parent = QGuiApplication::focusWindow();
    if (parent) {
        alert.winId();
        alert.windowHandle()->setTransientParent(parent);
    }

    beginModalAppHangPause();
    alert.exec();
    endModalAppHangPause();
    return alert.clickedButton() == quit;
}

} // namespace tarnova

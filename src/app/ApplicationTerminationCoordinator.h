#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWindow;

namespace tarnova {

// The answer to "may the application quit now?".
enum class TerminateReply { terminateCancel = 0, terminateNow = 1 };

// The application's delegate: asks before quitting while cask operations
// are queued or running, and tells the crash reporter when the application
// becomes active or inactive, so that hang tracking runs only while it is
// active and no modal dialog is open. Every way of quitting ends in
// applicationShouldTerminate. GUI thread only.
class ApplicationTerminationCoordinator : public QObject {
    Q_OBJECT
public:
    explicit ApplicationTerminationCoordinator(QObject* parent = nullptr);

    // Replaceable actions. Until the main window shows, nothing counts as active.
    std::function<bool()> hasActiveOperations;
    // Asks the application to quit, which comes back here for the answer.
    std::function<void()> requestApplicationTermination;
    // Shows the quit confirmation; true when the user chose to quit.
    std::function<bool()> presentQuitConfirmation;

    TerminateReply applicationShouldTerminate();
    void applicationDidBecomeActive();
    void applicationWillResignActive();

    // The confirmation's texts and buttons, from the localisation table.
    static QString quitConfirmationMessage();
    static QString quitConfirmationInformativeText();
    static QString quitButtonTitle();
    static QString keepRunningButtonTitle();

    // The modal alert behind the initial presentQuitConfirmation, above
    // `parent` (none: the window that has the focus). Brackets its run with
    // the crash reporter's modal pause.
    static bool runQuitConfirmation(QWindow* parent = nullptr);
};

} // namespace tarnova

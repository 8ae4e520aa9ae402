#pragma once

#include <QObject>
#include <Qt>

#include <functional>

namespace tarnova {

class ApplicationTerminationCoordinator;

// The session manager's request to save before the session ends, as the
// three calls the answer needs.
struct SessionSaveRequest {
    // Asks the session manager for leave to talk to the user.
    std::function<bool()> allowsInteraction;
    // Ends that leave.
    std::function<void()> release;
    // Stops the session from ending.
    std::function<void()> cancel;
};

// The platform application's side of quitting and activation, which Qt
// spreads over several places: the program's own quit request, the Quit
// event (the macOS application menu and Dock, Qt.quit() in QML), the session
// manager's request to save before a logout, and the application state.
// Each way of quitting asks the delegate first, and once the event loop ends
// the `brew` runs under way are handed off so that they finish. One per
// process, on the GUI thread, for as long as the application object lives.
class ApplicationLifecycle : public QObject {
    Q_OBJECT
public:
    explicit ApplicationLifecycle(ApplicationTerminationCoordinator& delegate, QObject* parent = nullptr);
    ~ApplicationLifecycle() override;

    // The one installed now; none before or after.
    static ApplicationLifecycle* installed();

    // Asks the delegate and, when it answers "terminate now", ends the event
    // loop with status 0. A request made while the question is still open
    // is dropped.
    void terminate();
    bool isTerminating() const { return terminating_; }

    // Runs the main event loop, unless the end was approved before it ran:
    // a request handled while the first window was being set up ended only
    // the events processed then, and exec() would forget it.
    int exec();

    // The answer to the session manager: nothing to do while no operation
    // runs; otherwise asks when the manager allows it and stops the logout
    // on "Keep Running". Without leave to ask, the session ends.
    void commitData(const SessionSaveRequest& request);

Q_SIGNALS:
    // Right before the event loop is told to end.
    void terminationApproved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applicationStateChanged(Qt::ApplicationState state);

    ApplicationTerminationCoordinator& delegate_;
    bool asking_ = false;
    bool terminating_ = false;
};

// Asks the installed lifecycle to terminate; without one, quits the event loop.
void terminateApplication();

} // namespace tarnova

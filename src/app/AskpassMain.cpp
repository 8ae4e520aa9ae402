#include "AskpassMain.h"

#include "AskpassController.h"
#include "AskpassOutput.h"
#include "AskpassPrompt.h"

#include "support/UniqueFileDescriptor.h"

#include <QApplication>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace tarnova {

namespace {

// Keeps the password out of core files and away from other processes of
// this user that could read this one's memory.
void makeProcessPrivate()
{
#if defined(__linux__)
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
}

// Takes standard output for the answer alone and points descriptors 1 and 2
// at the null device, so that nothing a library prints reaches `sudo` or
// the terminal of `brew`. Returns the private copy of standard output.
UniqueFileDescriptor takeStandardOutput()
{
    UniqueFileDescriptor answer(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // When the process started with a standard descriptor closed, the
        // null device took its place and must stay open.
        if (null > STDERR_FILENO)
            ::close(null);
    }
    return answer;
}

// Nothing goes to standard error. A fatal error (no display to show the
// prompt on) ends the process with status 1 and no marker, since the user
// declined nothing, instead of the abort that would follow.
void dropMessage(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtFatalMsg)
        ::_exit(1);
}

} // namespace

int askpassMain(const char* programName, const AskpassRequest& request)
{
    makeProcessPrivate();
    qInstallMessageHandler(dropMessage);
    // A reader that went away shows as a failed write, not a killed process.
    std::signal(SIGPIPE, SIG_IGN);
    const UniqueFileDescriptor answer = takeStandardOutput();

    // Only the program name: the cask name must never be read as a Qt option.
    int qtArgc = 1;
    char* qtArgv[] = {const_cast<char*>(programName), nullptr};
    QApplication application(qtArgc, qtArgv);

    AskpassPrompt prompt(request.caskName);
    prompt.show();
    prompt.raise();
    prompt.activateWindow();
    // Until the window is active, ask the desktop to draw the user's eye to it.
    QApplication::alert(&prompt, 0);
    const int result = prompt.exec();

    QString password = prompt.takePassword();
    SystemAskpassOutput output(answer.get());
    AskpassController controller(output, request.cancelMarkerPath);
    return controller.finish(result == QDialog::Accepted ? AskpassChoice::allow : AskpassChoice::cancel, password);
}

} // namespace tarnova

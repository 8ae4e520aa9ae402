/*
 * Starts a private X server, drives it with the xdotool program and speaks to it directly over xcb
 * for what needs exact control. XvfbServer's constructor blocks until the server has named its
 * display; that name is what Xdotool, privateDesktopEnvironment() and the two xcb functions take.
 * Each xdotool command is a process of its own and each xcb function opens and closes its own
 * connection, so no X state is held between calls. Window ids travel as the decimal text xdotool
 * prints, and as numbers in the xcb functions.
 */
#include "XDisplay.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace tarnova::test {

// Each early return leaves display_ empty and error_ set, so the error has to be looked at before
// the display is used.
XvfbServer::XvfbServer(int width, int height)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        error_ = QStringLiteral("Xvfb is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    server_.setProgram(xvfb);
    // With -displayfd the server picks a free display number itself and writes it to the
    // descriptor given, here 1, its standard output. Test programs running side by side thus need
    // not agree on numbers.
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start();
    if (!server_.waitForStarted(Xdotool::commandTimeout)) {
        error_ = QStringLiteral("Xvfb did not start");
        return;
    }
    // The number is complete once its newline is there; a server that ends early makes the wait
    // fail as well.
    while (!server_.canReadLine()) {
        if (!server_.waitForReadyRead(Xdotool::commandTimeout)) {
            error_ = QStringLiteral("Xvfb named no display");
            return;
        }
    }
    // The output "99\n" becomes ":99", the form DISPLAY takes.
    display_ = ':' + server_.readLine().trimmed();
}

XvfbServer::~XvfbServer()
{
    server_.terminate();
    // Gives the server time to clean up after itself; if it is still running then, QProcess kills
    // it on destruction.
    server_.waitForFinished(Xdotool::commandTimeout);
}

// A program that is not found leaves program_ empty, which error() reports.
Xdotool::Xdotool(QByteArray display)
    : display_(std::move(display)), program_(QStandardPaths::findExecutable(QStringLiteral("xdotool")))
{
}

QString Xdotool::error() const
{
    return program_.isEmpty() ? QStringLiteral("xdotool is not installed (scripts/install-deps.sh installs it)")
                              : QString();
}

QProcessEnvironment Xdotool::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
    // xdotool reads the text to type in the locale's encoding.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

std::optional<QByteArray> Xdotool::run(const QStringList& arguments, int timeout) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program_, arguments);
    // A start that failed, a timeout, a crash and a nonzero status all end in the same empty
    // answer.
    if (!process.waitForFinished(timeout) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        // What xdotool said, so that a failed step tells why.
        std::fprintf(stderr, "xdotool %s: %s\n", qPrintable(arguments.join(u' ')),
                     process.readAllStandardError().trimmed().constData());
        return std::nullopt;
    }
    // A command that succeeds without printing gives an empty byte array inside the optional, so
    // success is told by the optional having a value, not by its text.
    return process.readAllStandardOutput().trimmed();
}

std::optional<QString> Xdotool::waitForWindow(const QString& namePattern, QProcess& owner, int timeout,
                                              const QStringList& known) const
{
    // One deadline spans all the searches below, however often they are repeated.
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired() && owner.state() != QProcess::NotRunning) {
        QProcess search;
        search.setProcessEnvironment(environment());
        // With --sync xdotool itself waits for a match, so this loop does not have to poll
        // quickly.
        search.start(program_, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), namePattern});
        QEventLoop loop;
        // Three things end the wait: the search finishing, the owner finishing, or the deadline.
        // Without the second, a program that crashed would hold the test for the full timeout.
        QObject::connect(&search, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&owner, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        // A process that has ended already sends no further finished(), so the loop would sit
        // there until the deadline.
        if (search.state() != QProcess::NotRunning && owner.state() != QProcess::NotRunning)
            loop.exec();
        // The search still runs, so the owner ended or the time is up; `continue` leaves it to the
        // loop's condition to stop.
        if (search.state() != QProcess::NotRunning) {
            search.kill();
            search.waitForFinished();
            continue;
        }
        const QByteArray found = search.readAllStandardOutput().trimmed();
        if (search.exitStatus() == QProcess::NormalExit && search.exitCode() == 0) {
            // With the output "41\n57" and "41" among the known windows, the answer is "57".
            for (const QByteArray& window : found.split('\n'))
                if (!window.isEmpty() && !known.contains(QString::fromLatin1(window)))
                    return QString::fromLatin1(window);
        }
        // xdotool gives up when a window it looks at vanishes meanwhile, as
        // the windows of an earlier run do while the server tears them
        // down; and a window already known may be all it finds yet: look again.
    }
    return std::nullopt;
}

bool Xdotool::focus(const QString& windowId) const
{
    // Without a window manager nobody else moves the focus, so asking again
    // only settles a race with the window's own request.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Both sides are decimal text; a failed run has no value and so compares unequal, which
        // leads to another attempt.
        if (run({QStringLiteral("getwindowfocus")}) == windowId.toLatin1())
            return true;
        run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId}, 5000);
    }
    return false;
}

QProcessEnvironment privateDesktopEnvironment(const QByteArray& display, const QString& bus, const QString& home,
                                              const QString& runtime)
{
    // Starts from the test's own environment, so PATH and the like carry over.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    environment.insert(QStringLiteral("HOME"), home);
    // The XDG folders are set one by one because inherited values would take precedence over the
    // defaults under HOME.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

namespace {

// A connection to `display`, or none when it cannot be reached.
xcb_connection_t* connectTo(const QByteArray& display)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect() does not return null on failure; the error shows here, and even a failed
    // connection has to be released with xcb_disconnect().
    if (!xcb_connection_has_error(connection))
        return connection;
    xcb_disconnect(connection);
    return nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, onlyIfExists, uint16_t(std::strlen(name)), name), nullptr);
    // No reply, or an unknown name with `onlyIfExists`, both come out as XCB_ATOM_NONE.
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb allocates replies with malloc() and leaves freeing them to the caller; free() accepts
    // null.
    std::free(reply);
    return value;
}

} // namespace

// Asks politely, as a window manager's close button does. True means that the server accepted the
// event, not that the window has closed: the program may still refuse.
bool requestWindowClose(const QByteArray& display, unsigned windowId)
{
    xcb_connection_t* connection = connectTo(display);
    if (!connection)
        return false;
    const auto atom = [connection](const char* name) { return internAtom(connection, name); };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Declares the data as 32-bit items, which is why data32 is filled below.
    event.format = 32;
    event.window = windowId;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Waiting for the server's answer makes sure that it handled the request
    // before the connection goes: a busy server may drop what was only flushed.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, windowId, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char*>(&event)));
    const bool sent = error == nullptr;
    std::free(error);
    xcb_disconnect(connection);
    return sent;
}

std::optional<QByteArray> windowProperty(const QByteArray& display, unsigned windowId, const char* name)
{
    xcb_connection_t* connection = connectTo(display);
    if (!connection)
        return std::nullopt;
    std::optional<QByteArray> value;
    // Looks the name up without creating it: a name the server does not know cannot be a property
    // of the window.
    if (const xcb_atom_t property = internAtom(connection, name, true); property != XCB_ATOM_NONE) {
        // Far more than the largest icon set a window carries, in 32-bit units.
        constexpr uint32_t maximumLength = 1 << 24;
        // The length counts 4-byte units, so 1 << 24 of them allow 64 MiB.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, windowId, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maximumLength),
            nullptr);
        // The type is none when the window lacks the property, and there is no reply for a window
        // that is gone; both leave `value` unset, while a property that is present but empty gives
        // an empty array.
        if (reply && reply->type != XCB_ATOM_NONE)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        // The byte array holds a copy, so the reply can go before the value is returned.
        std::free(reply);
    }
    xcb_disconnect(connection);
    return value;
}

} // namespace tarnova::test

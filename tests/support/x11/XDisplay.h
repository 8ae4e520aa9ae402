#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnova::test {

// A private X server that picks a free display itself and names it once it
// accepts clients, so that parallel runs never meet. CI installs Xvfb; a
// missing one is a broken machine, not a reason to skip.
class XvfbServer {
public:
    explicit XvfbServer(int width = 1024, int height = 768);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Empty once the server accepts clients; what went wrong otherwise.
    QString error() const { return error_; }
    // ":<number>".
    QByteArray display() const { return display_; }

private:
    QProcess server_;
    QByteArray display_;
    QString error_;
};

// xdotool against one display: keys and text as a keyboard sends them, and
// the windows the server maps.
class Xdotool {
public:
    static constexpr int commandTimeout = 30000;

    explicit Xdotool(QByteArray display);

    // Empty when xdotool is installed.
    QString error() const;
    QProcessEnvironment environment() const;
    // Its standard output, trimmed; none when it failed or took too long.
    std::optional<QByteArray> run(const QStringList& arguments, int timeout = commandTimeout) const;
    // The first visible window whose name matches `namePattern` (a regular
    // expression) and that is not one of `known`, once one shows; none when
    // `owner` ended first or the time ran out.
    std::optional<QString> waitForWindow(const QString& namePattern, QProcess& owner, int timeout = commandTimeout,
                                         const QStringList& known = {}) const;
    // Makes sure the window holds the keyboard focus before keys are sent.
    bool focus(const QString& windowId) const;

private:
    QByteArray display_;
    QString program_;
};

// The environment of a program under test on `display` and the session bus
// at `bus` (a PrivateSessionBus's address), its user's folders (HOME and the
// XDG folders) pointing into `home` and its runtime folder at `runtime`, so
// that anything it stores shows there and nothing of the real user's is read.
QProcessEnvironment privateDesktopEnvironment(const QByteArray& display, const QString& bus, const QString& home,
                                              const QString& runtime);

// Asks the window to close the way a window manager does when the user
// clicks its close button.
bool requestWindowClose(const QByteArray& display, unsigned windowId);

// The value of the window's property `name` as the server holds it (a
// string property's bytes, or 32-bit items in this machine's byte order);
// none when the window has no such property or the server is out of reach.
std::optional<QByteArray> windowProperty(const QByteArray& display, unsigned windowId, const char* name);

} // namespace tarnova::test

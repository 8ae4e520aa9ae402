/*
 * Answers questions about the program's windows over a local socket. The constructor claims the
 * path and records which file the socket became, serve cuts each connection's bytes into lines,
 * and answer turns one line into a JSON object by walking the item tree of the window it names.
 * Requests leave no state behind, so their order does not matter. The recorded file identity is
 * needed again at the end, when the destructor decides whether the path may be cleaned up.
 */
#include "UiProbe.h"

#include "TarnovaScenes.h"

#include <QAccessible>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQuickItem>
#include <QRectF>

#include <cstdio>
#include <sys/stat.h>
#include <functional>

namespace tarnova {
namespace {

const QStringList windowIdentifiers{TarnovaScenes::mainSceneID, TarnovaScenes::helpSceneID,
                                    TarnovaScenes::settingsSceneID};

// Whether the item and every item above it show.
bool isShown(const QQuickItem& item)
{
    // opacity() gives an item's own value, so a child can report 1 under a parent at 0; hence the
    // walk up to the root.
    for (const QQuickItem* current = &item; current; current = current->parentItem())
        if (!current->isVisible() || current->opacity() <= 0)
            return false;
    return true;
}

// Calls `found` with each text that shows in the visible area, in the order
// the items stack.
void forEachShownText(const QQuickItem& item, const QRectF& visibleArea,
                      const std::function<void(const QString&)>& found)
{
    // A hidden item hides its children too, so the whole branch is skipped.
    if (!item.isVisible() || item.opacity() <= 0)
        return;
    // Read by name, so any item type with a text property takes part; an item without one gives an
    // invalid variant, which the type check below turns away.
    const QVariant text = item.property("text");
    // Partial overlap is enough: in a window 800 wide, a text 50 wide at x 790 is reported and one
    // at x 800 is not. An item without width or height never intersects.
    if (text.metaType() == QMetaType::fromType<QString>() && !text.toString().isEmpty() && isShown(item)
        && item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).intersects(visibleArea))
        found(text.toString());
    for (const QQuickItem* child : item.childItems())
        forEachShownText(*child, visibleArea, found);
}

// The first shown item, depth first, named `name` or showing it as its text.
const QQuickItem* findShown(const QQuickItem& item, const QString& name)
{
    // Only visibility and opacity count here, not the window's area, so an item scrolled out of
    // view can still be found.
    if (!item.isVisible() || item.opacity() <= 0)
        return nullptr;
    if (item.objectName() == name || item.property("text") == QVariant(name))
        return &item;
    for (const QQuickItem* child : item.childItems())
        if (const QQuickItem* found = findShown(*child, name))
            return found;
    return nullptr;
}

} // namespace

namespace {

// What sits at the path, links included, by device and inode.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const QString& path)
{
    struct stat info {};
    // lstat looks at a link itself, so a dangling link still counts as something at the path,
    // where stat would fail.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair(info.st_dev, info.st_ino);
}

} // namespace

UiProbe* UiProbe::startFromEnvironment(TarnovaScenes& scenes, QObject* parent)
{
    const QString path = qEnvironmentVariable(environmentVariable);
    // An empty value counts the same as an unset variable.
    if (path.isEmpty())
        return nullptr;
    auto* probe = new UiProbe(scenes, path, parent);
    // The constructor cannot return a failure, so it is asked for here. A caller that gets a probe
    // gets one that listens; otherwise the program carries on with null.
    if (!probe->isListening()) {
        std::fprintf(stderr, "%s: %s; running without the probe\n", environmentVariable, qPrintable(probe->problem()));
        delete probe;
        return nullptr;
    }
    return probe;
}

UiProbe::UiProbe(TarnovaScenes& scenes, const QString& socketPath, QObject* parent)
    : QObject(parent), scenes_(scenes), server_(new QLocalServer(this))
{
    // The socket would take the place of whatever is there, and take it away at quit.
    if (fileIdentity(socketPath)) {
        problem_ = QStringLiteral("%1 exists").arg(socketPath);
        return;
    }
    // Has to come before listen(), which applies the option as it creates the socket; it limits
    // access to the user running the program.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath)) {
        problem_ = QStringLiteral("cannot listen at %1: %2").arg(socketPath, server_->errorString());
        return;
    }
    socketPath_ = socketPath;
    // Taken right after listening, as the destructor compares the path against it.
    socket_ = fileIdentity(socketPath);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // Takes all waiting connections in one go; null ends the loop.
        while (QLocalSocket* socket = server_->nextPendingConnection())
            serve(socket);
    });
}

// Taking the parent away keeps QObject's destructor from deleting server_, and with it from
// closing the server. A path that has become empty differs from the record as well.
UiProbe::~UiProbe()
{
    // Closing removes the file at the path; one put there meanwhile in place
    // of the socket is not the probe's to remove, so the server is left open
    // until the process ends.
    if (server_->isListening() && fileIdentity(socketPath_) != socket_)
        server_->setParent(nullptr);
}

bool UiProbe::isListening() const
{
    return server_->isListening();
}

void UiProbe::serve(QLocalSocket* socket)
{
    // The server owns its sockets, so without this each finished connection would stay until the
    // server goes.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        // One readyRead may bring several requests or half of one; an unfinished line stays
        // buffered until its newline arrives.
        while (socket->canReadLine()) {
            const QString request = QString::fromUtf8(socket->readLine()).trimmed();
            // Compact JSON holds no raw newline, so the one added marks the end of the answer.
            socket->write(QJsonDocument(answer(request)).toJson(QJsonDocument::Compact) + '\n');
        }
    });
}

QJsonObject UiProbe::answer(const QString& request) const
{
    const QString command = request.section(u' ', 0, 0);
    const QString identifier = request.section(u' ', 1, 1);
    if (command == u"windows") {
        QJsonArray windows;
        for (const QString& id : windowIdentifiers) {
            // An identifier with no window at present is left out of the list.
            if (const QQuickWindow* window = scenes_.window(id))
                windows.append(QJsonObject{{QStringLiteral("identifier"), id},
                                           {QStringLiteral("title"), window->title()},
                                           {QStringLiteral("visible"), window->isVisible()},
                                           {QStringLiteral("active"), window->isActive()},
                                           {QStringLiteral("width"), window->width()},
                                           {QStringLiteral("height"), window->height()},
                                           // winId() would make a handle for a window that has none yet.
                                           {QStringLiteral("handle"), window->handle() ? qint64(window->winId()) : 0}});
        }
        return {{QStringLiteral("windows"), windows}};
    }
    // Every other command needs a window, so an unknown command with an unknown identifier is
    // answered with "no such window".
    QQuickWindow* window = scenes_.window(identifier);
    if (!window)
        return {{QStringLiteral("error"), QStringLiteral("no such window")}};
    const QRectF visibleArea(0, 0, window->width(), window->height());
    if (command == u"texts") {
        QJsonArray texts;
        forEachShownText(*window->contentItem(), visibleArea, [&texts](const QString& text) { texts.append(text); });
        return {{QStringLiteral("texts"), texts}};
    }
    if (command == u"locate") {
        // Everything after the second space, so a name may hold spaces: "locate X Save As" looks
        // in X for "Save As".
        const QString name = request.section(u' ', 2);
        const QQuickItem* found = findShown(*window->contentItem(), name);
        if (!found)
            return {{QStringLiteral("error"), QStringLiteral("no such item")}};
        // Maps the whole rectangle, so scaling by parent items is included in the size.
        const QRectF area = found->mapRectToScene(QRectF(0, 0, found->width(), found->height()));
        return {{QStringLiteral("x"), area.x()},
                {QStringLiteral("y"), area.y()},
                {QStringLiteral("width"), area.width()},
                {QStringLiteral("height"), area.height()}};
    }
    if (command == u"focus") {
        QQuickItem* focused = window->activeFocusItem();
        // The window's own content item holds the focus when no control does.
        if (!focused || focused == window->contentItem())
            return {{QStringLiteral("objectName"), QString()}, {QStringLiteral("x"), 0}, {QStringLiteral("y"), 0},
                    {QStringLiteral("type"), QString()},
                    {QStringLiteral("accessibleName"), QString()}, {QStringLiteral("role"), 0}};
        // The interface belongs to QAccessible and is not deleted here; it is null for an item
        // without one, which gives an empty name and role 0.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focused);
        const QRectF area = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
        return {{QStringLiteral("objectName"), focused->objectName()},
                {QStringLiteral("x"), area.x()},
                {QStringLiteral("y"), area.y()},
                {QStringLiteral("type"), QString::fromLatin1(focused->metaObject()->className())},
                {QStringLiteral("accessibleName"), accessible ? accessible->text(QAccessible::Name) : QString()},
                {QStringLiteral("role"), accessible ? int(accessible->role()) : 0}};
    }
    if (command == u"grab") {
        // The picture is encoded in memory, without a file; a grab that yields a null image leaves
        // the string empty.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        window->grabWindow().save(&buffer, "PNG");
        return {{QStringLiteral("png"), QString::fromLatin1(png.toBase64())}};
    }
    return {{QStringLiteral("error"), QStringLiteral("unknown request")}};
}

} // namespace tarnova

/*
 * Shows QML in windows, works it with mouse, wheel and Tab key, and reads back what it lays out
 * and tells a screen reader. showComponent() and showSource() share one helper that creates the
 * root item, hands it to a window and fits the window to it; settle() fits it again once late
 * content has arrived. SnippetWindows adds its own engine and collects its warnings. The
 * collectors share one process-wide list behind a mutex, so two that live at once see the same
 * warnings.
 */
#include "ViewTestSupport.h"

#include "support/UserDefaults.h"
#include "views/cask/CaskIconLoader.h"

#include <QAccessible>
#include <QFile>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

namespace tarnova::test {

void FixedDesktopPreferences::set(bool dark, bool animations)
{
    // Setting the values already held emits nothing: set(false, true) on a new object is silent.
    if (dark == dark_ && animations == animations_)
        return;
    dark_ = dark;
    animations_ = animations;
    Q_EMIT changed();
}

ScopedAppearance::ScopedAppearance()
{
    // Each object is built over the ones before it, and the appearance is shared only once
    // complete. The members are declared in the same order, so they are destroyed in reverse.
    defaults_ = std::make_unique<UserDefaults>(dir_.filePath(QStringLiteral("defaults.json")));
    desktop_ = std::make_unique<FixedDesktopPreferences>();
    settings_ = std::make_unique<AppearanceSettings>(*defaults_);
    appearance_ = std::make_unique<Appearance>(settings_.get(), desktop_.get());
    Appearance::setShared(appearance_.get());
}

ScopedAppearance::~ScopedAppearance()
{
    // The members are still alive in the destructor's body, so the shared pointer is cleared
    // before its appearance goes. It becomes null, not whichever appearance was shared before.
    Appearance::setShared(nullptr);
}

namespace {

// A Qt message handler is a plain function without a context argument, so its state has to be
// reachable globally. `users` counts the living collectors, and `previous` is set while there are
// some.
struct CollectedWarnings {
    QMutex mutex;
    QStringList warnings;
    QtMessageHandler previous = nullptr;
    int users = 0;
};

CollectedWarnings& collected()
{
    static CollectedWarnings state;
    return state;
}

void collectMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    CollectedWarnings& state = collected();
    if (type != QtDebugMsg && type != QtInfoMsg) {
        // The lock covers just the append. It is released before the earlier handler runs, because
        // the mutex is not recursive and a message logged from there would come back here.
        QMutexLocker locker(&state.mutex);
        state.warnings.append(message);
    }
    // Debug and info messages are passed on too, although they are not collected.
    if (state.previous)
        state.previous(type, context, message);
}

} // namespace

WarningCollector::WarningCollector()
{
    CollectedWarnings& state = collected();
    QMutexLocker locker(&state.mutex);
    // The first collector installs the handler; later ones only raise the count. Installing twice
    // would make collectMessage its own predecessor and recurse without end.
    if (state.users++ == 0)
        state.previous = qInstallMessageHandler(collectMessage);
}

WarningCollector::~WarningCollector()
{
    CollectedWarnings& state = collected();
    QMutexLocker locker(&state.mutex);
    // The last collector puts the earlier handler back and empties the list, so the next one
    // starts clean. When an inner collector ends, the outer one keeps its warnings.
    if (--state.users == 0) {
        qInstallMessageHandler(state.previous);
        state.previous = nullptr;
        state.warnings.clear();
    }
}

QStringList WarningCollector::warnings() const
{
    CollectedWarnings& state = collected();
    QMutexLocker locker(&state.mutex);
    return state.warnings;
}

void WarningCollector::clear()
{
    CollectedWarnings& state = collected();
    QMutexLocker locker(&state.mutex);
    // Empties the shared list, so other living collectors lose their warnings as well.
    state.warnings.clear();
}

void WarningCollector::watch(QQmlEngine& engine)
{
    // Printed warnings would pass through the message handler and be collected a second time.
    engine.setOutputWarningsToStandardError(false);
    // The connection lasts as long as the engine, not the collector. The lambda captures nothing
    // and uses the static state, so it may outlive the collector.
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& errors) {
        CollectedWarnings& state = collected();
        QMutexLocker locker(&state.mutex);
        for (const QQmlError& error : errors)
            state.warnings.append(error.toString());
    });
}

void renderOffscreenInSoftware()
{
    qputenv("QT_QUICK_BACKEND", "software");
    // A platform already named in the environment wins; the software renderer above is set
    // regardless.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void configureEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

namespace {

std::unique_ptr<QQuickWindow> show(QQmlEngine& engine, QQmlComponent& component, const QVariantMap& properties,
                                   QStringList* errors)
{
    if (component.isError()) {
        for (const QQmlError& error : component.errors())
            errors->append(error.toString());
        return nullptr;
    }
    auto window = std::make_unique<QQuickWindow>();
    // Initial properties are set before creation completes, so required properties can be given
    // this way.
    QObject* object = component.createWithInitialProperties(properties, engine.rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    // Null means one of two things: creation failed, and the component has the errors, or the root
    // is of another type, such as a bare QtObject, which nobody owns yet and is deleted here.
    if (!item) {
        for (const QQmlError& error : component.errors())
            errors->append(error.toString());
        if (!object)
            return nullptr;
        errors->append(QStringLiteral("The root object is not an item."));
        delete object;
        return nullptr;
    }
    // The window owns the item through setParent(), so the engine must not collect it.
    // setParentItem() only places it in the scene and gives no ownership.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(window.get());
    item->setParentItem(window->contentItem());
    // The item keeps following its implicit size unless its file sets one.
    const auto fittingSize = [&] {
        // Rounded up so that no fraction is cut off, and at least 1: 120.2 × 0 gives 121 × 1.
        return QSize(std::max(1, qCeil(item->width())), std::max(1, qCeil(item->height())));
    };
    QSize size = fittingSize();
    window->resize(size);
    window->show();
    // The window is still returned in this case, so a caller has to look at `errors` as well as at
    // null.
    if (!QTest::qWaitForWindowExposed(window.get()))
        errors->append(QStringLiteral("The window was never exposed."));
    // Wrapped text knows its height only once laid out at its width: render,
    // then fit the window again until the content stops growing.
    for (int pass = 0; pass < 4; ++pass) {
        // Grabbed for the rendering it forces; the image is dropped. If text wraps and grows from
        // 16 to 48 high, the first pass resizes and the second finds 48 again and stops. Four
        // passes bound content that keeps growing.
        window->grabWindow();
        const QSize fitted = fittingSize();
        if (fitted == size)
            break;
        size = fitted;
        window->resize(size);
    }
    return window;
}

} // namespace

std::unique_ptr<QQuickWindow> showComponent(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties,
                                            QStringList* errors)
{
    QQmlComponent component(&engine, url);
    return show(engine, component, properties, errors);
}

std::unique_ptr<QQuickWindow> showSource(QQmlEngine& engine, const QByteArray& source, QStringList* errors)
{
    QQmlComponent component(&engine);
    // The address serves as the base for relative names and appears in error messages.
    component.setData(source, QUrl(QStringLiteral("qrc:/test/Source.qml")));
    return show(engine, component, {}, errors);
}

SnippetWindows::SnippetWindows(QByteArray imports)
    : imports_(std::move(imports)), engine_(std::make_unique<QQmlEngine>())
{
    // The members are set up in the order the class declares them, so the appearance and the
    // collector exist before the engine and outlive it.
    configureEngine(*engine_);
    warnings_.watch(*engine_);
}

SnippetWindows::~SnippetWindows() = default;

std::unique_ptr<QQuickWindow> SnippetWindows::show(const QByteArray& body)
{
    // The line break before the closing brace lets a body end in a line comment without swallowing
    // the brace.
    const QByteArray source = imports_ + "Item {\n  width: 600; height: 300\n" + body + "\n}\n";
    QStringList errors;
    // The content lives in this engine's context, so the window should be destroyed before this
    // object.
    auto window = showSource(*engine_, source, &errors);
    // Logged through Qt, so a failed load also turns up in warnings().
    if (!errors.isEmpty())
        qWarning().noquote() << errors.join(QLatin1Char('\n'));
    return window;
}

bool settle(QQuickWindow& window)
{
    // The helper above makes the root the content item's child; an empty window counts as settled.
    const QList<QQuickItem*> roots = window.contentItem()->childItems();
    QQuickItem* root = roots.isEmpty() ? nullptr : roots.first();
    if (!root)
        return true;
    const bool complete = QTest::qWaitFor(
        [root] {
            // A root without a "ready" property yields an invalid value and counts as ready. The
            // icon count is not tied to this window.
            const QVariant ready = root->property("ready");
            return (!ready.isValid() || ready.toBool()) && CaskIconLoader::loadsInFlight() == 0;
        },
        5000);
    // Each side falls back by itself: an implicit 320.4 × 0 with an actual height of 48 gives 321
    // × 48. This also happens after a timeout.
    const QSize size(qCeil(root->implicitWidth() > 0 ? root->implicitWidth() : root->width()),
                     qCeil(root->implicitHeight() > 0 ? root->implicitHeight() : root->height()));
    root->setSize(size);
    window.resize(size);
    // One more turn of the event loop lays the new size out.
    QTest::qWait(0);
    return complete;
}

QStringList qmldirTypes(const QString& qmldirPath)
{
    QFile file(qmldirPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "Name 1.0 Name.qml": a component; other lines name the module, its plugin and type information.
    static const QRegularExpression component(QStringLiteral(R"(^\s*(?:singleton\s+)?(\w+)\s+[\d.]+\s+\S+\.qml\s*$)"));
    QStringList types;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const auto match = component.match(line);
        // A type declared under several versions is listed once. "singleton Theme 1.0 Theme.qml"
        // gives "Theme".
        if (match.hasMatch() && !types.contains(match.captured(1)))
            types.append(match.captured(1));
    }
    return types;
}

namespace {

QQuickItem* findBelow(QQuickItem* item, const QString& objectName)
{
    // Depth first: a child is tested, then its whole subtree, then its next sibling, so the first
    // match in that order wins when names repeat. It walks visual children, which QObject's own
    // child search need not cover.
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem* found = findBelow(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem* findItem(QQuickWindow& window, const QString& objectName)
{
    return findBelow(window.contentItem(), objectName);
}

void click(QQuickItem& item, QPointF point)
{
    // Positions are final only once the window's layouts have run.
    QQuickTest::qWaitForPolish(item.window());
    // Scene coordinates are the window's coordinates, rounded here to whole pixels. The item must
    // already be in a window.
    const QPoint inWindow = item.mapToScene(point).toPoint();
    QTest::mouseClick(item.window(), Qt::LeftButton, Qt::NoModifier, inWindow);
}

void turnWheel(QQuickItem& item, QPointF point, bool away)
{
    QQuickTest::qWaitForPolish(item.window());
    const QPointF inWindow = item.mapToScene(point);
    // One notch of a mouse wheel: 15 degrees, in eighths of a degree.
    QWheelEvent wheel(inWindow, item.window()->mapToGlobal(inWindow), QPoint(), QPoint(0, away ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A list takes a wheel's speed from the time between its notches: a
    // hand turns a notch about every tenth of a second.
    static ulong timestamp = 0;
    // The counter is static, so it goes on rising over successive calls, 100, 200, 300, however
    // fast they follow each other.
    timestamp += 100;
    wheel.setTimestamp(timestamp);
    // Sent, not posted: the window has handled the notch when this returns.
    QCoreApplication::sendEvent(item.window(), &wheel);
}

QString accessibleName(QQuickItem& item)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&item);
    // An item without an interface reads as unnamed, so unnamedTabStops() reports it too.
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

namespace {

void collectShownAccessibles(QAccessibleInterface& accessible, QList<std::pair<QAccessible::Role, QString>>& found,
                             int depth)
{
    // Bounds the recursion: the window's children are depth 0, and levels past 64 are left out.
    if (depth > 64)
        return;
    for (int child = 0; child < accessible.childCount(); ++child) {
        QAccessibleInterface* each = accessible.child(child);
        // A hidden interface is skipped together with its subtree.
        if (!each || each->state().invisible)
            continue;
        // An unnamed interface is left out, but its children are still visited below.
        if (const QString name = each->text(QAccessible::Name); !name.isEmpty())
            found.append({each->role(), name});
        collectShownAccessibles(*each, found, depth + 1);
    }
}

} // namespace

QList<std::pair<QAccessible::Role, QString>> shownAccessibles(QQuickWindow& window)
{
    QList<std::pair<QAccessible::Role, QString>> found;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window))
        collectShownAccessibles(*root, found, 0);
    return found;
}

QString choiceState(QQuickItem& control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
    if (!accessible || !accessible->state().checkable)
        return QStringLiteral("not checkable");
    // A control without a "checked" property reads as false here.
    const bool checked = control.property("checked").toBool();
    if (accessible->state().checked != checked)
        return QStringLiteral("told otherwise");
    return checked ? QStringLiteral("chosen") : QStringLiteral("not chosen");
}

QStringList unnamedTabStops(QQuickWindow& window, int limit)
{
    QStringList unnamed;
    QList<QQuickItem*> visited;
    for (int stop = 0; stop < limit; ++stop) {
        QTest::keyClick(&window, Qt::Key_Tab);
        QQuickItem* focused = window.activeFocusItem();
        // Focus on the content item means that no control took it; the stops found so far are
        // returned with the note.
        if (!focused || focused == window.contentItem())
            return unnamed << QStringLiteral("Tab reached no control");
        // Coming back to the first stop closes the round: A, B, C, A ends well, while A, B, B is a
        // loop that misses A. Closing takes one press more than there are stops, so a limit of 200
        // covers 199.
        if (visited.contains(focused))
            return focused == visited.first() ? unnamed : unnamed << QStringLiteral("Tab stuck in a loop");
        visited.append(focused);
        if (accessibleName(*focused).isEmpty())
            unnamed.append(QString::fromLatin1(focused->metaObject()->className()) + u' ' + focused->objectName());
    }
    return unnamed << QStringLiteral("Tab did not come round");
}

bool showsWhole(const QQuickItem& item)
{
    const QQuickWindow* window = item.window();
    if (!window || !item.isVisible())
        return false;
    const auto sceneBounds = [](const QQuickItem& each) {
        return each.mapRectToScene(QRectF(0, 0, each.width(), each.height()));
    };
    // Half a point is shaved off each side to forgive fractional positions: a left edge at -0.4
    // still passes, one at -0.6 does not.
    const QRectF bounds = sceneBounds(item).adjusted(0.5, 0.5, -0.5, -0.5);
    QRectF shown(QPointF(0, 0), QSizeF(window->size()));
    // Starts at the parent, so the item's own clipping does not count. Each clipping ancestor
    // narrows the area left of the window.
    for (const QQuickItem* around = item.parentItem(); around; around = around->parentItem()) {
        if (around->clip())
            shown = shown.intersected(sceneBounds(*around));
    }
    return shown.contains(bounds);
}

} // namespace tarnova::test

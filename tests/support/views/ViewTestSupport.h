#pragma once

#include "views/design/Appearance.h"

#include <QAccessible>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class QQmlEngine;

namespace tarnova::test {

// The desktop's preferences held still, so that views look the same on every machine.
class FixedDesktopPreferences : public DesktopPreferences {
    Q_OBJECT
public:
    using DesktopPreferences::DesktopPreferences;

    bool prefersDark() const override { return dark_; }
    bool animationsEnabled() const override { return animations_; }
    void set(bool dark, bool animations);

private:
    bool dark_ = false;
    bool animations_ = true;
};

// Installs the process-wide appearance over user defaults in a temporary
// folder and fixed desktop preferences for the life of the object.
class ScopedAppearance {
public:
    ScopedAppearance();
    ~ScopedAppearance();

    AppearanceSettings& settings() { return *settings_; }
    FixedDesktopPreferences& desktop() { return *desktop_; }
    Appearance& appearance() { return *appearance_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<UserDefaults> defaults_;
    std::unique_ptr<FixedDesktopPreferences> desktop_;
    std::unique_ptr<AppearanceSettings> settings_;
    std::unique_ptr<Appearance> appearance_;
};

// Collects every warning Qt reports (QML errors, binding failures, C++
// warnings) while it lives, so that a test can fail on any of them.
class WarningCollector {
public:
    WarningCollector();
    ~WarningCollector();

    QStringList warnings() const;
    void clear();
    // Also takes the warnings an engine reports instead of printing them.
    void watch(QQmlEngine& engine);
};

// For a program that draws views without a screen (benches): Qt Quick's
// software renderer, offscreen unless a platform is named. Call before the
// application object is made.
void renderOffscreenInSoftware();

// Points an engine at the resource folder where the static QML modules live.
void configureEngine(QQmlEngine& engine);

// A window holding an instance of the QML file at `url`, sized to its
// implicit size (at least 1 × 1) and exposed offscreen. Null, with the
// component's errors in `errors`, when it does not load.
std::unique_ptr<QQuickWindow> showComponent(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties,
                                            QStringList* errors);
// The same for QML source text.
std::unique_ptr<QQuickWindow> showSource(QQmlEngine& engine, const QByteArray& source, QStringList* errors);

// QML snippets in offscreen windows over the fixed appearance, each inside a
// 600 × 300 item after the given import lines, with every warning they cause
// collected: the fixture of a test that presses controls.
class SnippetWindows {
public:
    explicit SnippetWindows(QByteArray imports);
    ~SnippetWindows();

    // Null, with the errors reported as a warning, when the snippet does not load.
    std::unique_ptr<QQuickWindow> show(const QByteArray& body);
    QStringList warnings() const { return warnings_.warnings(); }

private:
    QByteArray imports_;
    ScopedAppearance appearance_;
    WarningCollector warnings_;
    std::unique_ptr<QQmlEngine> engine_;
};

// Waits until the window's content is complete: its root's "ready" property
// (when it has one) is true and no icon load is still on its way; then sizes
// the window to the root's implicit size again. False when that takes too long.
bool settle(QQuickWindow& window);

// The component names a module's qmldir (a resource path) declares.
QStringList qmldirTypes(const QString& qmldirPath);

// The item named `objectName` under the window's content, or null.
QQuickItem* findItem(QQuickWindow& window, const QString& objectName);
// Presses and releases the left button at `point` in `item`'s coordinates,
// once the window's layouts have placed it.
void click(QQuickItem& item, QPointF point);
// Turns the mouse wheel over `point` in `item`'s coordinates by one notch,
// away from the user (as to scroll up) when `away`, else towards.
void turnWheel(QQuickItem& item, QPointF point, bool away);

// The name a screen reader reads for the item.
QString accessibleName(QQuickItem& item);
// Whether a control that shows a choice tells it to a screen reader:
// "chosen" or "not chosen"; "not checkable", or "told otherwise" where its
// accessible state and its own checked state disagree (when a screen reader
// starts, Qt tells it the control's own state over its accessible properties).
QString choiceState(QQuickItem& control);
// What a screen reader is told the window shows: the role and name of each
// named interface in its tree, in the tree's order, all but the hidden.
QList<std::pair<QAccessible::Role, QString>> shownAccessibles(QQuickWindow& window);
// Presses Tab round the window's whole focus chain (at most `limit` times)
// and gives every stop whose accessible name is empty, by type and object
// name; also a stop where Tab stuck or the chain never came round.
QStringList unnamedTabStops(QQuickWindow& window, int limit = 200);
// Whether the item shows whole: visible, and its bounds (to half a point)
// inside its window and inside every item around it that clips.
bool showsWhole(const QQuickItem& item);

} // namespace tarnova::test

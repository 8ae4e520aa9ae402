// Every view that scrolls, in every window of the application, found from
// the windows' own items: the pages of the main window, the settings
// window's tabs, the help window's topics and the sheets with lists. A
// control near each edge of a view is focused by keys, and real wheel
// notches or the scroll bar move it out of sight: at rest no control out of
// view holds the keys, the view holds them and Space and Return start
// nothing; once the control shows whole again it has them back with its
// ring, and Tab goes on from it.

#include "AppShell.h"
#include "LoopbackHttpServer.h"
#include "ViewTestSupport.h"

#include "views/design/FocusInView.h"
#include "views/design/FocusRegion.h"
#include "views/design/KeyboardFocusRing.h"
#include "views/help_setup/HelpWindowModel.h"
#include "views/help_setup/ShelfSetupModel.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QSet>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

#include <functional>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Small enough that the windows' views scroll: smaller than the windows
// ask for, as a small screen or a tiling window manager makes them.
constexpr QSize mainSize(900, 420);
constexpr QSize settingsSize(650, 300);
constexpr QSize helpSize(760, 320);
// How long a view may take to come to rest after a notch.
constexpr int restLimit = 5000;
// Room a control has to spare inside its view once it shows whole again.
constexpr qreal margin = KeyboardFocusRing::scrollMargin + 1;

QRectF boundsIn(const QQuickItem& item, const QQuickItem& in)
{
    return item.mapRectToItem(&in, QRectF(0, 0, item.width(), item.height()));
}

QString describe(const QQuickItem& item)
{
    const QString name = accessibleName(const_cast<QQuickItem&>(item));
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(item.metaObject()->className()), name, item.objectName());
}

// A path to `item` from the window's content that the same scene makes again.
QString pathOf(const QQuickItem& item, const QQuickItem& root)
{
    QStringList steps;
    for (const QQuickItem* at = &item; at && at != &root; at = at->parentItem()) {
        const QQuickItem* parent = at->parentItem();
        const qsizetype index = parent ? parent->childItems().indexOf(const_cast<QQuickItem*>(at)) : 0;
        steps.prepend(at->objectName().isEmpty() ? QString::number(index) : at->objectName());
    }
    return steps.join(u'/');
}

// The views that scroll under `item`, the user's to move.
void collectScrollingViews(QQuickItem& item, QList<QQuickItem*>& views)
{
    for (QQuickItem* child : item.childItems()) {
        if (!child->isVisible() || child->width() < 1 || child->height() < 1)
            continue;
        if (child->inherits("QQuickFlickable") && child->property("interactive").toBool()
            && child->property("contentHeight").toReal() > child->height() + 1)
            views.append(child);
        collectScrollingViews(*child, views);
    }
}

// The part of `item` that shows through the items around it that clip, in its own coordinates.
QRectF shownPart(const QQuickItem& item)
{
    QRectF shown(0, 0, item.width(), item.height());
    for (const QQuickItem* at = item.parentItem(); at; at = at->parentItem())
        if (at->clip())
            shown &= at->mapRectToItem(&item, QRectF(0, 0, at->width(), at->height()));
    return shown;
}

// A place over `view` where the wheel moves it: where it shows through the
// views around it, not over a view inside it.
QPointF wheelPoint(QQuickItem& view)
{
    const QRectF shown = shownPart(view);
    QList<QQuickItem*> inner;
    collectScrollingViews(view, inner);
    for (const qreal y : {0.5, 0.25, 0.75, 0.1, 0.9})
        for (const qreal x : {0.5, 0.1, 0.9, 0.3, 0.7}) {
            const QPointF at(shown.left() + shown.width() * x, shown.top() + shown.height() * y);
            if (std::none_of(inner.cbegin(), inner.cend(), [&](const QQuickItem* each) {
                    return boundsIn(*each, view).contains(at);
                }))
                return at;
        }
    return shown.center();
}

// The scrolling view named so, or at that path.
QQuickItem* viewAt(QQuickItem& root, const QString& path)
{
    QList<QQuickItem*> views;
    collectScrollingViews(root, views);
    for (QQuickItem* view : std::as_const(views))
        if (view->objectName() == path)
            return view;
    QQuickItem* at = &root;
    for (const QString& step : path.split(u'/')) {
        const QList<QQuickItem*> children = at->childItems();
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        QQuickItem* next = nullptr;
        if (isIndex && index < children.size()) {
            next = children.at(index);
        } else {
            for (QQuickItem* child : children)
                if (child->objectName() == step)
                    next = child;
        }
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

QQuickItem* popupAround(const QQuickItem& item)
{
    for (QQuickItem* at = const_cast<QQuickItem*>(&item); at; at = at->parentItem())
        if (at->inherits("QQuickPopupItem"))
            return at;
    return nullptr;
}

// Follows every control of a window, or of the popup a view lies in: whether
// any was clicked, toggled or activated while it lives.
class ControlActions {
public:
    explicit ControlActions(QQuickItem& within)
    {
        for (QQuickItem* control : shownStopsIn(within))
            for (const char* signal : {"clicked()", "toggled()", "activated()"})
                if (control->metaObject()->indexOfSignal(signal) >= 0)
                    spies_.emplace_back(control, std::make_unique<QSignalSpy>(control, ('2' + QByteArray(signal)).constData()));
    }
    // The first control that acted, described; empty for none.
    QString acted() const
    {
        for (const auto& [control, spy] : spies_)
            if (!spy->isEmpty())
                return control ? describe(*control) : QStringLiteral("a control since gone");
        return {};
    }

private:
    std::vector<std::pair<QPointer<QQuickItem>, std::unique_ptr<QSignalSpy>>> spies_;
};

// The stops of `view` that show whole, room to spare, in no view inside it.
QList<QQuickItem*> wholeStops(QQuickItem& view)
{
    QList<QQuickItem*> whole;
    QQuickItem* content = view.property("contentItem").value<QQuickItem*>();
    for (QQuickItem* stop : shownStopsIn(content ? *content : view)) {
        const QRectF at = boundsIn(*stop, view);
        if (at.top() >= margin && at.bottom() <= view.height() - margin && at.left() >= 0
            && at.right() <= view.width() && !FocusInView::viewHiding(*stop))
            whole.append(stop);
    }
    return whole;
}

// Waits for `count` frames of `window`, each asked for, and for what each
// one's animation step did: the window checks where the focus is then.
bool frames(QQuickWindow& window, int count)
{
    for (int frame = 0; frame < count; ++frame) {
        QSignalSpy animated(&window, &QQuickWindow::afterAnimating);
        window.update();
        if (!animated.wait(30000))
            return false;
    }
    return QQuickTest::qWaitForPolish(&window);
}

// Whether `view`, or a view around it that scrolls with it, holds the keys.
bool viewHolds(QQuickWindow& window, QQuickItem& view)
{
    QQuickItem* focused = window.activeFocusItem();
    return focused && (focused == &view || (focused->inherits("QQuickFlickable") && focused->isAncestorOf(&view)));
}

// Sends a key press and its release; whether anything took the press.
bool keyTaken(QQuickWindow& window, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &release);
    return press.isAccepted();
}

const QByteArray longBrewfile = [] {
    QByteArray file = "tap \"homebrew/cask\"\n";
    for (const char* token : {"firefox", "google-chrome", "visual-studio-code", "slack", "zoom", "spotify", "iterm2",
                              "docker", "rectangle", "discord", "notion", "vlc", "postman", "figma", "obsidian",
                              "1password", "telegram", "whatsapp", "raycast", "alfred", "brave-browser", "arc"})
        file += "cask \"" + QByteArray(token) + "\"\n";
    return file;
}();

} // namespace

class tst_ScrolledFocus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void nothingOutOfSightHoldsTheKeys_data() { scrollingViews(); }
    void nothingOutOfSightHoldsTheKeys();
    void theScrollBarLeavesTheRing_data() { scrollingViews(); }
    void theScrollBarLeavesTheRing();

private:
    // The rows: each view that scrolls, the scene that shows it, and the
    // edge of the view near which its control lies.
    void scrollingViews();
    // Shows the scene; the window that shows it.
    QQuickWindow* show(const QString& scene);
    // The row's view, in its scene; null where it does not show.
    QQuickItem* rowsView();
    QQuickWindow& open(const QString& identifier, QSize size);
    static void rest(QQuickItem& view);
    // Turns the wheel over `view` a notch, away from the user when `up`, and waits for it to rest.
    static void notch(QQuickItem& view, bool up);
    // The control nearest the edge that shows whole and that the view's range
    // can take out of sight, the view scrolled to that edge; null for none.
    static QQuickItem* controlNearEdge(QQuickItem& view, bool bottom);
    // The same, focused by keys.
    static QQuickItem* focusNearEdge(QQuickItem& view, bool bottom);
    // At rest: the keys on `view` or on a control that shows whole; Space and Return start nothing there.
    static QString restingFault(QQuickWindow& window, QQuickItem& view);

    std::unique_ptr<LoopbackHttpServer> catalogue_;
    std::unique_ptr<Shell> shell_;
    QTemporaryDir files_;
    QSet<QString> sized_;
};

void tst_ScrolledFocus::initTestCase()
{
    QVERIFY(files_.isValid());
    catalogue_ = std::make_unique<LoopbackHttpServer>();
    QVERIFY(catalogue_->isListening());
    catalogue_->setRoute(QStringLiteral("/api/cask.json"), {200, readFixture(QStringLiteral("views/main/cask.json")), {}});
    catalogue_->setRoute(QStringLiteral("/api/analytics/cask-install/365d.json"),
                         {200, readFixture(QStringLiteral("views/main/analytics-cask-install-365d.json")), {}});
    catalogue_->setRoute(QStringLiteral("/api/analytics/cask-install/30d.json"),
                         {200, readFixture(QStringLiteral("views/main/analytics-cask-install-365d.json")), {}});
    catalogue_->setRoute(QStringLiteral("/api/analytics/cask-install/90d.json"),
                         {200, readFixture(QStringLiteral("views/main/analytics-cask-install-365d.json")), {}});
    shell_ = std::make_unique<Shell>(catalogue_->baseUrl());
    QQuickWindow& main = open(TarnovaScenes::mainSceneID, mainSize);
    MainWindowModel* model = shell_->scenes->mainModel();
    QVERIFY(model);
    QTRY_VERIFY_WITH_TIMEOUT(model->revealedCasks()->caskCount() > 100 || !model->browseSections()->rowCount(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(model->browseSections()->rowCount() > 0, 30000);
    QVERIFY(QQuickTest::qWaitForPolish(&main));
}

void tst_ScrolledFocus::cleanupTestCase()
{
    shell_.reset();
    catalogue_.reset();
}

void tst_ScrolledFocus::cleanup()
{
    // Whatever a row left open closes before the next.
    QQuickWindow* main = shell_ ? shell_->scenes->mainWindow() : nullptr;
    if (!main)
        return;
    if (ShelfSetupModel* shelf = main->findChild<ShelfSetupModel*>())
        shelf->closeImportSheet();
    // Until the sheet has gone, with its shade over the window.
    if (const QObject* sheet = main->findChild<QObject*>(QStringLiteral("importSheetPopup")))
        QTRY_VERIFY(!sheet->property("visible").toBool());
}

QQuickWindow& tst_ScrolledFocus::open(const QString& identifier, QSize size)
{
    QQuickWindow& window = shell_->open(identifier);
    // Once: a window sized again would lay its pages out anew.
    if (!sized_.contains(identifier)) {
        sized_.insert(identifier);
        window.resize(size);
    }
    (void)QTest::qWaitForWindowExposed(&window);
    (void)QQuickTest::qWaitForPolish(&window);
    return window;
}

QQuickWindow* tst_ScrolledFocus::show(const QString& scene)
{
    const QString kind = scene.section(u':', 0, 0);
    const QString what = scene.section(u':', 1);
    QQuickWindow* window = nullptr;
    if (kind == QLatin1String("page") || kind == QLatin1String("sheet")) {
        window = &open(TarnovaScenes::mainSceneID, mainSize);
        MainWindowModel* model = shell_->scenes->mainModel();
        if (kind == QLatin1String("page")) {
            model->selectPage(what);
        } else {
            model->selectPage(QStringLiteral("manage.shelfSetup"));
            (void)QQuickTest::qWaitForPolish(window);
            ShelfSetupModel* shelf = nullptr;
            if (!QTest::qWaitFor([&] { return (shelf = window->findChild<ShelfSetupModel*>()); }))
                return nullptr;
            QFile file(files_.filePath(QStringLiteral("Brewfile")));
            if (!file.open(QIODevice::WriteOnly) || file.write(longBrewfile) != longBrewfile.size())
                return nullptr;
            file.close();
            shelf->importChosen(QUrl::fromLocalFile(file.fileName()));
            QObject* sheet = window->findChild<QObject*>(QStringLiteral("importSheetPopup"));
            if (!sheet || !QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }))
                return nullptr;
        }
    } else if (kind == QLatin1String("settings")) {
        shell_->scenes->openSettings();
        window = &open(TarnovaScenes::settingsSceneID, settingsSize);
        if (QQuickItem* tab = findItem(*window, QStringLiteral("tab") + what))
            click(*tab, QPointF(tab->width() / 2, tab->height() / 2));
    } else if (kind == QLatin1String("help")) {
        window = &open(TarnovaScenes::helpSceneID, helpSize);
        if (auto* help = window->property("model").value<HelpWindowModel*>())
            help->setSelectedIndex(what.toInt());
    }
    if (window) {
        window->requestActivate();
        (void)QTest::qWaitForWindowActive(window);
        // The page's own loading, and the frames that lay it out.
        if (const MainWindowModel* model = shell_->scenes->mainModel())
            (void)QTest::qWaitFor([model] { return model->pendingTasks() == 0; }, 10000);
        (void)frames(*window, 3);
    }
    return window;
}

QQuickItem* tst_ScrolledFocus::rowsView()
{
    QFETCH(QString, scene);
    QFETCH(QString, view);
    QQuickWindow* window = show(scene);
    QQuickItem* shown = window ? viewAt(*window->contentItem(), view) : nullptr;
    // As much of it in sight as the views around it leave room for.
    if (shown)
        scrollIntoView(*shown, 0);
    return shown;
}

void tst_ScrolledFocus::scrollingViews()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("bottom");
    QStringList scenes;
    // The main window's pages, from its sidebar.
    const SidebarModel& sidebar = *shell_->scenes->mainModel()->sidebar();
    for (int row = 0; row < sidebar.rowCount(); ++row) {
        const QModelIndex index = sidebar.index(row);
        if (sidebar.data(index, SidebarModel::KindRole).toString() == QLatin1String("row"))
            scenes.append(QStringLiteral("page:") + sidebar.data(index, SidebarModel::PageRole).toString());
    }
    scenes.append(QStringLiteral("sheet:brewfile import"));
    // The settings window's tabs, from its tab bar.
    shell_->scenes->openSettings();
    QQuickWindow& settings = open(TarnovaScenes::settingsSceneID, settingsSize);
    for (int tab = 0; findItem(settings, QStringLiteral("tab%1").arg(tab)); ++tab)
        scenes.append(QStringLiteral("settings:%1").arg(tab));
    // The help window's topics.
    QQuickWindow& help = open(TarnovaScenes::helpSceneID, helpSize);
    const auto* topics = help.property("model").value<HelpWindowModel*>();
    QVERIFY(topics);
    for (int topic = 0; topic < topics->topics().size(); ++topic)
        scenes.append(QStringLiteral("help:%1").arg(topic));

    QSet<QString> covered;
    for (const QString& scene : std::as_const(scenes)) {
        QQuickWindow* window = show(scene);
        QVERIFY2(window, qPrintable(scene));
        QList<QQuickItem*> views;
        collectScrollingViews(*window->contentItem(), views);
        for (QQuickItem* view : std::as_const(views)) {
            const QString path = pathOf(*view, *window->contentItem());
            // A view shown on many pages (the sidebar, the list of casks) counts once.
            const QString identity = window->objectName() + u':'
                + (view->objectName().isEmpty() ? scene + path : view->objectName());
            if (covered.contains(identity))
                continue;
            covered.insert(identity);
            // Named views are found by their name, as rows of a popup move among the overlay's.
            const QString found = view->objectName().isEmpty() ? path : view->objectName();
            const QString name = scene + u' ' + (view->objectName().isEmpty() ? QStringLiteral("view") : view->objectName());
            for (const bool bottom : {false, true})
                if (controlNearEdge(*view, bottom))
                    QTest::newRow(qPrintable(name + (bottom ? QStringLiteral(", near the bottom") : QStringLiteral(", near the top"))))
                        << scene << found << bottom;
        }
    }
}

void tst_ScrolledFocus::rest(QQuickItem& view)
{
    QTRY_VERIFY_WITH_TIMEOUT(!view.property("moving").toBool(), restLimit);
    // The frame that follows the rest, and one for what it scheduled.
    QVERIFY(frames(*view.window(), 2));
}

void tst_ScrolledFocus::notch(QQuickItem& view, bool up)
{
    turnWheel(view, wheelPoint(view), up);
    rest(view);
}

QQuickItem* tst_ScrolledFocus::focusNearEdge(QQuickItem& view, bool bottom)
{
    QQuickItem* chosen = controlNearEdge(view, bottom);
    if (!chosen)
        return nullptr;
    KeyboardFocusRing::noteKeyboardMove(*view.window());
    chosen->forceActiveFocus(Qt::TabFocusReason);
    (void)QQuickTest::qWaitForPolish(view.window());
    return chosen;
}

QQuickItem* tst_ScrolledFocus::controlNearEdge(QQuickItem& view, bool bottom)
{
    // At its end for a control near the bottom, so that the wheel can move
    // the control down and away; at its top for one near the top.
    const QMetaObject& type = *view.metaObject();
    if (type.indexOfMethod(bottom ? "positionViewAtEnd()" : "positionViewAtBeginning()") >= 0) {
        QMetaObject::invokeMethod(&view, bottom ? "positionViewAtEnd" : "positionViewAtBeginning");
    } else {
        const qreal top = view.property("originY").toReal() - view.property("topMargin").toReal();
        const qreal end = view.property("originY").toReal() + view.property("contentHeight").toReal()
            + view.property("bottomMargin").toReal() - view.height();
        view.setProperty("contentY", bottom ? end : top);
    }
    (void)QQuickTest::qWaitForPolish(view.window());
    // Only a control that the view's range can take out of sight.
    const qreal range = view.property("contentHeight").toReal() + view.property("topMargin").toReal()
        + view.property("bottomMargin").toReal() - view.height();
    QList<QQuickItem*> whole = wholeStops(view);
    whole.removeIf([&](const QQuickItem* stop) {
        const QRectF at = boundsIn(*stop, view);
        return bottom ? at.top() < view.height() - range : at.bottom() > range;
    });
    if (whole.isEmpty())
        return nullptr;
    return *std::min_element(whole.cbegin(), whole.cend(), [&](QQuickItem* a, QQuickItem* b) {
        const qreal aAt = boundsIn(*a, view).center().y(), bAt = boundsIn(*b, view).center().y();
        return bottom ? aAt > bAt : aAt < bAt;
    });
}

QString tst_ScrolledFocus::restingFault(QQuickWindow& window, QQuickItem& view)
{
    QQuickItem* focused = window.activeFocusItem();
    if (!focused)
        return QStringLiteral("nothing has the keys");
    if (focused->activeFocusOnTab()) {
        if (QQuickItem* hiding = FocusInView::viewHiding(*focused))
            return describe(*focused) + QStringLiteral(" holds the keys out of sight in ") + describe(*hiding);
        return {};
    }
    if (focused != &view && !focused->isAncestorOf(&view))
        return describe(*focused) + QStringLiteral(" holds the keys, neither a control nor the view");
    // A key there acts on nothing: no control answers it, nor, outside a
    // sheet (which keeps every key to itself), anything else. In a sheet
    // Return gives its main answer, as it does from any place in it.
    QQuickItem* popup = popupAround(view);
    const ControlActions actions(popup ? *popup : *window.contentItem());
    if (keyTaken(window, Qt::Key_Space, QStringLiteral(" ")) && !popup)
        return QStringLiteral("Space was taken with the keys on ") + describe(*focused);
    if (!popup && keyTaken(window, Qt::Key_Return, QStringLiteral("\r")))
        return QStringLiteral("Return was taken with the keys on ") + describe(*focused);
    if (const QString acted = actions.acted(); !acted.isEmpty())
        return QStringLiteral("a key reached ") + acted;
    if (window.activeFocusItem() != focused)
        return QStringLiteral("a key moved the keys to ") + describe(*window.activeFocusItem());
    return {};
}

void tst_ScrolledFocus::nothingOutOfSightHoldsTheKeys()
{
    QFETCH(bool, bottom);
    QQuickItem* list = rowsView();
    QVERIFY(list);
    QQuickWindow* window = list->window();
    QQuickItem* control = focusNearEdge(*list, bottom);
    QVERIFY(control);
    const QPointer<QQuickItem> kept(control);
    QVERIFY2(KeyboardFocusRing::rings(*control), qPrintable(describe(*control)));
    const auto outOfSight = [&] { return !kept || !boundsIn(*kept, *list).intersects(QRectF(0, 0, list->width(), list->height())); };
    // Where Tab (away from the edge it is near, Backtab from the top) goes
    // from the control while it shows; then the control has the keys again.
    const Qt::Key onward = bottom ? Qt::Key_Tab : Qt::Key_Backtab;
    QTest::keyClick(window, onward);
    QVERIFY(frames(*window, 2));
    QVERIFY(window->activeFocusItem());
    const QString reached = accessibleName(*window->activeFocusItem());
    QVERIFY(kept);
    KeyboardFocusRing::noteKeyboardMove(*window);
    control->forceActiveFocus(onward == Qt::Key_Tab ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    QVERIFY(frames(*window, 2));
    QCOMPARE(window->activeFocusItem(), control);

    // Away, notch by notch, until the control is out of sight: at every rest
    // the keys are on the view or on what shows whole.
    for (int turn = 0; turn < 60 && !outOfSight(); ++turn) {
        notch(*list, bottom);
        const QString fault = restingFault(*window, *list);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("away, notch %1: %2").arg(turn).arg(fault)));
    }
    QVERIFY2(outOfSight(), "the wheel did not move the control out of sight");
    QVERIFY2(viewHolds(*window, *list), qPrintable(describe(*window->activeFocusItem())));

    // Back until it shows whole: then it has the keys again, ringed.
    bool shown = false;
    for (int turn = 0; turn < 80 && !shown; ++turn) {
        notch(*list, !bottom);
        const QString fault = restingFault(*window, *list);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("back, notch %1: %2").arg(turn).arg(fault)));
        shown = !viewHolds(*window, *list);
    }
    QVERIFY2(shown, "the control never took the keys back");
    QQuickItem* again = window->activeFocusItem();
    QVERIFY2(KeyboardFocusRing::rings(*again), qPrintable(describe(*again)));
    QCOMPARE(accessibleName(*again), accessibleName(*kept));

    // Away again: the key goes on from the control, as it did while the control showed.
    for (int turn = 0; turn < 60 && !viewHolds(*window, *list); ++turn)
        notch(*list, bottom);
    QVERIFY(viewHolds(*window, *list));
    QTest::keyClick(window, onward);
    QVERIFY(frames(*window, 2));
    QQuickItem* tabbed = window->activeFocusItem();
    QVERIFY(tabbed && tabbed->activeFocusOnTab());
    QCOMPARE(accessibleName(*tabbed), reached);
    QVERIFY2(!FocusInView::viewHiding(*tabbed), qPrintable(describe(*tabbed)));
    QVERIFY2(KeyboardFocusRing::rings(*tabbed), qPrintable(describe(*tabbed)));
}

void tst_ScrolledFocus::theScrollBarLeavesTheRing()
{
    QFETCH(bool, bottom);
    QQuickItem* list = rowsView();
    QVERIFY(list);
    QQuickWindow* window = list->window();
    QQuickItem* bar = nullptr;
    for (QQuickItem* child : list->childItems())
        if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical)
            bar = child;
    if (!bar || !bar->isVisible())
        QSKIP("The view has no scroll bar to press.");
    QQuickItem* control = focusNearEdge(*list, bottom);
    QVERIFY(control);
    const QPointer<QQuickItem> kept(control);
    QQuickItem* handle = bar->property("contentItem").value<QQuickItem*>();
    QVERIFY(handle);
    if (shownPart(*handle).isEmpty())
        QSKIP("The scroll bar's handle lies where a view around it does not show it.");

    // A press on the bar, without moving it, leaves the control the keys and its ring.
    const QPointF grip = handle->mapToScene(shownPart(*handle).center());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip.toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip.toPoint());
    QVERIFY(QQuickTest::qWaitForPolish(window));
    QCOMPARE(window->activeFocusItem(), control);
    QVERIFY(KeyboardFocusRing::rings(*control));

    // Dragged so that the control is out of sight, the view holds the keys;
    // dragged back, the control has them again, ringed.
    const auto drag = [&](bool down, const std::function<bool()>& until) {
        QPointF at = handle->mapToScene(shownPart(*handle).center());
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        for (int step = 0; step < 200 && !until(); ++step) {
            at.ry() += down ? 4 : -4;
            QTest::mouseMove(window, at.toPoint());
            QVERIFY(QQuickTest::qWaitForPolish(window));
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        rest(*list);
    };
    drag(!bottom, [&] { return !kept || !boundsIn(*kept, *list).intersects(QRectF(0, 0, list->width(), list->height())); });
    QString fault = restingFault(*window, *list);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(viewHolds(*window, *list));
    drag(bottom, [&] { return !viewHolds(*window, *list); });
    QQuickItem* again = window->activeFocusItem();
    QVERIFY(again && again->activeFocusOnTab());
    QCOMPARE(accessibleName(*again), accessibleName(*kept));
    QVERIFY2(KeyboardFocusRing::rings(*again), qPrintable(describe(*again)));
}

QTEST_MAIN(tst_ScrolledFocus)
#include "tst_ScrolledFocus.moc"

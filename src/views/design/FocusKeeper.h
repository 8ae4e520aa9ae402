#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Keeps the keyboard focus in a group of controls (a cask's actions, a
// list of rows) when the focused one goes: hidden, disabled or made anew,
// it would otherwise fall to an unnamed container, with no ring, and Tab
// would start over at the top of the window. The focus goes to the
// group's `holder` while one shows (an operation's progress in place of the
// controls), else to the control now where the lost one was in Tab's order
// (or the last), else to the group itself; each is ringed as Tab rings it
// and said by a screen reader. When the group has none left to give (its
// last row gone, the group hidden), the focus goes to `fallback`. A focus
// change is told only to the keepers around the focused control, found up
// its ancestors, so that thousands of cards cost a focus change nothing.
// GUI thread only.
class FocusKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* group READ group WRITE setGroup NOTIFY groupChanged)
    // Takes the focus in place of the controls while it shows; none for none.
    Q_PROPERTY(QQuickItem* holder READ holder WRITE setHolder NOTIFY holderChanged)
    // Takes the focus when the group has no control left to give, or hides.
    Q_PROPERTY(QQuickItem* fallback READ fallback WRITE setFallback NOTIFY fallbackChanged)
public:
    explicit FocusKeeper(QObject* parent = nullptr);
    ~FocusKeeper() override;

    QQuickItem* group() const { return group_; }
    void setGroup(QQuickItem* group);
    QQuickItem* holder() const { return holder_; }
    void setHolder(QQuickItem* holder);
    QQuickItem* fallback() const { return fallback_; }
    void setFallback(QQuickItem* fallback);

    // The shown, enabled controls of the group that Tab reaches, in its order.
    QList<QQuickItem*> controls() const;
    // Gives the focus to the holder, the control in the lost one's place, or
    // the group; nothing while the group is hidden or a sheet holds the focus.
    Q_INVOKABLE void place();
    // As place(), also when a control has the focus: a sheet that closed gives
    // the focus back to where it came from.
    void take();

    // The keeper of the innermost group that holds `item` (or is it); null for none.
    static FocusKeeper* around(const QQuickItem& item);

Q_SIGNALS:
    void groupChanged();
    void holderChanged();
    void fallbackChanged();

private:
    friend class FocusKeeperWindow;
    // The focus went to `focused`, a control inside the group.
    void focusMoved(QQuickItem& focused);
    // The focus left the group's controls for `focused`: a container, another window or nothing.
    void focusLost(const QQuickItem* focused);
    // The focused control hid or was disabled without giving the focus up.
    void focusedChanged();
    // Places the focus when the control that had it went.
    void replaceLost();

    QPointer<QQuickItem> group_;
    QPointer<QQuickItem> holder_;
    QPointer<QQuickItem> fallback_;
    // The control of the group that had the focus last, and its place in Tab's order.
    QPointer<QQuickItem> focused_;
    int focusedIndex_ = 0;
    bool scheduled_ = false;
};

// Lets Tab ring `item`, no stop of its own, while it holds the focus: it is
// a stop until the focus leaves it.
void holdAsStop(QQuickItem& item);

// Whether `item` lies in a popup (a sheet, a menu) that `other` is not in.
bool inOtherPopup(const QQuickItem& item, const QQuickItem& other);

} // namespace tarnova

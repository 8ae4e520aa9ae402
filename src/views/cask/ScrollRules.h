#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Whether a scroll view rests at its top: the content is scrolled at most one
// point past its top position (the origin less the top margin).
bool isAtTop(qreal contentY, qreal originY, qreal topMargin);
// Whether a strip at `itemY` (relative to the viewport's top) with `itemHeight`
// reaches into a viewport `viewportHeight` high.
bool reachesViewport(qreal itemY, qreal itemHeight, qreal viewportHeight);

// Asks for a jump to the top when the trigger changes while the scroll view is
// not at its top. The first value (the view appearing) and a value equal to
// the held one ask for nothing.
class ScrollResetTrigger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant trigger READ trigger WRITE setTrigger NOTIFY triggerChanged)
    Q_PROPERTY(bool atTop READ atTop WRITE setAtTop NOTIFY atTopChanged)
public:
    using QObject::QObject;

    QVariant trigger() const { return trigger_; }
    void setTrigger(const QVariant& trigger);
    bool atTop() const { return atTop_; }
    void setAtTop(bool atTop);

Q_SIGNALS:
    void triggerChanged();
    void atTopChanged();
    void resetRequested();

private:
    QVariant trigger_;
    bool hasTrigger_ = false;
    bool atTop_ = true;
};

// Tells when a strip comes into view: each time `inView` turns true,
// including when it is true from the start.
class RevealTrigger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool inView READ inView WRITE setInView NOTIFY inViewChanged)
public:
    using QObject::QObject;

    bool inView() const { return inView_; }
    void setInView(bool inView);

Q_SIGNALS:
    void inViewChanged();
    void revealed();

private:
    bool inView_ = false;
};

} // namespace tarnova

#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Lets a held key press the focused button once. Holding Space repeats it
// as releases and presses, and Qt's buttons click on each released one:
// a button that is enabled again once its command ended, or the neighbour
// that takes the focus from one that hid, would run again. The repeats
// are kept from a focused button; its one click comes as the key is let
// go. One per window, beside its focus ring; it draws nothing and takes
// no input. GUI thread only.
class HeldKeyGuard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit HeldKeyGuard(QQuickItem* parent = nullptr);
    ~HeldKeyGuard() override;

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);

    QPointer<QQuickWindow> window_;
};

} // namespace tarnova

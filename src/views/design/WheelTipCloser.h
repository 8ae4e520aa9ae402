#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Closes a window's help tips as the wheel turns. A tip follows its control
// as a view scrolls it, and one carried under the pointer would take the
// wheel's next notches from the view it lies over; the pointer no longer
// rests on that control anyway. One per window, beside its focus ring; it
// draws nothing and takes no input. GUI thread only.
class WheelTipCloser : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WheelTipCloser(QQuickItem* parent = nullptr);
    ~WheelTipCloser() override;

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);

    QPointer<QQuickWindow> window_;
};

} // namespace tarnova

#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// A rule of a window over the events it receives, held beside its focus
// ring: it sees each event before the window's items do. It draws nothing
// and takes no input. GUI thread only.
class WindowEventWatch : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit WindowEventWatch(QQuickItem* parent = nullptr);
    ~WindowEventWatch() override;

protected:
    QQuickWindow* watchedWindow() const { return window_; }
    // Whether the window's items are kept from `event`.
    virtual bool windowEvent(QEvent& event) = 0;

    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);

    QPointer<QQuickWindow> window_;
};

} // namespace tarnova

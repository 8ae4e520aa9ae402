#pragma once

#include <QObject>
#include <QPointF>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace tarnova {

// The item a click at `scenePoint` lands on: the topmost visible item that
// contains the point, children before their parent, later siblings and
// higher z first; null when the point is outside the window's content.
QQuickItem* itemAtScenePoint(QQuickWindow& window, QPointF scenePoint);
// Whether an item edits text, or is part of one that does (a text field's
// placeholder, say): a text field's input or a text area.
bool isTextItem(const QQuickItem* item);

// Takes the focus from a text field when the user clicks anywhere else: a
// left press in any of the application's windows that does not land on a
// text item asks for `resign`, provided `isFocused` holds at the press and
// still holds a turn of the event loop later (so the focus never changes
// inside the click's own delivery). The click itself goes on to its target.
// Watches from the time it is complete until it goes away.
class ResignFocusOnOutsideClick : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool isFocused READ isFocused WRITE setIsFocused NOTIFY isFocusedChanged)
public:
    explicit ResignFocusOnOutsideClick(QObject* parent = nullptr);
    ~ResignFocusOnOutsideClick() override;

    bool isFocused() const { return isFocused_; }
    void setIsFocused(bool focused);
    bool isMonitoring() const { return monitoring_; }

    void classBegin() override {}
    void componentComplete() override;

    // Starts and stops watching; a component does this by itself.
    void installMonitor();
    void removeMonitor();

Q_SIGNALS:
    void isFocusedChanged();
    void resign();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isFocused_ = false;
    bool monitoring_ = false;
};

} // namespace tarnova

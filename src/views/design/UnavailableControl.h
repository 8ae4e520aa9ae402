#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// A control that shows but cannot be used here (an Uninstall that Homebrew
// cannot carry out): a screen reader hears it as unavailable, with the role,
// name and description its Accessible properties give, and Tab passes it by.
// Qt Quick of this version never tells a reader that an item is disabled, and
// a disabled item is no place for the hover that shows the reason's bubble,
// so the control speaks for itself.
class UnavailableControl : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit UnavailableControl(QQuickItem* parent = nullptr);
};

} // namespace tarnova

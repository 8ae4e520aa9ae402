#pragma once

#include "WindowEventWatch.h"

namespace tarnova {

// Closes a window's help tips as the wheel turns. A tip follows its control
// as a view scrolls it, and one carried under the pointer would take the
// wheel's next notches from the view it lies over; the pointer no longer
// rests on that control anyway. One per window, beside its focus ring.
// The base is named in full, so that QML's type records find it.
class WheelTipCloser : public tarnova::WindowEventWatch {
    Q_OBJECT
    QML_ELEMENT
public:
    using WindowEventWatch::WindowEventWatch;

protected:
    bool windowEvent(QEvent& event) override;
};

} // namespace tarnova

#pragma once

#include "WindowEventWatch.h"

namespace tarnova {

// Lets a held key press the focused button once. Holding Space repeats it
// as releases and presses, and Qt's buttons click on each released one:
// a button that is enabled again once its command ended, or the neighbour
// that takes the focus from one that hid, would run again. The repeats
// are kept from a focused button; its one click comes as the key is let
// go. One per window, beside its focus ring.
// The base is named in full, so that QML's type records find it.
class HeldKeyGuard : public tarnova::WindowEventWatch {
    Q_OBJECT
    QML_ELEMENT
public:
    using WindowEventWatch::WindowEventWatch;

protected:
    bool windowEvent(QEvent& event) override;
};

} // namespace tarnova

#pragma once

#include <functional>

class QQuickWindow;

namespace tarnova {

// Runs `work` once on the GUI thread, as soon as the event loop is free
// after `window` has shown its first frame: start-up work the first frame
// does not need waits for it. Nothing runs once the window is gone.
void afterFirstFrame(QQuickWindow& window, std::function<void()> work);

} // namespace tarnova

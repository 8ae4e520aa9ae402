#pragma once

#include <QObject>

namespace tarnova {

// Tells when this application becomes the active one again (the user comes
// back to it, for instance from the system settings).
class ApplicationActivationNotifying : public QObject {
    Q_OBJECT
public:
    ~ApplicationActivationNotifying() override = default;

Q_SIGNALS:
    void applicationDidBecomeActive();

protected:
    explicit ApplicationActivationNotifying(QObject* parent = nullptr) : QObject(parent) {}
};

// Follows the GUI application's state; without a GUI application (a tool or
// a test without windows) it never reports anything.
class SystemApplicationActivationNotifier final : public ApplicationActivationNotifying {
    Q_OBJECT
public:
    explicit SystemApplicationActivationNotifier(QObject* parent = nullptr);
};

} // namespace tarnova

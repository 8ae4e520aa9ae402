#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tarnova::test {

// A session bus of the test's own, for the programs a test starts and for
// its own connections. Nothing is started on demand on it, so a program
// finds no desktop portal and no accessibility bus unless the test
// registers one. Without a bus named in DBUS_SESSION_BUS_ADDRESS, libdbus
// would launch one through dbus-launch where that is installed, and store
// its address in the home folder under test.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty once the bus accepts clients; what went wrong otherwise.
    QString error() const { return error_; }
    // Its address, as DBUS_SESSION_BUS_ADDRESS names it.
    QString address() const { return address_; }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QString error_;
};

} // namespace tarnova::test

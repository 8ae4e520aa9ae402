/*
 * Creates filesystem nodes that are not regular files, for tests of code that meets them. The
 * constructor makes one node by kind and holds open whatever keeps it working, such as a
 * terminal's master side or a bound socket. The destructor closes those descriptors but does not
 * itself unlink the path.
 */
#include "SpecialFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnova::test {

// A failed QVERIFY records the failure and returns from here, so the caller still gets an object,
// holding what was opened up to then.
SpecialFile::SpecialFile(SpecialFileKind kind, const QString& path)
{
    switch (kind) {
    case SpecialFileKind::pipe:
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        break;
    case SpecialFileKind::pipeWithWriter:
        gate_ = std::make_unique<FifoGate>(path);
        break;
    case SpecialFileKind::folder:
        QVERIFY(QDir().mkpath(path));
        break;
    case SpecialFileKind::device:
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        break;
    case SpecialFileKind::terminal:
        // O_NOCTTY keeps this from becoming the controlling terminal of the test process.
        terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(terminal_ >= 0);
        QVERIFY(::grantpt(terminal_) == 0 && ::unlockpt(terminal_) == 0);
        // The link names the slave side, which depends on the master in terminal_ staying open.
        QVERIFY(QFile::link(QString::fromLocal8Bit(::ptsname(terminal_)), path));
        break;
    case SpecialFileKind::socket: {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(socket_ >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // Strictly less leaves a byte for the ending zero: Linux's 108-byte field takes at most
        // 107.
        QVERIFY2(size_t(name.size()) < sizeof(address.sun_path), "the path is too long for a socket");
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QVERIFY(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0);
        break;
    }
    }
}

SpecialFile::~SpecialFile()
{
    if (terminal_ >= 0)
        ::close(terminal_);
    if (socket_ >= 0)
        ::close(socket_);
}

void addSpecialFileRows()
{
    QTest::addColumn<SpecialFileKind>("kind");
    QTest::newRow("pipe") << SpecialFileKind::pipe;
    QTest::newRow("pipe with a writer that sends nothing") << SpecialFileKind::pipeWithWriter;
    QTest::newRow("folder") << SpecialFileKind::folder;
    QTest::newRow("device") << SpecialFileKind::device;
    QTest::newRow("terminal") << SpecialFileKind::terminal;
    QTest::newRow("socket") << SpecialFileKind::socket;
}

QPair<mode_t, ino_t> nodeAt(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {0, 0};
    // Permission bits are masked out, so a chmod does not change the pair.
    return {status.st_mode & S_IFMT, status.st_ino};
}

} // namespace tarnova::test

#include "SpecialFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova::test {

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
        terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(terminal_ >= 0);
        QVERIFY(::grantpt(terminal_) == 0 && ::unlockpt(terminal_) == 0);
        QVERIFY(QFile::link(QString::fromLocal8Bit(::ptsname(terminal_)), path));
        break;
    }
}

SpecialFile::~SpecialFile()
{
    if (terminal_ >= 0)
        ::close(terminal_);
}

void addSpecialFileRows()
{
    QTest::addColumn<SpecialFileKind>("kind");
    QTest::newRow("pipe") << SpecialFileKind::pipe;
    QTest::newRow("pipe with a writer that sends nothing") << SpecialFileKind::pipeWithWriter;
    QTest::newRow("folder") << SpecialFileKind::folder;
    QTest::newRow("device") << SpecialFileKind::device;
    QTest::newRow("terminal") << SpecialFileKind::terminal;
}

} // namespace tarnova::test

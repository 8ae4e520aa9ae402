#pragma once

#include "FifoGate.h"

#include <QMetaType>
#include <QPair>
#include <QString>
#include <memory>
#include <sys/types.h>

namespace tarnova::test {

// Something at a path that is not a regular file.
enum class SpecialFileKind {
    pipe,
    // A pipe whose writing end the test holds open without sending anything,
    // so a blocking read of it would wait for good.
    pipeWithWriter,
    folder,
    // A link to the null device.
    device,
    // A link to the far end of a pseudo-terminal that the test holds.
    terminal,
    // A local socket bound at the path, which no one can open as a file.
    socket,
};

// Makes a special file of the kind at the path and keeps what it needs alive;
// fails the running test when it cannot.
class SpecialFile {
public:
    SpecialFile(SpecialFileKind kind, const QString& path);
    ~SpecialFile();
    SpecialFile(const SpecialFile&) = delete;
    SpecialFile& operator=(const SpecialFile&) = delete;

private:
    std::unique_ptr<FifoGate> gate_;
    int terminal_ = -1;
    int socket_ = -1;
};

// Adds the column "kind" to a test's data table, with a row for each kind.
void addSpecialFileRows();

// The type and inode of what is at the path, without following a final link
// (zeros when there is nothing); the same pair after a write shows that the
// node was never replaced.
QPair<mode_t, ino_t> nodeAt(const QString& path);

} // namespace tarnova::test

Q_DECLARE_METATYPE(tarnova::test::SpecialFileKind)

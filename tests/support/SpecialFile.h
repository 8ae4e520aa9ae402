#pragma once

#include "FifoGate.h"

#include <QMetaType>
#include <QString>
#include <memory>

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
};

// Adds the column "kind" to a test's data table, with a row for each kind.
void addSpecialFileRows();

} // namespace tarnova::test

Q_DECLARE_METATYPE(tarnova::test::SpecialFileKind)

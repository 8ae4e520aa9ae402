#pragma once

#include <QList>
#include <QString>

namespace tarnova::test {

// Makes this test process the parent of every orphaned descendant, so that a
// test can reap and count what its children left behind.
void adoptOrphanedDescendants();

// True once the process no longer exists; reaps it first if it became a
// zombie child of this process.
bool processIsGone(qint64 pid);

// The decimal process identifier a fake script wrote into a file; 0 when the
// file does not hold one (yet).
qint64 readProcessIdentifier(const QString& path);

// The live children of this process whose name (as `ps` shows it) is `name`.
QList<qint64> childrenNamed(const QByteArray& name);

// Kills (SIGKILL) the listed processes when it goes out of scope, so that a
// failing test leaves nothing running. It reaps nothing: a runner under
// test must still collect its own child.
class ProcessSweeper {
public:
    ProcessSweeper() = default;
    ProcessSweeper(const ProcessSweeper&) = delete;
    ProcessSweeper& operator=(const ProcessSweeper&) = delete;
    ~ProcessSweeper();

    void add(qint64 pid);
    // Reads the identifier from a file when the sweep runs.
    void addFromFile(const QString& path);

private:
    QList<qint64> pids_;
    QList<QString> files_;
};

} // namespace tarnova::test

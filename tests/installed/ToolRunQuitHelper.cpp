// Quits while a tool run hangs on the pool of tool runs; tst_ToolRunner
// checks that it ends at once. Arguments: the tool, and a named pipe that
// the tool writes its process number into once it runs.
#include "installed/ToolRunner.h"

#include <QCoreApplication>
#include <QtConcurrent>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const QString tool = QString::fromLocal8Bit(argv[1]);
    const QString started = QString::fromLocal8Bit(argv[2]);
    const QFuture<void> run
        = QtConcurrent::run(tarnova::toolRunPool(), [tool, started] { tarnova::runToolSynchronously(tool, {started}); });

    // Opening the pipe waits until the tool opens it to write.
    std::FILE* pipe = std::fopen(argv[2], "r");
    if (!pipe)
        return 3;
    char pid[32] = {};
    const bool read = std::fgets(pid, sizeof pid, pipe) != nullptr;
    std::fclose(pipe);
    if (!read)
        return 4;
    std::fputs(pid, stdout);
    std::fflush(stdout);
    return run.isFinished() ? 5 : 0;
}

// Walks a Caskroom as a machine at its limit on processes meets it: no
// thread of this user's may start. Prints the tokens found, one a line, in
// order. Argument: the Caskroom. Exits with 3 when the limit does not bind
// (the super-user passes it), so that tst_HomebrewInstallationScanner skips.
#include "installed/HomebrewInstallationScanner.h"

#include <sys/resource.h>

#include <cstdio>
#include <system_error>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NPROC, &limit) != 0)
        return 4;
    const rlimit original = limit;
    limit.rlim_cur = 0;
    if (::setrlimit(RLIMIT_NPROC, &limit) != 0)
        return 4;
    // Lifted again before exit, for what runs then (a leak checker starts a thread).
    struct Lift {
        rlimit limit;
        ~Lift() { ::setrlimit(RLIMIT_NPROC, &limit); }
    } lift{original};
    try {
        std::thread([] {}).join();
        return 3;
    } catch (const std::system_error&) {
    }

    const QHash<QString, tarnova::LocalCaskInstallation> installations = tarnova::HomebrewInstallationScanner::scanCaskroom(
        QString::fromLocal8Bit(argv[1]), tarnova::FileManager::defaultManager(), {});
    QStringList tokens = installations.keys();
    tokens.sort();
    for (const QString& token : tokens)
        std::printf("%s\n", qPrintable(token));
    return 0;
}

// tarnova-drain FD...: keeps the `brew` runs and maintenance commands that
// Tarnova left under way as it quit going, by reading and dropping their
// output (the descriptors named) until each has ended. Any other descriptor
// it was given, such as the lock that tells a later Tarnova that runs are
// still under way, it holds until then. A program of its own rather than a
// copy of Tarnova, so that it holds next to no memory, shows under its own
// name, and ends on SIGTERM or SIGHUP like any small tool.

#include "support/OutputDrain.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<pollfd> ends;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        errno = 0;
        const long fd = std::strtol(argv[i], &end, 10);
        if (errno != 0 || end == argv[i] || *end != '\0' || fd < 0 || fd > INT_MAX)
            return 2;
        ends.push_back(pollfd{static_cast<int>(fd), POLLIN, 0});
    }
    return tarnova::drainUntilEnd(ends.data(), ends.size());
}

// Stands in for the system's receipt tool in the scan benchmark: a native
// program, so that each run costs what starting a small native tool costs.
// Answers "--pkgs" and "--files ID" from files in the folder named by
// TARNOVA_FAKE_PKGUTIL_ROOT.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const char* root = std::getenv("TARNOVA_FAKE_PKGUTIL_ROOT");
    if (!root || argc < 2)
        return 1;
    std::string file = root;
    if (std::strcmp(argv[1], "--pkgs") == 0)
        file += "/.packages";
    else if (std::strcmp(argv[1], "--files") == 0 && argc >= 3 && !std::strchr(argv[2], '/'))
        file += std::string("/") + argv[2];
    else
        return 1;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return 1;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, n, stdout);
    std::fclose(in);
    return 0;
}

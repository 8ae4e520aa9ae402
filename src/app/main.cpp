/*
 * Passes the arguments to launchMain, whose result becomes the exit status.
 */
#include "LaunchMain.h"

int main(int argc, char* argv[])
{
    return tarnova::launchMain(argc, argv);
}

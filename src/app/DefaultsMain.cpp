#include "DefaultsMain.h"

#include "support/UserDefaults.h"

#include <QCoreApplication>

namespace tarnova {

int defaultsMain(const char* programName, const DefaultsCommand& command)
{
    // Only the program name: the key and value are never read as Qt options.
    int qtArgc = 1;
    char* qtArgv[] = {const_cast<char*>(programName), nullptr};
    QCoreApplication application(qtArgc, qtArgv);

    UserDefaults& defaults = UserDefaults::standard();
    if (command.value)
        defaults.setValue(command.key, *command.value);
    else
        defaults.remove(command.key);
    defaults.sync();
    return 0;
}

} // namespace tarnova

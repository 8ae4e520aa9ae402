/*
 * Makes the live collaborators that a default-made dependency record holds. Each factory returns a
 * function and does its lookup only when that function is called, so a `brew` that moves later is
 * found without a new record.
 */
#include "LocalHomebrewDependencies.h"

#include "homebrew/AskpassScript.h"
#include "installed/HomebrewLocator.h"
#include "installed/ToolRunner.h"

#include <QCoreApplication>

namespace tarnova {

std::optional<QString> applicationExecutablePath()
{
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

HomebrewMutationCoordinator::BrewBinaryProvider liveBrewLocator()
{
    return [] { return locateBrewExecutable(FileManager::defaultManager()); };
}

HomebrewMutationCoordinator::AskpassProvider askpassProvider(std::function<std::optional<QString>()> executable,
                                                             std::optional<QString> directory)
{
    // The closure owns both values, as it is called long after this function has returned.
    return [executable = std::move(executable), directory = std::move(directory)](QString token) {
        // An empty `executable` function counts as no program and is not called, since calling it
        // would throw.
        return writeAskpassScript(std::move(token), directory, executable ? executable() : std::nullopt);
    };
}

HomebrewMutationCoordinator::AskpassProvider liveAskpassProvider()
{
    return askpassProvider(&applicationExecutablePath);
}

BrewVersionProvider liveBrewVersionProbe()
{
    return [] { return probeBrewVersion(locateBrewExecutable(FileManager::defaultManager())); };
}

} // namespace tarnova

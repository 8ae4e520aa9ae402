#pragma once

#include "ApplicationActivation.h"

#include "homebrew/AppManagementPermission.h"
#include "homebrew/ApplicationLaunching.h"
#include "homebrew/BrewProcessRunning.h"
#include "homebrew/HomebrewCommandExecuting.h"
#include "homebrew/HomebrewGlobalTurn.h"
#include "homebrew/HomebrewMutationCoordinator.h"
#include "installed/FileManager.h"
#include "installed/HomebrewInstallationScanner.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

// Reads the version of the `brew` in use; none when there is none or it says nothing usable.
using BrewVersionProvider = std::function<QCoro::Task<std::optional<QString>>()>;
// Judges the App Management permission for an application (or in general);
// blocking file-system work, run off the GUI thread.
using AppManagementPermissionProbe
    = std::function<AppManagementPermission::Assessment(const std::optional<QString>& targetApplication)>;

// This program's own executable, which askpass scripts start; none before
// the application object exists.
std::optional<QString> applicationExecutablePath();

// The `brew` of the default prefix (which follows the standard store's
// "customBrewPrefix"), when it is executable and suits this machine.
HomebrewMutationCoordinator::BrewBinaryProvider liveBrewLocator();
// Writes each step's askpass script into `directory` (the standard place
// when none) so that it starts the program `executable` gives at that moment.
HomebrewMutationCoordinator::AskpassProvider askpassProvider(std::function<std::optional<QString>()> executable,
                                                             std::optional<QString> directory = std::nullopt);
// Askpass scripts that start this program in the standard place.
HomebrewMutationCoordinator::AskpassProvider liveAskpassProvider();
// `brew --version` of the `brew` the live locator finds, run off the GUI thread.
BrewVersionProvider liveBrewVersionProbe();

// The collaborators of the local Homebrew service. A default-made record
// gives the live program; every empty collaborator is made by the service.
struct LocalHomebrewDependencies {
    std::shared_ptr<const FileManager> fileManager = FileManager::sharedDefaultManager();
    // Where applications are looked for; none: "/Applications" and "~/Applications".
    std::optional<QStringList> applicationDirectories;
    std::shared_ptr<BrewProcessRunning> processRunner;
    std::shared_ptr<HomebrewCommandExecuting> commandExecutor;
    // The turn the runs take, whose earlier runs call for a new scan once
    // they end; none: the process-wide one.
    HomebrewGlobalTurn* globalTurn = nullptr;
    std::shared_ptr<InstalledSoftwareScanning> softwareScanner;
    std::shared_ptr<ApplicationLaunching> applicationLauncher;
    HomebrewMutationCoordinator::AskpassProvider askpassProvider = liveAskpassProvider();
    HomebrewMutationCoordinator::BrewBinaryProvider brewBinaryProvider = liveBrewLocator();
    BrewVersionProvider brewVersionProvider = liveBrewVersionProbe();
    // None: the GUI application's own activation.
    std::shared_ptr<ApplicationActivationNotifying> applicationActivation;
    // None: AppManagementPermission::assess.
    AppManagementPermissionProbe permissionProbe;
    // The time an adopt-ignore choice is stamped with.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
};

} // namespace tarnova

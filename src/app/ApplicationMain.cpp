#include "ApplicationMain.h"

#include "ApplicationLifecycle.h"
#include "QuickRendererChoice.h"
#include "SingleApplicationInstance.h"
#include "TarnovaApp.h"
#include "TarnovaScenes.h"
#include "TerminationSignals.h"
#include "UiProbe.h"
#include "support/ApplicationIdentity.h"
#include "homebrew/HomebrewGlobalTurn.h"
#include "support/ChildOutputHandOff.h"
#include "support/FreedMemory.h"
#include "support/OutputDrain.h"
#include "support/UserDefaults.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <optional>

Q_IMPORT_QML_PLUGIN(Tarnova_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_MainPlugin)

namespace tarnova {

namespace {

// The icon the desktop entry names, from the same pictures, built in so
// that the windows show it wherever the program was started from.
QIcon applicationIcon()
{
    QIcon icon;
    QDirIterator pictures(QStringLiteral(":/tarnova/icons"), {applicationId() + QStringLiteral(".png")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (pictures.hasNext())
        icon.addFile(pictures.next());
    return icon;
}

// The helper that reads the output of the runs which outlive the program:
// beside the program in the build tree, in its libexec folder once installed.
QString outputDrainExecutable(const QString& programFolder)
{
    const QString name = QString::fromLatin1(outputDrainProgramName);
    const QString beside = programFolder + u'/' + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(programFolder + QStringLiteral("/" TARNOVA_DRAIN_FROM_PROGRAM "/") + name);
}

// How often a settings change that could not be saved is tried again.
constexpr int settingsRetryMilliseconds = 5000;

// The settings a failed write left are tried again from the event loop, and
// written before the application object goes, as any other write: the
// store's own end comes too late, at static destruction.
class SettingsSavedBeforeQuit {
public:
    SettingsSavedBeforeQuit() { UserDefaults::standard().setRetryInterval(settingsRetryMilliseconds); }
    ~SettingsSavedBeforeQuit() { UserDefaults::saveStandard(); }
    SettingsSavedBeforeQuit(const SettingsSavedBeforeQuit&) = delete;
    SettingsSavedBeforeQuit& operator=(const SettingsSavedBeforeQuit&) = delete;
};

} // namespace

int applicationMain(int& argc, char** argv, const ApplicationStarted& started)
{
    limitHeapArenas();
    // Made before the application object, so that it ends after it: the
    // maintenance commands handed off as the application object goes still
    // get the lock that tells a later copy they go on.
    std::optional<SingleApplicationInstance> instance;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnova"));
    QApplication::setOrganizationName(QStringLiteral("Tarnova"));
    // The X11 window class is the application name, which the desktop
    // entry's StartupWMClass matches; Wayland takes this name instead.
    QApplication::setDesktopFileName(applicationId());
    QApplication::setWindowIcon(applicationIcon());
    setChildOutputDrain(outputDrainExecutable(QCoreApplication::applicationDirPath()));

    // Before any service exists: a second copy only hands over to the first.
    // Until then the signals to end keep their usual effect, so that Ctrl+C
    // or SIGTERM ends a start that waits for a copy that does not answer.
    instance.emplace(SingleApplicationInstance::systemFolder());
    if (instance->role() == SingleApplicationInstance::Role::secondary) {
        switch (instance->bringRunningCopyForward()) {
        case SingleApplicationInstance::Handover::broughtForward:
            return 0;
        case SingleApplicationInstance::Handover::tookOver:
            break;
        case SingleApplicationInstance::Handover::failed:
            std::fprintf(stderr, "tarnova: already running, but %s\n", qPrintable(instance->problem()));
            return 1;
        }
    }
    if (!instance->problem().isEmpty())
        std::fprintf(stderr, "tarnova: %s; a second start will not find this one\n", qPrintable(instance->problem()));
    // Made before every service, so that it saves after they have gone.
    SettingsSavedBeforeQuit settingsSaving;

    // `brew` runs that the copy before this one left under way as it quit go
    // first; the status bar says so.
    HomebrewGlobalTurn::shared().waitForEarlierRuns(instance->earlierRunsEnded());

    // From here on a signal to end waits for the event loop, which asks
    // first, like the window's close button, whenever something runs, and
    // quits by itself once nothing does.
    TerminationSignals terminationSignals;

    // A machine without a GPU draws with Qt Quick's own software renderer
    // rather than a software OpenGL; the probe runs while the services are
    // built, and the choice is made before the first window.
    std::optional<SystemOpenGLRendererProbe> rendererProbe;
    if (!namesQuickBackend(quickRendererEnvironment()))
        rendererProbe.emplace();

    SystemTarnovaAppFactory factory;
    TarnovaApp app(factory);
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app,
                     [&app] { app.terminationCoordinator().requestTerminationForSignal(); });
    if (rendererProbe)
        applyQuickRendererChoice(*rendererProbe);
    QQmlEngine engine;
    TarnovaScenes scenes(app, engine);
    scenes.openWindow(TarnovaScenes::mainSceneID);
    if (!scenes.mainWindow()) {
        for (const QString& error : scenes.errors())
            qCritical("%s", qPrintable(error));
        return 1;
    }
    QObject::connect(&*instance, &SingleApplicationInstance::activationRequested, &scenes,
                     [&scenes] { scenes.openWindow(TarnovaScenes::mainSceneID); });
    UiProbe::startFromEnvironment(scenes, &scenes);
    if (started)
        started(app, scenes);
    if (ApplicationLifecycle* lifecycle = ApplicationLifecycle::installed())
        return lifecycle->exec();
    return QApplication::exec();
}

} // namespace tarnova

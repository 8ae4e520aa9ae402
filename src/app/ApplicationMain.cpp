#include "ApplicationMain.h"

#include "ApplicationLifecycle.h"
#include "QuickRendererChoice.h"
#include "SingleApplicationInstance.h"
#include "TarnovaApp.h"
#include "TarnovaScenes.h"
#include "TerminationSignals.h"
#include "UiProbe.h"
#include "support/ApplicationIdentity.h"
#include "support/FreedMemory.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tarnova_AppPlugin)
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

} // namespace

int applicationMain(int& argc, char** argv, const ApplicationStarted& started)
{
    limitHeapArenas();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnova"));
    QApplication::setOrganizationName(QStringLiteral("Tarnova"));
    // The X11 window class is the application name, which the desktop
    // entry's StartupWMClass matches; Wayland takes this name instead.
    QApplication::setDesktopFileName(applicationId());
    QApplication::setWindowIcon(applicationIcon());
    // From here on a signal to end waits for the event loop, which asks
    // first, like the window's close button, whenever something runs.
    TerminationSignals terminationSignals;

    // Before any service exists: a second copy only hands over to the first.
    SingleApplicationInstance instance(SingleApplicationInstance::systemFolder());
    if (instance.role() == SingleApplicationInstance::Role::secondary) {
        if (instance.bringRunningCopyForward())
            return 0;
        std::fprintf(stderr, "tarnova: already running, but %s\n", qPrintable(instance.problem()));
        return 1;
    }
    if (!instance.problem().isEmpty())
        std::fprintf(stderr, "tarnova: %s; a second start will not find this one\n", qPrintable(instance.problem()));

    // A machine without a GPU draws with Qt Quick's own software renderer
    // rather than a software OpenGL; the probe runs while the services are
    // built, and the choice is made before the first window.
    std::optional<SystemOpenGLRendererProbe> rendererProbe;
    if (!namesQuickBackend(quickRendererEnvironment()))
        rendererProbe.emplace();

    SystemTarnovaAppFactory factory;
    TarnovaApp app(factory);
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app,
                     [&app] { app.terminationCoordinator().requestApplicationTermination(); });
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
    QObject::connect(&instance, &SingleApplicationInstance::activationRequested, &scenes,
                     [&scenes] { scenes.openWindow(TarnovaScenes::mainSceneID); });
    UiProbe::startFromEnvironment(scenes, &scenes);
    if (started)
        started(app, scenes);
    if (ApplicationLifecycle* lifecycle = ApplicationLifecycle::installed())
        return lifecycle->exec();
    return QApplication::exec();
}

} // namespace tarnova

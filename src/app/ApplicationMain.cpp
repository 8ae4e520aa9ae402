#include "ApplicationMain.h"

#include "TarnovaApp.h"
#include "TarnovaScenes.h"
#include "TerminationSignals.h"
#include "UiProbe.h"

#include <QApplication>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tarnova_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_MainPlugin)

namespace tarnova {

int applicationMain(int& argc, char** argv, const ApplicationStarted& started)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnova"));
    QApplication::setOrganizationName(QStringLiteral("Tarnova"));
    QApplication::setDesktopFileName(QStringLiteral("tarnova"));
    // From here on a signal to end waits for the event loop, which asks
    // first, like the window's close button, whenever something runs.
    TerminationSignals terminationSignals;

    SystemTarnovaAppFactory factory;
    TarnovaApp app(factory);
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app,
                     [&app] { app.terminationCoordinator().requestApplicationTermination(); });
    QQmlEngine engine;
    TarnovaScenes scenes(app, engine);
    scenes.openWindow(TarnovaScenes::mainSceneID);
    if (!scenes.mainWindow()) {
        for (const QString& error : scenes.errors())
            qCritical("%s", qPrintable(error));
        return 1;
    }
    UiProbe::startFromEnvironment(scenes, &scenes);
    if (started)
        started(app, scenes);
    return QApplication::exec();
}

} // namespace tarnova

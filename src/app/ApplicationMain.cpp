#include "ApplicationMain.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

namespace tarnova {

int applicationMain(int& argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tarnova"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tarnova"));

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
    return app.exec();
}

} // namespace tarnova

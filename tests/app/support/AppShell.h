#pragma once

#include "AppTestFactory.h"
#include "SettingsStandIns.h"
#include "TestSupport.h"

#include "app/TarnovaScenes.h"
#include "views/main/MainWindowModel.h"
#include "views/settings/LoginItemManaging.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Every window's QML modules, linked statically into the test that shows them.
Q_IMPORT_QML_PLUGIN(Tarnova_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_MainPlugin)

namespace tarnova::test {

class StandInLoginItems final : public LoginItemManaging {
public:
    bool isEnabled() const override { return false; }
    void setEnabled(bool) override {}
};

class StandInActivation final : public ApplicationActivationNotifying {};

// An application with its windows over a temporary tree; nothing leaves
// this machine and the settings window's collaborators are stand-ins.
struct Shell {
    ScopedEnvironmentVariable home{"HOME", QString()};
    RecordingAppFactory factory;
    std::unique_ptr<TarnovaApp> app;
    QQmlEngine engine;
    std::shared_ptr<RecordingWebPages> webPages = std::make_shared<RecordingWebPages>();
    std::unique_ptr<TarnovaScenes> scenes;
    int terminationRequests = 0;

    // The catalogue from `catalogue`, else from an address nobody answers.
    explicit Shell(std::optional<QUrl> catalogue = {})
    {
        qputenv("HOME", factory.path(QStringLiteral("home")).toUtf8());
        factory.apiBaseURL = std::move(catalogue);
        app = std::make_unique<TarnovaApp>(factory);
        app->terminationCoordinator().requestApplicationTermination = [this] { ++terminationRequests; };
        TarnovaScenes::Options options;
        options.opener = webPages;
        options.settingsOptions = [this] {
            SettingsWindowOptions settings;
            settings.host = HomebrewHost{};
            settings.fileManager = app->localHomebrew().fileManager();
            settings.loginItemManager = std::make_unique<StandInLoginItems>();
            settings.permissionProvider = std::make_unique<FixedPermission>();
            settings.activation = std::make_unique<StandInActivation>();
            return settings;
        };
        scenes = std::make_unique<TarnovaScenes>(*app, engine, std::move(options));
    }

    ~Shell()
    {
        // Let the main window's load end, so that none of its tasks is left suspended.
        if (const MainWindowModel* model = scenes->mainModel())
            (void)QTest::qWaitFor([model] { return model->pendingTasks() == 0; }, 10000);
        scenes.reset();
    }

    QQuickWindow& open(const QString& identifier)
    {
        scenes->openWindow(identifier);
        QQuickWindow* window = scenes->window(identifier);
        if (!window)
            qFatal("%s", qPrintable(scenes->errors().join(u'\n')));
        return *window;
    }

    // A menu action of the main window by its name.
    QObject* action(const QString& name) const { return scenes->mainWindow()->findChild<QObject*>(name); }
    void trigger(const QString& name) const { QMetaObject::invokeMethod(action(name), "trigger"); }
};


} // namespace tarnova::test

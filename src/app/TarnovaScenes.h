#pragma once

#include "TarnovaHelpSearchRegistration.h"

#include "views/help_setup/HelpWindowModel.h"
#include "views/main/MainWindowModel.h"
#include "views/settings/SettingsWindowModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;

namespace tarnova {

class CaskViewServices;
class ExternalOpening;
class FocusedValues;
class TarnovaApp;
class TarnovaApplicationCommands;
class TarnovaHelpCommands;
class TarnovaViewCommands;
class WebPageOpening;
class WindowCloseButtonConfigurator;

// The application's windows: the main window with the catalogue, the help
// window and the settings window, each made once and brought to the front
// when asked for again. The main window opens at start; closing it asks the
// application to quit; its first becoming active starts the update service.
// The help and settings windows are made on first request and kept when
// closed, so they come back as they were. GUI thread only.
class TarnovaScenes : public QObject {
    Q_OBJECT
public:
    // Window identifiers.
    static inline const QString mainSceneID = QStringLiteral("main");
    static inline const QString helpSceneID = QStringLiteral("help");
    static inline const QString settingsSceneID = QStringLiteral("settings");
    // The quit question, while it is open.
    static inline const QString quitQuestionID = QStringLiteral("quit");

    // The main window's size at first opening and its smallest content size.
    static constexpr QSize mainDefaultSize{1360, 880};
    static constexpr QSize mainMinimumSize{900, 500};
    static constexpr QSize helpDefaultSize{880, 620};
    static constexpr QSize helpMinimumSize{760, 520};

    // What the windows are made with besides the application's services;
    // every empty member is the live one.
    struct Options {
        // Shows web pages.
        std::shared_ptr<WebPageOpening> opener;
        // The settings window's collaborators.
        std::function<SettingsWindowOptions()> settingsOptions;
        // Opens what the cask cards open (applications, home pages).
        std::shared_ptr<ExternalOpening> caskOpener;
    };

    TarnovaScenes(TarnovaApp& app, QQmlEngine& engine, Options options = {}, QObject* parent = nullptr);
    ~TarnovaScenes() override;

    // Opens the window with that identifier ("main", "help"), or brings it to
    // the front; other identifiers are ignored.
    void openWindow(const QString& identifier);
    void openSettings();

    QQuickWindow* mainWindow() const { return window(mainSceneID); }
    QQuickWindow* helpWindow() const { return window(helpSceneID); }
    QQuickWindow* settingsWindow() const { return window(settingsSceneID); }
    QQuickWindow* window(const QString& identifier) const { return windows_.value(identifier); }

    TarnovaApplicationCommands* applicationCommands() const { return applicationCommands_; }
    TarnovaViewCommands* viewCommands() const { return viewCommands_; }
    TarnovaHelpCommands* helpCommands() const { return helpCommands_; }
    // What the focused main window publishes for the View menu.
    FocusedValues& focusedValues() const { return *focusedValues_; }
    // The main window's state; none before the window is made.
    MainWindowModel* mainModel() const { return mainModel_; }
    // What the cards and rows of the main window act through.
    CaskViewServices& caskViews() const { return *caskViews_; }
    HelpWindowModel* helpModel() const { return helpModel_; }
    TarnovaHelpSearchRegistration* helpSearch() const { return helpSearch_; }

    // The errors of the last window that failed to load.
    QStringList errors() const { return errors_; }

Q_SIGNALS:
    // A window was made (not when it is only brought forward again).
    void windowCreated(const QString& identifier, QQuickWindow* window);

private:
    QQuickWindow* createMainWindow();
    QQuickWindow* createHelpWindow();
    QQuickWindow* createSettingsWindow();
    QQuickWindow* create(const QString& identifier, const QString& file, const QVariantMap& properties);
    // A help or settings window showing `model`, which then lives with it.
    QQuickWindow* createWithModel(const QString& identifier, const QString& file, const QString& property,
                                  QObject* model);
    void mainWindowAppeared();
    // Asks whether to quit while work runs, in a window of its own above
    // the one that has the focus; true when the user chose to quit.
    bool askToQuit();
    static void bringForward(QQuickWindow& window);

    TarnovaApp& app_;
    QQmlEngine& engine_;
    std::shared_ptr<WebPageOpening> opener_;
    std::function<SettingsWindowOptions()> settingsOptions_;
    QHash<QString, QPointer<QQuickWindow>> windows_;
    std::unique_ptr<FocusedValues> focusedValues_;
    std::unique_ptr<CaskViewServices> caskViews_;
    std::unique_ptr<SettingsSaveNotice> settingsSaveNotice_;
    TarnovaApplicationCommands* applicationCommands_ = nullptr;
    TarnovaViewCommands* viewCommands_ = nullptr;
    TarnovaHelpCommands* helpCommands_ = nullptr;
    // Each lives with its window.
    QPointer<MainWindowModel> mainModel_;
    QPointer<HelpWindowModel> helpModel_;
    QPointer<SettingsWindowModel> settingsModel_;
    QPointer<TarnovaHelpSearchRegistration> helpSearch_;
    std::unique_ptr<WindowCloseButtonConfigurator> closeButton_;
    QStringList errors_;
};

} // namespace tarnova

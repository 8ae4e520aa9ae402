#include "TarnovaScenes.h"

#include "ApplicationAppearance.h"
#include "QuitQuestion.h"
#include "TarnovaApp.h"
#include "TarnovaCommands.h"
#include "TarnovaHelpSearchRegistration.h"
#include "TarnovaViewCommands.h"
#include "WindowCloseButtonConfigurator.h"

#include "catalog/DownloadMetadataProvider.h"
#include "catalog_model/CaskCatalogViewModel.h"
#include "homebrew/CaskOperationStore.h"
#include "homebrew/HomebrewGlobalTurn.h"
#include "maintenance/MaintenanceViewModel.h"
#include "operations/LocalHomebrewService.h"
#include "support/CrashReporter.h"
#include "views/cask/CaskViewServices.h"
#include "views/design/WebPageOpening.h"
#include "views/help_setup/HelpWindowModel.h"
#include "views/main/FocusedValues.h"
#include "views/main/MainWindowModel.h"
#include "views/settings/SettingsWindowModel.h"
#include "views/settings/UpdaterService.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

namespace tarnova {
namespace {

const QString modulePath = QStringLiteral("qrc:/qt/qml/Tarnova/App/");

} // namespace

TarnovaScenes::TarnovaScenes(TarnovaApp& app, QQmlEngine& engine, Options options, QObject* parent)
    : QObject(parent),
      app_(app),
      engine_(engine),
      opener_(options.opener ? std::move(options.opener) : std::make_shared<SystemWebPageOpener>()),
      settingsOptions_(std::move(options.settingsOptions)),
      focusedValues_(std::make_unique<FocusedValues>()),
      caskViews_(std::make_unique<CaskViewServices>(app.localHomebrew(), &app.imageCache(),
                                                    DownloadMetadataProvider::shared(), std::move(options.caskOpener))),
      settingsSaveNotice_(std::make_unique<SettingsSaveNotice>(app.defaults()))
{
    // The static QML modules live among the resources.
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The main window never closes by itself, and the other two only hide.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    applicationCommands_ = new TarnovaApplicationCommands(
        app_.updaterService(),
        {.showAbout =
             [this] {
                 app_.settingsSection().setSection(SettingsSection::about);
                 openSettings();
             },
         .openSettings = [this] { openSettings(); },
         .requestTermination = [this] { app_.terminationCoordinator().requestApplicationTermination(); },
         .showUpdates =
             [this] {
                 app_.settingsSection().setSection(SettingsSection::updates);
                 openSettings();
             }},
        this);
    // A quit a signal asked for waits only for the work under way: no cask
    // that waits for its turn and nothing the maintenance page asks for
    // starts meanwhile, as none would after "Quit Tarnova". "Keep Running"
    // lets what still waits go on.
    ApplicationTerminationCoordinator& coordinator = app_.terminationCoordinator();
    connect(&coordinator, &ApplicationTerminationCoordinator::signalAskedToQuitChanged, this, [this, &coordinator] {
        const bool quitting = coordinator.signalAskedToQuit();
        HomebrewGlobalTurn::shared().setRefusingNewWork(quitting);
        app_.maintenance().setQuitting(quitting);
    });
    viewCommands_ = new TarnovaViewCommands(*focusedValues_, this);
    helpCommands_ = new TarnovaHelpCommands([this](HelpTopic topic) { app_.setHelpTopic(topic); },
                                            [this](const QString& identifier) { openWindow(identifier); }, opener_,
                                            HelpLinks::shared(), this);
}

TarnovaScenes::~TarnovaScenes()
{
    // The turn is the process's and outlives these scenes (a test makes
    // several); a quit they told it of goes with them.
    HomebrewGlobalTurn::shared().setRefusingNewWork(false);
    // The windows go before the models they show.
    closeButton_.reset();
    for (const QPointer<QQuickWindow>& window : std::as_const(windows_))
        delete window.data();
}

void TarnovaScenes::openWindow(const QString& identifier)
{
    QQuickWindow* window = windows_.value(identifier);
    if (!window) {
        if (identifier == mainSceneID)
            window = createMainWindow();
        else if (identifier == helpSceneID)
            window = createHelpWindow();
    }
    if (window)
        bringForward(*window);
}

void TarnovaScenes::openSettings()
{
    QQuickWindow* window = windows_.value(settingsSceneID);
    if (!window)
        window = createSettingsWindow();
    if (window)
        bringForward(*window);
}

void TarnovaScenes::bringForward(QQuickWindow& window)
{
    window.show();
    window.raise();
    window.requestActivate();
}

QQuickWindow* TarnovaScenes::create(const QString& identifier, const QString& file, const QVariantMap& properties)
{
    QQmlComponent component(&engine_, QUrl(modulePath + file));
    // Qt 6.4 crashes when a component that did not load is asked for an object.
    QObject* object = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        errors_.clear();
        for (const QQmlError& error : component.errors())
            errors_.append(error.toString());
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    // Without a controller the engine builds everything at once: the rows a
    // list asks for ahead of its view would be built in the frame that
    // scrolls them near. The first window (normally the main one) paces the
    // building between its frames; a destroyed window's controller leaves
    // the engine, and the next window made takes over.
    if (!engine_.incubationController())
        engine_.setIncubationController(window->incubationController());
    adoptApplicationPalette(*window);
    windows_.insert(identifier, window);
    Q_EMIT windowCreated(identifier, window);
    return window;
}

QQuickWindow* TarnovaScenes::createMainWindow()
{
    helpSearch_ = new TarnovaHelpSearchRegistration(
        [this](HelpTopic topic) {
            app_.setHelpTopic(topic);
            openWindow(helpSceneID);
        },
        this);
    MainWindowDependencies dependencies;
    dependencies.focusedValues = focusedValues_.get();
    dependencies.caskViews = caskViews_.get();
    dependencies.maintenance = &app_.maintenance();
    dependencies.settingsSaveNotice = settingsSaveNotice_.get();
    mainModel_ = new MainWindowModel(app_.catalog(), ViewMode::grid, std::move(dependencies));
    QQuickWindow* window = create(mainSceneID, QStringLiteral("MainWindow.qml"),
                                  {{QStringLiteral("model"), QVariant::fromValue(mainModel_.data())},
                                   {QStringLiteral("applicationCommands"), QVariant::fromValue(applicationCommands_)},
                                   {QStringLiteral("viewCommands"), QVariant::fromValue(viewCommands_)},
                                   {QStringLiteral("helpCommands"), QVariant::fromValue(helpCommands_)},
                                   {QStringLiteral("helpSearch"), QVariant::fromValue(helpSearch_.data())}});
    if (!window) {
        delete mainModel_;
        return nullptr;
    }
    // Both live with the window.
    helpSearch_->setParent(window);
    mainModel_->setParent(window);

    ApplicationTerminationCoordinator& coordinator = app_.terminationCoordinator();
    closeButton_ = std::make_unique<WindowCloseButtonConfigurator>(
        [&coordinator] { coordinator.requestApplicationTermination(); },
        [this] { app_.updaterService().start(); });
    closeButton_->attach(window);

    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            mainWindowAppeared();
    });
    connect(&app_, &TarnovaApp::selectedThemeChanged, window,
            [this] { app_.factory().applyAppTheme(app_.selectedTheme()); });
    return window;
}

void TarnovaScenes::mainWindowAppeared()
{
    LocalHomebrewService& localHomebrew = app_.localHomebrew();
    // Read at the moment of asking, so a queued operation counts at once.
    // A maintenance command (`brew cleanup`, `autoremove`, `doctor`) holds
    // the global turn while it runs, and is work under way as well; runs
    // that an earlier copy left under way are not this copy's to ask about.
    ApplicationTerminationCoordinator& coordinator = app_.terminationCoordinator();
    coordinator.hasActiveOperations = [&localHomebrew] {
        return localHomebrew.operationStore()->hasActiveOperations()
            || HomebrewGlobalTurn::shared().hasRunsOfThisProcess();
    };
    MaintenanceViewModel& maintenance = app_.maintenance();
    coordinator.runningWork = [&localHomebrew, &maintenance] {
        const CaskOperationStore& store = *localHomebrew.operationStore();
        RunningWork work;
        if (const std::optional<CaskOperationStatus> status = store.currentStatus())
            work.caskStatus = status->label;
        work.casksWaiting = !work.caskStatus && store.hasActiveOperations();
        for (const DiskCategoryID category : allDiskCategoryIDs)
            if (maintenance.rowState(category) == MaintenanceViewModel::TaskState::running)
                work.cleaning.append(category);
        work.doctorRunning = maintenance.doctorRunning();
        work.diskScanning = maintenance.diskScanning();
        work.brewRuns = HomebrewGlobalTurn::shared().hasRunsOfThisProcess();
        return work;
    };
    coordinator.presentQuitConfirmation = [this] { return askToQuit(); };
    // Everything the question's text reads; the window may appear more than once.
    const auto follow = [&coordinator](const auto* sender, auto signal) {
        connect(sender, signal, &coordinator, &ApplicationTerminationCoordinator::runningWorkChanged,
                Qt::UniqueConnection);
    };
    const CaskOperationStore* store = localHomebrew.operationStore();
    follow(store, &CaskOperationStore::hasActiveOperationsChanged);
    follow(store, &CaskOperationStore::currentStatusChanged);
    follow(&maintenance, &MaintenanceViewModel::rowStatesChanged);
    follow(&maintenance, &MaintenanceViewModel::doctorRunningChanged);
    follow(&maintenance, &MaintenanceViewModel::diskScanningChanged);
    follow(&HomebrewGlobalTurn::shared(), &HomebrewGlobalTurn::runsOfThisProcessChanged);
    app_.factory().applyAppTheme(app_.selectedTheme());
}

bool TarnovaScenes::askToQuit()
{
    ApplicationTerminationCoordinator& coordinator = app_.terminationCoordinator();
    QuitQuestion question(coordinator.runningWork);
    connect(&coordinator, &ApplicationTerminationCoordinator::runningWorkChanged, &question, &QuitQuestion::refresh);
    // A signal's quit, asked before or while the question is open, waits
    // only for the work: whoever sent the signal waits for the end.
    const auto followSignal = [&coordinator, &question] {
        if (coordinator.signalAskedToQuit())
            question.quitOnceNothingRuns();
    };
    followSignal();
    connect(&coordinator, &ApplicationTerminationCoordinator::signalAskedToQuitChanged, &question, followSignal);
    QWindow* asking = QGuiApplication::focusWindow();
    QQuickWindow* window = create(quitQuestionID, QStringLiteral("QuitQuestionWindow.qml"),
                                  {{QStringLiteral("question"), QVariant::fromValue(&question)}});
    // A question that cannot be shown keeps the program rather than leave work unseen.
    if (!window)
        return false;
    if (asking && asking != window)
        window->setTransientParent(asking);
    QEventLoop answering;
    connect(&question, &QuitQuestion::answered, &answering, &QEventLoop::quit);
    bringForward(*window);
    beginModalAppHangPause();
    if (!question.answer())
        answering.exec();
    endModalAppHangPause();
    windows_.remove(quitQuestionID);
    delete window;
    return question.answer().value_or(false);
}

QQuickWindow* TarnovaScenes::createHelpWindow()
{
    HelpWindowActions actions{
        .navigateToCatalog = [this](const SidebarSelection& page) { app_.catalog().setSelectedSidebar(page); },
        .openWindow = [this](const QString& identifier) { openWindow(identifier); },
        .selectSettingsSection =
            [this](HelpSettingsSection section) {
                app_.settingsSection().setSection(section == HelpSettingsSection::homebrew ? SettingsSection::homebrew
                                                                                            : SettingsSection::general);
            },
        .openSettings = [this] { openSettings(); },
    };
    helpModel_ = new HelpWindowModel(app_.localHomebrew(), app_.defaults(), std::move(actions), opener_);
    // The selected topic belongs to the application; the window follows it both ways.
    helpModel_->setSelection(app_.helpTopic());
    connect(&app_, &TarnovaApp::helpTopicChanged, helpModel_, [this] { helpModel_->setSelection(app_.helpTopic()); });
    connect(helpModel_, &HelpWindowModel::selectionChanged, &app_, [this] { app_.setHelpTopic(helpModel_->selection()); });

    return createWithModel(helpSceneID, QStringLiteral("HelpWindow.qml"), QStringLiteral("model"), helpModel_);
}

QQuickWindow* TarnovaScenes::createSettingsWindow()
{
    SettingsWindowOptions options = settingsOptions_ ? settingsOptions_() : SettingsWindowOptions{};
    if (!options.webPages)
        options.webPages = opener_;
    settingsModel_ = new SettingsWindowModel(app_.settingsSection(), app_.updaterService(), app_.localHomebrew(),
                                             app_.defaults(), std::move(options));
    QQuickWindow* window = createWithModel(settingsSceneID, QStringLiteral("SettingsWindow.qml"),
                                           QStringLiteral("settings"), settingsModel_);
    // Closing only hides the window; its panes read their state again when it comes back.
    if (window)
        connect(window, &QWindow::visibleChanged, settingsModel_, &SettingsWindowModel::setWindowVisible);
    return window;
}

QQuickWindow* TarnovaScenes::createWithModel(const QString& identifier, const QString& file, const QString& property,
                                             QObject* model)
{
    QQuickWindow* window = create(identifier, file,
                                  {{property, QVariant::fromValue(model)},
                                   {QStringLiteral("applicationCommands"), QVariant::fromValue(applicationCommands_)},
                                   {QStringLiteral("helpCommands"), QVariant::fromValue(helpCommands_)}});
    // The model lives with its window.
    if (window)
        model->setParent(window);
    else
        delete model;
    return window;
}

} // namespace tarnova

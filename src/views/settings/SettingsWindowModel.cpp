/*
 * Builds the models behind the settings panes and tells them when they come on screen. The pane on
 * screen follows from two inputs, the window's visibility and the selected tab, and a change of
 * either leads to updatePaneOnScreen.
 */
#include "SettingsWindowModel.h"

#include "views/design/HelpLinks.h"

#include "operations/LocalHomebrewService.h"

namespace tarnova {

// The selection and the updater are kept by reference and must outlive this model. The models made
// here have it as their QObject parent, which deletes them.
SettingsWindowModel::SettingsWindowModel(SettingsSelection& selection, UpdaterService& updater,
                                         LocalHomebrewService& localHomebrew, UserDefaults& defaults,
                                         SettingsWindowOptions options, QObject* parent)
    : QObject(parent), selection_(selection), updater_(updater)
{
    // Settled first because the home directory, the Homebrew model and the save notice all depend
    // on the same file manager.
    std::shared_ptr<const FileManager> files = options.fileManager ? options.fileManager : localHomebrew.fileManager();
    const HomebrewHost host = options.host.value_or(HomebrewHost::current(files->homeDirectoryForCurrentUser()));
    std::shared_ptr<WebPageOpening> webPages =
        options.webPages ? options.webPages : std::make_shared<SystemWebPageOpener>();

    general_ = new GeneralSettingsModel(std::move(options.loginItemManager), std::move(options.permissionProvider),
                                        std::move(options.activation), this);
    generalPreferences_ = new GeneralPreferences(defaults, localHomebrew, this);
    homebrew_ = new HomebrewStatusModel(localHomebrew, host, webPages, files, this);
    privacy_ = new PrivacySettingsModel(defaults, std::move(options.consentEffects), this);
    appearance_ = new AppearanceSettingsModel(defaults, std::move(options.trackEvent), this);
    about_ = new AboutSettingsModel(std::move(options.info),
                                    options.repositoryURL.value_or(HelpLinks::shared().repositoryURL),
                                    options.issueReportURL.value_or(HelpLinks::shared().issueReportURL), webPages,
                                    this);
    saveNotice_ = new SettingsSaveNotice(defaults, files->homeDirectoryForCurrentUser(), this);
    connect(&selection_, &SettingsSelection::sectionChanged, this, &SettingsWindowModel::updatePaneOnScreen);
}

void SettingsWindowModel::setWindowVisible(bool visible)
{
    if (windowVisible_ == visible)
        return;
    windowVisible_ = visible;
    emit windowVisibleChanged();
    updatePaneOnScreen();
}

void SettingsWindowModel::updatePaneOnScreen()
{
    // Empty while the window is hidden, whatever tab is selected.
    const std::optional<SettingsSection> onScreen =
        windowVisible_ ? std::optional(selection_.section()) : std::nullopt;
    // Changing tabs in a hidden window stops here, as the pane stays empty. Hiding the window on
    // the homebrew tab and showing it again goes from homebrew to empty to homebrew, so that pane
    // is notified anew.
    if (onScreen == paneOnScreen_)
        return;
    paneOnScreen_ = onScreen;
    // The general pane is also told when it leaves the screen, while the Homebrew pane hears only
    // of its arrival.
    general_->setShown(onScreen == SettingsSection::general);
    if (onScreen == SettingsSection::homebrew)
        homebrew_->shown();
}

} // namespace tarnova

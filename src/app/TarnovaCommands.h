#pragma once

#include "views/design/HelpLinks.h"
#include "views/help_setup/HelpTopic.h"
#include "views/settings/UpdaterService.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace tarnova {

class WebPageOpening;

// The menu commands' keyboard shortcuts. Qt reads "Ctrl" as the Command key
// on macOS, so the same text gives Command there and Ctrl elsewhere.
namespace MenuShortcuts {
inline const QString settings = QStringLiteral("Ctrl+,");
inline const QString quit = QStringLiteral("Ctrl+Q");
inline const QString help = QStringLiteral("Ctrl+?");
inline const QString grid = QStringLiteral("Ctrl+1");
inline const QString list = QStringLiteral("Ctrl+2");
// Control-Command-S on macOS ("Meta" is its Control key). Elsewhere Ctrl
// already stands for Command and Super belongs to the desktop, so Alt takes
// Control's place.
QString sidebar();
} // namespace MenuShortcuts

// A menu item's text that shows `title` as written: a menu reads an "&" as
// marking the next character as the item's access key, so each is doubled.
QString menuItemText(const QString& title);
// What a menu's text reads as: its title without the "&" that marks the
// access key, and a doubled "&" as one. The inverse of `menuItemText`.
QString menuTextAsRead(const QString& text);

// One Help-menu item that opens a help topic.
struct HelpMenuItem {
    // Shown as written.
    QString title;
    HelpTopic topic = HelpTopic::gettingStarted;
    bool operator==(const HelpMenuItem&) const = default;
};

// The topic items below "Tarnova Help": every topic but Getting Started,
// which "Tarnova Help" opens, named and ordered as in the help window.
QList<HelpMenuItem> helpTopicMenuItems();

// The application's own commands: About, the update check, Settings and
// Quit. On macOS they sit in the application menu; elsewhere Settings and
// Quit go where the desktop expects them and About and the update check
// close the Help menu.
class TarnovaApplicationCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(tarnova::UpdaterService* updater READ updater CONSTANT)
    Q_PROPERTY(QString settingsShortcut READ settingsShortcut CONSTANT)
    Q_PROPERTY(QString quitShortcut READ quitShortcut CONSTANT)
public:
    struct Actions {
        // The standard About panel.
        std::function<void()> showAbout;
        // Opens the settings window, or brings it to the front.
        std::function<void()> openSettings;
        // Asks the application to quit, through the quit confirmation.
        std::function<void()> requestTermination;
        // Opens the settings window on its Updates pane, where a check's outcome shows.
        std::function<void()> showUpdates;
    };

    TarnovaApplicationCommands(UpdaterService& updater, Actions actions, QObject* parent = nullptr);

    UpdaterService* updater() const { return &updater_; }
    QString settingsShortcut() const { return MenuShortcuts::settings; }
    QString quitShortcut() const { return MenuShortcuts::quit; }

    Q_INVOKABLE void showAbout();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quit();
    // The menu's update check: on the Updates pane, so that every outcome
    // (up to date, no release feed, a failure) is there to read, not only
    // a newer release.
    Q_INVOKABLE void checkForUpdates();

private:
    UpdaterService& updater_;
    Actions actions_;
};

// The Help menu: the help window on a topic, and two web pages.
class TarnovaHelpCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    // Each: "title" (shown as written; what a screen reader says), "text"
    // (the title as the menu item's text) and "topic" (its position among
    // the help topics).
    Q_PROPERTY(QVariantList topicItems READ topicItems CONSTANT)
    Q_PROPERTY(QString helpShortcut READ helpShortcut CONSTANT)
public:
    // `select` writes the application's help topic, `openWindow` opens a
    // window by its identifier.
    TarnovaHelpCommands(std::function<void(HelpTopic)> select, std::function<void(const QString&)> openWindow,
                        std::shared_ptr<WebPageOpening> opener, HelpLinks links, QObject* parent = nullptr);
    ~TarnovaHelpCommands() override;

    QVariantList topicItems() const;
    QString helpShortcut() const { return MenuShortcuts::help; }

    // "Tarnova Help": Getting Started.
    Q_INVOKABLE void showHelp();
    // A topic by its position among the help topics; other numbers are ignored.
    Q_INVOKABLE void showTopic(int topic);
    void showTopic(HelpTopic topic);
    Q_INVOKABLE void reportIssue();
    Q_INVOKABLE void openWebsite();

private:
    std::function<void(HelpTopic)> select_;
    std::function<void(const QString&)> openWindow_;
    std::shared_ptr<WebPageOpening> opener_;
    HelpLinks links_;
};

} // namespace tarnova

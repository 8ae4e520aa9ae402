#pragma once

#include "HelpPageContent.h"
#include "HelpTopic.h"

#include "support/SidebarSelection.h"
#include "views/design/HelpLinks.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace tarnova {

class LocalHomebrewService;
class UserDefaults;
class WebPageOpening;

// The settings tabs the help pages lead to; the application maps each onto
// the settings window's own tab.
enum class HelpSettingsSection { general, homebrew };

// How the help window reaches the other windows; the application fills
// these in. A missing one does nothing.
struct HelpWindowActions {
    // Makes the main window show a page.
    std::function<void(const SidebarSelection&)> navigateToCatalog;
    // Opens the window with this identifier ("main"), or brings it to the front.
    std::function<void(const QString&)> openWindow;
    // Writes the tab the settings window shows.
    std::function<void(HelpSettingsSection)> selectSettingsSection;
    // Opens the settings window, or brings it to the front.
    std::function<void()> openSettings;
};

// The help window: the selected topic, which belongs to the application and
// lives as long as it does, the page of that topic (following the version
// of `brew` the local Homebrew service reads), and what the page buttons do.
class HelpWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the application")
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectionChanged)
    // Each topic in sidebar order: "title" (localised), "symbol".
    Q_PROPERTY(QVariantList topics READ topics CONSTANT)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
    Q_PROPERTY(QString pageSubtitle READ pageSubtitle NOTIFY pageChanged)
    // Each section: "title", "icon", "paragraphs" (a list of texts).
    Q_PROPERTY(QVariantList sections READ sections NOTIFY pageChanged)
    // Each button: "label", "style" (a ButtonStyle), "action" (a HelpPageAction's number, for perform).
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY pageChanged)
public:
    // QML reads enumeration values only when they start with a capital.
    enum ButtonStyle { Prominent, Bordered, Standard };
    Q_ENUM(ButtonStyle)

    // The user default that offers the Adopt Apps page in the main window.
    static inline const QString showAdoptAppsKey = QStringLiteral("showAdoptApps");
    // The App Management list of the system's privacy settings.
    static QUrl appManagementSettingsURL();

    // `opener` shows links and the system's settings page (the desktop's own
    // when none); `offersSystemSettings` says whether this system has that page.
    HelpWindowModel(LocalHomebrewService& localHomebrew, UserDefaults& defaults, HelpWindowActions actions,
                    std::shared_ptr<WebPageOpening> opener = {}, const HelpLinks& links = HelpLinks::shared(),
                    bool offersSystemSettings = systemOffersAppManagementSettings(), QObject* parent = nullptr);
    ~HelpWindowModel() override;

    static bool systemOffersAppManagementSettings();

    HelpTopic selection() const { return selection_; }
    // A click on the row already selected changes nothing.
    void setSelection(HelpTopic topic);
    int selectedIndex() const;
    // An index outside the list is ignored.
    void setSelectedIndex(int index);
    // Moves the selection up or down the list, stopping at either end.
    Q_INVOKABLE void moveSelection(int delta);

    const HelpPageContent& page() const { return page_; }
    QVariantList topics() const;
    QString pageTitle() const { return page_.title; }
    QString pageSubtitle() const { return page_.subtitle; }
    QVariantList sections() const;
    QVariantList buttons() const;

    // What a page button does; a number that names no action is ignored.
    Q_INVOKABLE void perform(int action);
    void perform(HelpPageAction action);

    // Writes the settings tab first, then opens the settings window.
    void openSettingsSection(HelpSettingsSection section);
    // Shows a page of the main window and brings that window to the front.
    void showInCatalog(const SidebarSelection& page);

Q_SIGNALS:
    void selectionChanged();
    void pageChanged();

private:
    void updatePage();
    // Opens a web address; anything but an http or https address with a host is refused.
    void openLink(const QUrl& address);

    LocalHomebrewService& localHomebrew_;
    UserDefaults& defaults_;
    HelpWindowActions actions_;
    std::shared_ptr<WebPageOpening> opener_;
    HelpLinks links_;
    bool offersSystemSettings_;
    HelpTopic selection_ = HelpTopic::gettingStarted;
    HelpPageContent page_;
};

} // namespace tarnova

/*
 * Holds the selected help topic together with its finished page and carries out the page's
 * buttons. A new selection or a changed brew version leads to updatePage, which builds the page
 * again and signals only a real difference. QML receives sections and buttons as lists of maps; a
 * button's action travels out as an integer and returns through perform, which changes the
 * selection, calls one of the supplied callbacks or opens an address.
 */
#include "HelpWindowModel.h"

#include "operations/LocalHomebrewService.h"
#include "support/UserDefaults.h"
#include "views/design/ExternalOpening.h"
#include "views/design/WebPageOpening.h"

#include <QVariantMap>

namespace tarnova {
namespace {

HelpWindowModel::ButtonStyle buttonStyle(HelpButtonStyle style)
{
    switch (style) {
    case HelpButtonStyle::prominent:
        return HelpWindowModel::Prominent;
    case HelpButtonStyle::bordered:
        return HelpWindowModel::Bordered;
    case HelpButtonStyle::standard:
        return HelpWindowModel::Standard;
    }
    Q_UNREACHABLE();
}

} // namespace

QUrl HelpWindowModel::appManagementSettingsURL()
{
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AppBundles"));
}

bool HelpWindowModel::systemOffersAppManagementSettings()
{
    return systemHasAppManagementSettings();
}

// A null opener is replaced by the system one, so opener_ can be used without a check. The
// Homebrew service is read again on each rebuild and must outlive the model.
HelpWindowModel::HelpWindowModel(LocalHomebrewService& localHomebrew, UserDefaults& defaults, HelpWindowActions actions,
                                 std::shared_ptr<WebPageOpening> opener, const HelpLinks& links,
                                 bool offersSystemSettings, QObject* parent)
    : QObject(parent),
      localHomebrew_(localHomebrew),
      defaults_(defaults),
      actions_(std::move(actions)),
      opener_(opener ? std::move(opener) : std::make_shared<SystemWebPageOpener>()),
      links_(links),
      offersSystemSettings_(offersSystemSettings)
{
    // Filled before the connection is made, so the first reader finds a complete page and no
    // signal is needed for it.
    page_ = topicPage(selection_, {localHomebrew_.brewVersion(), links_.homebrewWebsiteURL, offersSystemSettings_});
    connect(&localHomebrew_, &LocalHomebrewService::brewVersionChanged, this, &HelpWindowModel::updatePage);
}

HelpWindowModel::~HelpWindowModel() = default;

// The selection is announced before the page is rebuilt, so a slot called directly by
// selectionChanged still sees the old topic's page; pageChanged follows.
void HelpWindowModel::setSelection(HelpTopic topic)
{
    if (topic == selection_)
        return;
    selection_ = topic;
    Q_EMIT selectionChanged();
    updatePage();
}

int HelpWindowModel::selectedIndex() const
{
    return static_cast<int>(allHelpTopics().indexOf(selection_));
}

// An index outside the list, such as -1 for no row, leaves the selection as it is.
void HelpWindowModel::setSelectedIndex(int index)
{
    if (index >= 0 && index < allHelpTopics().size())
        setSelection(allHelpTopics().at(index));
}

// Stops at both ends instead of wrapping: with eight topics, index 6 moved by 5 gives 11, which is
// clamped to 7. The sum is made in qsizetype, which on 64-bit systems keeps a large delta from
// overflowing int.
void HelpWindowModel::moveSelection(int delta)
{
    const qsizetype last = allHelpTopics().size() - 1;
    setSelectedIndex(static_cast<int>(std::clamp<qsizetype>(selectedIndex() + qsizetype(delta), 0, last)));
}

void HelpWindowModel::updatePage()
{
    HelpPageContent page
        = topicPage(selection_, {localHomebrew_.brewVersion(), links_.homebrewWebsiteURL, offersSystemSettings_});
    // A version change while another topic than Homebrew is shown yields an equal page, and QML is
    // spared a needless reload.
    if (page == page_)
        return;
    page_ = std::move(page);
    Q_EMIT pageChanged();
}

QVariantList HelpWindowModel::topics() const
{
    QVariantList list;
    for (HelpTopic topic : allHelpTopics())
        list.append(QVariantMap{{QStringLiteral("title"), title(topic)}, {QStringLiteral("symbol"), systemImage(topic)}});
    return list;
}

QVariantList HelpWindowModel::sections() const
{
    QVariantList list;
    for (const HelpSectionContent& section : page_.sections)
        list.append(QVariantMap{{QStringLiteral("title"), section.title},
                                {QStringLiteral("icon"), section.icon},
                                {QStringLiteral("paragraphs"), section.paragraphs}});
    return list;
}

QVariantList HelpWindowModel::buttons() const
{
    QVariantList list;
    for (const HelpPageButton& button : page_.buttons)
        list.append(QVariantMap{{QStringLiteral("label"), button.label},
                                {QStringLiteral("style"), buttonStyle(button.style)},
                                {QStringLiteral("action"), static_cast<int>(button.action)}});
    return list;
}

void HelpWindowModel::perform(int action)
{
    // The bounds rely on browseApps being the first enumerator and reportIssue the last, now 0 to
    // 10. An action added after reportIssue would be ignored until the upper bound names it.
    if (action >= static_cast<int>(HelpPageAction::browseApps) && action <= static_cast<int>(HelpPageAction::reportIssue))
        perform(static_cast<HelpPageAction>(action));
}

void HelpWindowModel::perform(HelpPageAction action)
{
    switch (action) {
    case HelpPageAction::browseApps:
        showInCatalog(SidebarSelection::discover(DiscoverItem::browse));
        return;
    case HelpPageAction::checkHomebrewSetup:
        setSelection(HelpTopic::homebrew);
        return;
    case HelpPageAction::openHomebrewWebsite:
        openLink(links_.homebrewWebsiteURL);
        return;
    case HelpPageAction::openHomebrewSettings:
        openSettingsSection(HelpSettingsSection::homebrew);
        return;
    case HelpPageAction::showAvailableUpdates:
        showInCatalog(SidebarSelection::library(LibraryItem::updates));
        return;
    case HelpPageAction::showAdoptableApps:
        // The page must be offered before the main window is asked to show it.
        defaults_.setValue(showAdoptAppsKey, true);
        showInCatalog(SidebarSelection::library(LibraryItem::adopt));
        return;
    case HelpPageAction::showShelfSetup:
        showInCatalog(SidebarSelection::shelfSetup());
        return;
    case HelpPageAction::showMaintenance:
        showInCatalog(SidebarSelection::maintenance());
        return;
    case HelpPageAction::openSystemSettings:
        // Checked here as well, since perform can be called with this action even when the page
        // offers no such button. It goes straight to the opener because openLink would refuse the
        // address, which is not http or https.
        if (offersSystemSettings_)
            opener_->openWebPage(appManagementSettingsURL());
        return;
    case HelpPageAction::viewPermissionStatus:
        openSettingsSection(HelpSettingsSection::general);
        return;
    case HelpPageAction::reportIssue:
        openLink(links_.issueReportURL);
        return;
    }
}

// The section is chosen before the settings are opened, so that they can open on it. Either
// callback may be empty and is then skipped.
void HelpWindowModel::openSettingsSection(HelpSettingsSection section)
{
    if (actions_.selectSettingsSection)
        actions_.selectSettingsSection(section);
    if (actions_.openSettings)
        actions_.openSettings();
}

// Navigates first and then asks for the main window, in the same order as the settings above.
void HelpWindowModel::showInCatalog(const SidebarSelection& page)
{
    if (actions_.navigateToCatalog)
        actions_.navigateToCatalog(page);
    if (actions_.openWindow)
        actions_.openWindow(QStringLiteral("main"));
}

// Opens web addresses with a host only; an empty, relative or mailto address is dropped silently.
// QUrl keeps schemes in lower case, so the exact comparison also accepts "HTTPS".
void HelpWindowModel::openLink(const QUrl& address)
{
    const QString scheme = address.scheme();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return;
    opener_->openWebPage(address);
}

} // namespace tarnova

/*
 * Turns a help topic and a few facts about the system into the finished text of one page.
 * topicPage chooses the keys, symbols and buttons for the topic, and the small helpers above it
 * look each key up and pack the result into plain value structs. Nothing is kept between calls, so
 * a page changes only with its topic, its inputs and what the lookups return. HelpWindowModel
 * relies on this: it builds the page again whenever something may have changed and compares the
 * two values to see whether anything did.
 */
#include "HelpPageContent.h"

#include "support/Localizable.h"
#include "support/SystemWording.h"

namespace tarnova {
namespace {

// Takes keys, not finished text, because both strings are looked up here; text that is already
// localised would go through the lookup twice. The inner braces make a list of exactly one
// paragraph, so a section with more has to be put together by hand, as homebrewStatusSection does.
HelpSectionContent section(const QString& titleKey, const QString& icon, const QString& bodyKey)
{
    return {localized(titleKey), icon, {localized(bodyKey)}};
}

// The label is a key and is localised here. The action is only stored: HelpWindowModel::perform
// decides later what a click does.
HelpPageButton button(HelpPageAction action, const QString& labelKey, HelpButtonStyle style)
{
    return {action, localized(labelKey), style};
}

// Localises the title and subtitle only. The sections and buttons must arrive with their texts
// already looked up, which the helpers above take care of. Both lists are taken by value so that
// they can be moved into the page.
HelpPageContent page(const QString& titleKey, const QString& subtitleKey, QList<HelpSectionContent> sections,
                     QList<HelpPageButton> buttons)
{
    return {localized(titleKey), localized(subtitleKey), std::move(sections), std::move(buttons)};
}

// Built without section(), since homebrewStatusText returns finished text and the number of
// paragraphs varies. With the version "4.2.0" there is one paragraph that ends in 4.2.0; with no
// version there are two, the not-found line and then the installation advice.
HelpSectionContent homebrewStatusSection(const std::optional<QString>& brewVersion)
{
    HelpSectionContent status{localized(LOCALIZABLE_TEXT("Current Status")), homebrewStatusSymbol(brewVersion),
                              {homebrewStatusText(brewVersion)}};
    // Appended after the status line, so the advice reads as the answer to it. It is left out once
    // a version is known.
    if (!brewVersion)
        status.paragraphs.append(localized(LOCALIZABLE_TEXT("help.homebrew.install")));
    return status;
}

// The label is the localised word "Open", a blank and the host name alone; the scheme and path of
// the address are not shown. It is composed here instead of in button(), which would look the
// whole label up as a key.
HelpPageButton homebrewWebsiteLink(const QUrl& homebrewWebsiteURL)
{
    return {HelpPageAction::openHomebrewWebsite,
            localized(QStringLiteral("Open")) + u' ' + homebrewWebsiteURL.host(), HelpButtonStyle::prominent};
}

} // namespace

QString homebrewStatusText(const std::optional<QString>& brewVersion)
{
    // Presence alone decides: whatever the version says is shown as it is.
    if (brewVersion)
        return localized(QStringLiteral("Homebrew is available: %@"), {*brewVersion});
    // Only the wording of the missing case depends on the system; the text for a version that was
    // found is shared.
    return localized(forThisSystem(MACOS_TEXT("Homebrew was not found on this Mac."),
                                   LOCALIZABLE_TEXT("Homebrew was not found on this computer.")));
}

// Tests the same condition as homebrewStatusText, so the symbol and the sentence beside it cannot
// disagree. An optional that holds an empty string still counts as found in both.
QString homebrewStatusSymbol(const std::optional<QString>& brewVersion)
{
    return brewVersion ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle");
}

// Keys come in two forms, plain English wording and dotted identifiers, and both go through the
// same lookup. Texts that differ between systems are chosen by forThisSystem before the lookup,
// except on the Permissions page, which follows its input flag. The switch has no default, so a
// compiler that checks enum switches can report a topic added without a page.
HelpPageContent topicPage(HelpTopic topic, const HelpPageInputs& inputs)
{
    using A = HelpPageAction;
    using S = HelpButtonStyle;
    switch (topic) {
    // The heading differs from the sidebar name "Getting Started", which comes from the table in
    // HelpTopic.cpp. The second button stays inside the help window: its action selects the
    // Homebrew topic.
    case HelpTopic::gettingStarted:
        return page(LOCALIZABLE_TEXT("Welcome to Tarnova"),
                    forThisSystem(MACOS_TEXT("help.gettingStarted.subtitle"),
                                  LOCALIZABLE_TEXT("help.gettingStarted.subtitle.linux")),
                    {section(LOCALIZABLE_TEXT("Browse"), QStringLiteral("square.grid.2x2"),
                             LOCALIZABLE_TEXT("help.browse.overview")),
                     section(LOCALIZABLE_TEXT("Manage"), QStringLiteral("shippingbox"),
                             forThisSystem(MACOS_TEXT("help.manage.overview"),
                                           LOCALIZABLE_TEXT("help.manage.overview.linux")))},
                    {button(A::browseApps, LOCALIZABLE_TEXT("Browse Apps"), S::prominent),
                     button(A::checkHomebrewSetup, LOCALIZABLE_TEXT("Check Homebrew Setup"), S::standard)});
    // The one page that reads brewVersion and homebrewWebsiteURL, and so the one whose content
    // changes when a refresh finds another version.
    case HelpTopic::homebrew:
        return page(LOCALIZABLE_TEXT("Homebrew Setup"),
                    forThisSystem(MACOS_TEXT("help.homebrew.subtitle"), LOCALIZABLE_TEXT("help.homebrew.subtitle.linux")),
                    {homebrewStatusSection(inputs.brewVersion),
                     section(LOCALIZABLE_TEXT("Custom Locations"), QStringLiteral("folder"),
                             forThisSystem(MACOS_TEXT("help.homebrew.customLocation"),
                                           LOCALIZABLE_TEXT("help.homebrew.customLocation.linux")))},
                    {homebrewWebsiteLink(inputs.homebrewWebsiteURL),
                     button(A::openHomebrewSettings, LOCALIZABLE_TEXT("Open Homebrew Settings"), S::standard)});
    case HelpTopic::installAndUpdate:
        return page(LOCALIZABLE_TEXT("Install & Update"), LOCALIZABLE_TEXT("help.installAndUpdate.subtitle"),
                    {section(LOCALIZABLE_TEXT("Installing"), QStringLiteral("arrow.down.circle"),
                             LOCALIZABLE_TEXT("help.install.howTo")),
                     section(LOCALIZABLE_TEXT("Updating"), QStringLiteral("arrow.triangle.2.circlepath"),
                             LOCALIZABLE_TEXT("help.updates.overview")),
                     section(LOCALIZABLE_TEXT("Greedy Updates"), QStringLiteral("checkmark.circle"),
                             LOCALIZABLE_TEXT("help.updates.greedy"))},
                    {button(A::showAvailableUpdates, LOCALIZABLE_TEXT("Show Available Updates"), S::prominent)});
    // Only the last section has wording for each system; the first two are shared.
    case HelpTopic::adoption:
        return page(LOCALIZABLE_TEXT("Adopting Apps"), LOCALIZABLE_TEXT("help.adoption.subtitle"),
                    {section(LOCALIZABLE_TEXT("What Changes"), QStringLiteral("arrow.triangle.2.circlepath"),
                             LOCALIZABLE_TEXT("help.adopt.whatChanges")),
                     section(LOCALIZABLE_TEXT("Package Installers"), QStringLiteral("shippingbox.fill"),
                             LOCALIZABLE_TEXT("help.adopt.packageInstallers")),
                     section(LOCALIZABLE_TEXT("When Adoption Cannot Continue"), QStringLiteral("exclamationmark.triangle"),
                             forThisSystem(MACOS_TEXT("help.adopt.mismatch"),
                                           LOCALIZABLE_TEXT("help.adopt.mismatch.linux")))},
                    {button(A::showAdoptableApps, LOCALIZABLE_TEXT("Show Adoptable Apps"), S::prominent)});
    case HelpTopic::brewfiles:
        return page(LOCALIZABLE_TEXT("Brewfiles"), LOCALIZABLE_TEXT("help.brewfiles.subtitle"),
                    {section(LOCALIZABLE_TEXT("Exporting"), QStringLiteral("arrow.up.circle"),
                             LOCALIZABLE_TEXT("help.brewfiles.export")),
                     section(LOCALIZABLE_TEXT("Importing"), QStringLiteral("arrow.down.circle"),
                             LOCALIZABLE_TEXT("help.brewfiles.import")),
                     section(LOCALIZABLE_TEXT("shelfSetup.ignore.title"), QStringLiteral("tray.and.arrow.down"),
                             LOCALIZABLE_TEXT("help.brewfiles.ignored"))},
                    {button(A::showShelfSetup, LOCALIZABLE_TEXT("Open Shelf Setup"), S::prominent)});
    case HelpTopic::maintenance:
        return page(LOCALIZABLE_TEXT("Maintenance"), LOCALIZABLE_TEXT("help.maintenance.subtitle"),
                    {section(LOCALIZABLE_TEXT("Health Checks"), QStringLiteral("stethoscope"),
                             LOCALIZABLE_TEXT("help.maintenance.health")),
                     section(LOCALIZABLE_TEXT("Disk Usage and Clean-Up"), QStringLiteral("folder"),
                             LOCALIZABLE_TEXT("help.maintenance.disk"))},
                    {button(A::showMaintenance, LOCALIZABLE_TEXT("Open Maintenance"), S::prominent)});
    // The braces give the locals below a scope of their own. Without them the jump to the
    // troubleshooting case would cross their initialisation, which C++ rejects.
    case HelpTopic::permissions: {
        // Ends up with two buttons where the settings page exists, a prominent one and a standard
        // one, and otherwise with a single prominent one.
        QList<HelpPageButton> buttons;
        if (inputs.offersSystemSettings)
            buttons.append(button(A::openSystemSettings, MACOS_TEXT("Open System Settings"), S::prominent));
        // Without a settings page to open, the status in Settings is the one way on, so it leads.
        buttons.append(button(A::viewPermissionStatus, LOCALIZABLE_TEXT("View Permission Status"),
                              inputs.offersSystemSettings ? S::standard : S::prominent));
        // Where the system has no such permission the page says so, as the General settings do.
        const bool grantable = inputs.offersSystemSettings;
        // Headings, paragraphs and buttons all follow the same flag, so the page cannot explain
        // how to grant a permission while lacking the button for it. As the flag is an input,
        // either form of the page can be asked for whatever the system.
        return page(LOCALIZABLE_TEXT("App Management Permission"),
                    grantable ? MACOS_TEXT("help.permissions.subtitle") : LOCALIZABLE_TEXT("help.permissions.subtitle.linux"),
                    {section(grantable ? LOCALIZABLE_TEXT("Why It Is Needed") : LOCALIZABLE_TEXT("On This System"),
                             QStringLiteral("hand.raised"),
                             grantable ? MACOS_TEXT("help.permissions.why") : LOCALIZABLE_TEXT("help.permissions.why.linux")),
                     section(grantable ? LOCALIZABLE_TEXT("How to Grant It") : LOCALIZABLE_TEXT("When Permission Is Denied"),
                             QStringLiteral("gearshape"),
                             grantable ? MACOS_TEXT("help.permissions.grant")
                                       : LOCALIZABLE_TEXT("help.permissions.grant.linux"))},
                    buttons);
    }
    // The only page with a bordered button: reporting an issue is drawn apart from the prominent
    // way to the Homebrew settings.
    case HelpTopic::troubleshooting:
        return page(LOCALIZABLE_TEXT("Troubleshooting"), LOCALIZABLE_TEXT("help.troubleshooting.subtitle"),
                    {section(LOCALIZABLE_TEXT("Homebrew Not Found"), QStringLiteral("magnifyingglass"),
                             LOCALIZABLE_TEXT("help.troubleshooting.homebrewMissing")),
                     section(LOCALIZABLE_TEXT("Permission Denied"), QStringLiteral("lock"),
                             forThisSystem(MACOS_TEXT("help.troubleshooting.permissionDenied"),
                                           LOCALIZABLE_TEXT("help.troubleshooting.permissionDenied.linux"))),
                     section(LOCALIZABLE_TEXT("Repair or Replace"), QStringLiteral("wrench.and.screwdriver"),
                             LOCALIZABLE_TEXT("help.troubleshooting.recovery"))},
                    {button(A::openHomebrewSettings, LOCALIZABLE_TEXT("Open Homebrew Settings"), S::prominent),
                     button(A::reportIssue, LOCALIZABLE_TEXT("Report an Issue"), S::bordered)});
    }
    // Each case returns, so this is reached only by a value that is no enumerator, for instance
    // one cast from an unchecked integer. Q_UNREACHABLE makes that undefined behaviour, so callers
    // must pass a real topic.
    Q_UNREACHABLE();
}

} // namespace tarnova

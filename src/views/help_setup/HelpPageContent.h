#pragma once

#include "HelpTopic.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tarnova {

// What a button at the foot of a help page does when clicked.
enum class HelpPageAction {
    browseApps,
    checkHomebrewSetup,
    openHomebrewWebsite,
    openHomebrewSettings,
    showAvailableUpdates,
    showAdoptableApps,
    showShelfSetup,
    showMaintenance,
    openSystemSettings,
    viewPermissionStatus,
    reportIssue,
};

// How a help page button is drawn: filled with the window's tint, outlined,
// or the plain neutral button.
enum class HelpButtonStyle { prominent, bordered, standard };

struct HelpPageButton {
    HelpPageAction action = HelpPageAction::browseApps;
    // Already localised.
    QString label;
    HelpButtonStyle style = HelpButtonStyle::standard;

    bool operator==(const HelpPageButton&) const = default;
};

// One boxed section of a help page: a headline with its symbol over one or
// more paragraphs, all already localised.
struct HelpSectionContent {
    QString title;
    QString icon;
    QStringList paragraphs;

    bool operator==(const HelpSectionContent&) const = default;
};

// Everything one help page shows, in order: the title and subtitle, the
// sections, then its buttons side by side (or one alone).
struct HelpPageContent {
    QString title;
    QString subtitle;
    QList<HelpSectionContent> sections;
    QList<HelpPageButton> buttons;

    bool operator==(const HelpPageContent&) const = default;
};

// What the pages need to know of the world outside them.
struct HelpPageInputs {
    // The version of `brew` the last refresh read; none while none is known.
    std::optional<QString> brewVersion;
    // The Homebrew web site, whose host name labels its link.
    QUrl homebrewWebsiteURL;
    // Whether this system has an App Management settings page to open; the
    // Permissions page offers "Open System Settings" only where it does.
    bool offersSystemSettings = true;
};

// The Homebrew status line of the Homebrew Setup page: "Homebrew is
// available: " and the version, shown verbatim, or that it was not found.
QString homebrewStatusText(const std::optional<QString>& brewVersion);
// The symbol of the "Current Status" section.
QString homebrewStatusSymbol(const std::optional<QString>& brewVersion);
// The page of a topic.
HelpPageContent topicPage(HelpTopic topic, const HelpPageInputs& inputs);

} // namespace tarnova

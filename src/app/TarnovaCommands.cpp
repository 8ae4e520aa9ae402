/*
 * Backs the application and Help menus. Each command runs callbacks handed in at construction, and
 * an empty callback just skips its step. Help topics go out to the menu as positions in
 * allHelpTopics() and come back through showTopic(int), so both sides must count in that same
 * list. Titles pass through menuItemText on their way into a menu.
 */
#include "TarnovaCommands.h"

#include "views/design/WebPageOpening.h"
#include "views/settings/UpdaterService.h"

#include <QVariantMap>

namespace tarnova {

QString MenuShortcuts::sidebar()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("Meta+Ctrl+S");
#else
    return QStringLiteral("Ctrl+Alt+S");
#endif
}

QString menuItemText(const QString& title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString menuTextAsRead(const QString& text)
{
    QString read;
    read.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        // Skips one "&" and copies whatever follows it, which covers both cases: "&File" reads as
        // "File" and "A && B" as "A & B". An "&" at the very end has nothing after it and is kept.
        if (text.at(index) == u'&' && index + 1 < text.size())
            ++index;
        read.append(text.at(index));
    }
    return read;
}

QList<HelpMenuItem> helpTopicMenuItems()
{
    QList<HelpMenuItem> items;
    for (HelpTopic topic : allHelpTopics()) {
        if (topic != HelpTopic::gettingStarted)
            items.append({title(topic), topic});
    }
    return items;
}

TarnovaApplicationCommands::TarnovaApplicationCommands(UpdaterService& updater, Actions actions, QObject* parent)
    : QObject(parent), updater_(updater), actions_(std::move(actions))
{
}

void TarnovaApplicationCommands::showAbout()
{
    if (actions_.showAbout)
        actions_.showAbout();
}

void TarnovaApplicationCommands::openSettings()
{
    if (actions_.openSettings)
        actions_.openSettings();
}

void TarnovaApplicationCommands::quit()
{
    if (actions_.requestTermination)
        actions_.requestTermination();
}

void TarnovaApplicationCommands::checkForUpdates()
{
    if (actions_.showUpdates)
        actions_.showUpdates();
    // Runs even when there is no showUpdates callback.
    updater_.checkForUpdates();
}

// A null `opener` is replaced by the system one, so reportIssue and openWebsite can dereference
// opener_ without a check.
TarnovaHelpCommands::TarnovaHelpCommands(std::function<void(HelpTopic)> select,
                                         std::function<void(const QString&)> openWindow,
                                         std::shared_ptr<WebPageOpening> opener, HelpLinks links, QObject* parent)
    : QObject(parent),
      select_(std::move(select)),
      openWindow_(std::move(openWindow)),
      opener_(opener ? std::move(opener) : std::make_shared<SystemWebPageOpener>()),
      links_(std::move(links))
{
}

TarnovaHelpCommands::~TarnovaHelpCommands() = default;

QVariantList TarnovaHelpCommands::topicItems() const
{
    // The position is looked up in the full list rather than counted in this loop: Getting Started
    // is left out here, so a running count would not match what showTopic(int) expects.
    QVariantList items;
    for (const HelpMenuItem& item : helpTopicMenuItems())
        items.append(QVariantMap{{QStringLiteral("title"), item.title},
                                 {QStringLiteral("text"), menuItemText(item.title)},
                                 {QStringLiteral("topic"), int(allHelpTopics().indexOf(item.topic))}});
    return items;
}

void TarnovaHelpCommands::showHelp()
{
    showTopic(HelpTopic::gettingStarted);
}

void TarnovaHelpCommands::showTopic(int topic)
{
    if (topic >= 0 && topic < allHelpTopics().size())
        showTopic(allHelpTopics().at(topic));
}

void TarnovaHelpCommands::showTopic(HelpTopic topic)
{
    // The topic first, so the window, new or already open, shows it.
    if (select_)
        select_(topic);
    if (openWindow_)
        openWindow_(QStringLiteral("help"));
}

void TarnovaHelpCommands::reportIssue()
{
    openWebAddress(*opener_, links_.issueReportURL);
}

void TarnovaHelpCommands::openWebsite()
{
    openWebAddress(*opener_, links_.productWebsiteURL);
}

} // namespace tarnova

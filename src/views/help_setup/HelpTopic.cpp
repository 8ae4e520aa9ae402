#include "HelpTopic.h"

#include "support/Localizable.h"
#include "support/UserDefaults.h"

namespace tarnova {
namespace {

struct TopicTexts {
    HelpTopic topic;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* systemImage;
};

constexpr TopicTexts topicTexts[] = {
    {HelpTopic::gettingStarted, u"gettingStarted", u"Getting Started", u"sparkles"},
    {HelpTopic::homebrew, u"homebrew", u"Homebrew Setup", u"shippingbox"},
    {HelpTopic::installAndUpdate, u"installAndUpdate", u"Install & Update", u"arrow.down.circle"},
    {HelpTopic::adoption, u"adoption", u"Adopting Apps", u"arrow.triangle.2.circlepath"},
    {HelpTopic::permissions, u"permissions", u"Permissions", u"hand.raised"},
    {HelpTopic::troubleshooting, u"troubleshooting", u"Troubleshooting", u"wrench.and.screwdriver"},
};

const TopicTexts& texts(HelpTopic topic)
{
    return topicTexts[static_cast<int>(topic)];
}

QUrl webAddress(const UserDefaults& defaults, const QString& key, const QString& fallback)
{
    const std::optional<QString> stored = defaults.stringValue(key);
    if (stored) {
        const QUrl url(*stored, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty()
            && (url.scheme() == u"https" || url.scheme() == u"http"))
            return url;
    }
    return QUrl(fallback);
}

} // namespace

const QList<HelpTopic>& allHelpTopics()
{
    static const QList<HelpTopic> topics = [] {
        QList<HelpTopic> list;
        for (const TopicTexts& entry : topicTexts)
            list.append(entry.topic);
        return list;
    }();
    return topics;
}

QString rawValue(HelpTopic topic)
{
    return QString::fromUtf16(texts(topic).raw);
}

std::optional<HelpTopic> helpTopicFromRaw(QStringView raw)
{
    for (const TopicTexts& entry : topicTexts) {
        if (raw == QStringView(entry.raw))
            return entry.topic;
    }
    return std::nullopt;
}

QString title(HelpTopic topic)
{
    return localized(QString::fromUtf16(texts(topic).title));
}

QString systemImage(HelpTopic topic)
{
    return QString::fromUtf16(texts(topic).systemImage);
}

HelpLinks HelpLinks::fromDefaults(const UserDefaults& defaults)
{
    HelpLinks links;
    links.productWebsiteURL = webAddress(defaults, productWebsiteURLKey, QStringLiteral("https://tarnova.app"));
    links.repositoryURL = webAddress(defaults, repositoryURLKey, QStringLiteral("https://github.com/tarnova/tarnova"));
    links.homebrewWebsiteURL = webAddress(defaults, homebrewWebsiteURLKey, QStringLiteral("https://brew.sh"));
    QUrl issues = links.repositoryURL.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString path = issues.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    issues.setPath(path + QStringLiteral("/issues/new/choose"));
    links.issueReportURL = issues;
    return links;
}

const HelpLinks& HelpLinks::shared()
{
    static const HelpLinks links = fromDefaults(UserDefaults::standard());
    return links;
}

} // namespace tarnova

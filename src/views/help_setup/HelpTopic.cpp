/*
 * Keeps the fixed texts of each topic in one table and answers every question about a topic from
 * it. Raw names and symbols are returned as they stand; titles are localised on each call.
 */
#include "HelpTopic.h"

#include "support/Localizable.h"

namespace tarnova {
namespace {

struct TopicTexts {
    HelpTopic topic;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* systemImage;
};

// Rows must follow the order of the enumerators, because texts() uses the enumerator's value as
// the index: homebrew is 1 and reads the second row.
constexpr TopicTexts topicTexts[] = {
    {HelpTopic::gettingStarted, u"gettingStarted", u"Getting Started", u"sparkles"},
    {HelpTopic::homebrew, u"homebrew", u"Homebrew Setup", u"shippingbox"},
    {HelpTopic::installAndUpdate, u"installAndUpdate", u"Install & Update", u"arrow.down.circle"},
    {HelpTopic::adoption, u"adoption", u"Adopting Apps", u"arrow.triangle.2.circlepath"},
    {HelpTopic::brewfiles, u"brewfiles", u"Brewfiles", u"books.vertical"},
    {HelpTopic::maintenance, u"maintenance", u"Maintenance", u"stethoscope"},
    {HelpTopic::permissions, u"permissions", u"Permissions", u"hand.raised"},
    {HelpTopic::troubleshooting, u"troubleshooting", u"Troubleshooting", u"wrench.and.screwdriver"},
};

const TopicTexts& texts(HelpTopic topic)
{
    return topicTexts[static_cast<int>(topic)];
}

} // namespace

// Built from the table on first use and shared afterwards, so its order is the table's.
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

// "Homebrew" or an empty string gives nullopt; only "homebrew" finds the topic.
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

} // namespace tarnova

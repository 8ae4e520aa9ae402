#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace tarnova {

// The topics of the help window, in the order its sidebar lists them.
enum class HelpTopic {
    gettingStarted,
    homebrew,
    installAndUpdate,
    adoption,
    brewfiles,
    maintenance,
    permissions,
    troubleshooting,
};

// Every topic, in declaration order.
const QList<HelpTopic>& allHelpTopics();
// The case name: "gettingStarted", "homebrew", ...
QString rawValue(HelpTopic topic);
// Exact, case-sensitive match of a raw value only.
std::optional<HelpTopic> helpTopicFromRaw(QStringView raw);
// The topic's name, its English wording looked up in the localisation table.
QString title(HelpTopic topic);
// The symbol name of the topic's sidebar row.
QString systemImage(HelpTopic topic);

inline size_t qHash(HelpTopic topic, size_t seed = 0) { return qHash(rawValue(topic), seed); }

} // namespace tarnova

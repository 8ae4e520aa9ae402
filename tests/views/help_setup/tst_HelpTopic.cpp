/*
 * Pins the fixed facts of each help topic: its position, raw value, title and symbol name, and the
 * way back from a raw value to the topic. allHelpTopics supplies the order, and helpTopicFromRaw
 * must accept exactly the spellings that rawValue gives.
 */
#include "views/help_setup/HelpTopic.h"

#include <QtTest>

using namespace tarnova;

class tst_HelpTopic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void topicsInOrder();
    void fromRaw_data();
    void fromRaw();
};

void tst_HelpTopic::topicsInOrder()
{
    QStringList raws;
    QStringList titles;
    QStringList images;
    // The three lists grow in step, so one position means the same topic in each, and a reordered,
    // added or dropped topic fails the comparisons.
    for (HelpTopic topic : allHelpTopics()) {
        raws.append(rawValue(topic));
        titles.append(title(topic));
        images.append(systemImage(topic));
    }
    QCOMPARE(raws, (QStringList{"gettingStarted", "homebrew", "installAndUpdate", "adoption", "brewfiles",
                                "maintenance", "permissions", "troubleshooting"}));
    QCOMPARE(titles, (QStringList{"Getting Started", "Homebrew Setup", "Install & Update", "Adopting Apps",
                                  "Brewfiles", "Maintenance", "Permissions", "Troubleshooting"}));
    QCOMPARE(images, (QStringList{"sparkles", "shippingbox", "arrow.down.circle", "arrow.triangle.2.circlepath",
                                  "books.vertical", "stethoscope", "hand.raised", "wrench.and.screwdriver"}));
}

void tst_HelpTopic::fromRaw_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<std::optional<HelpTopic>>("expected");
    QTest::newRow("homebrew") << "homebrew" << std::optional(HelpTopic::homebrew);
    QTest::newRow("troubleshooting") << "troubleshooting" << std::optional(HelpTopic::troubleshooting);
    // The lookup is exact: letter case counts, and the padded row below shows that blanks are not
    // trimmed. A failed lookup is an empty optional, not a default topic.
    QTest::newRow("other letter case") << "Homebrew" << std::optional<HelpTopic>();
    QTest::newRow("empty") << "" << std::optional<HelpTopic>();
    QTest::newRow("unknown") << "help" << std::optional<HelpTopic>();
    QTest::newRow("padded") << " homebrew" << std::optional<HelpTopic>();
}

void tst_HelpTopic::fromRaw()
{
    QFETCH(QString, raw);
    QFETCH(std::optional<HelpTopic>, expected);
    QCOMPARE(helpTopicFromRaw(raw), expected);
}

QTEST_GUILESS_MAIN(tst_HelpTopic)
#include "tst_HelpTopic.moc"

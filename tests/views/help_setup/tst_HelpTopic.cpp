#include "views/help_setup/HelpTopic.h"

#include "support/UserDefaults.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

namespace {

// The links read from a fresh store holding only the given repository address.
HelpLinks linksWithRepository(const std::optional<QString>& repository)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.cbor")));
    if (repository)
        defaults.setValue(HelpLinks::repositoryURLKey, *repository);
    return HelpLinks::fromDefaults(defaults);
}

} // namespace

class tst_HelpTopic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void topicsInOrder();
    void fromRaw_data();
    void fromRaw();
    void linkDefaults();
    void linkSettings_data();
    void linkSettings();
};

void tst_HelpTopic::topicsInOrder()
{
    QStringList raws;
    QStringList titles;
    QStringList images;
    for (HelpTopic topic : allHelpTopics()) {
        raws.append(rawValue(topic));
        titles.append(title(topic));
        images.append(systemImage(topic));
    }
    QCOMPARE(raws, (QStringList{"gettingStarted", "homebrew", "installAndUpdate", "adoption", "permissions",
                                "troubleshooting"}));
    QCOMPARE(titles, (QStringList{"Getting Started", "Homebrew Setup", "Install & Update", "Adopting Apps",
                                  "Permissions", "Troubleshooting"}));
    QCOMPARE(images, (QStringList{"sparkles", "shippingbox", "arrow.down.circle", "arrow.triangle.2.circlepath",
                                  "hand.raised", "wrench.and.screwdriver"}));
}

void tst_HelpTopic::fromRaw_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<std::optional<HelpTopic>>("expected");
    QTest::newRow("homebrew") << "homebrew" << std::optional(HelpTopic::homebrew);
    QTest::newRow("troubleshooting") << "troubleshooting" << std::optional(HelpTopic::troubleshooting);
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

void tst_HelpTopic::linkDefaults()
{
    const HelpLinks links = linksWithRepository(std::nullopt);
    for (const QUrl& url : {links.productWebsiteURL, links.repositoryURL, links.issueReportURL, links.homebrewWebsiteURL})
        QVERIFY2(url.isValid() && url.scheme() == u"https" && !url.host().isEmpty(), qPrintable(url.toString()));
    QCOMPARE(links.issueReportURL.toString(), links.repositoryURL.toString() + QStringLiteral("/issues/new/choose"));
    QCOMPARE(links.homebrewWebsiteURL.host(), QStringLiteral("brew.sh"));
}

void tst_HelpTopic::linkSettings_data()
{
    QTest::addColumn<QString>("repository");
    QTest::addColumn<QString>("expectedRepository");
    QTest::addColumn<QString>("expectedIssues");
    const QString fallback = linksWithRepository(std::nullopt).repositoryURL.toString();
    QTest::newRow("another host") << "https://git.example.org/team/tarnova" << "https://git.example.org/team/tarnova"
                                  << "https://git.example.org/team/tarnova/issues/new/choose";
    QTest::newRow("trailing slash, query and fragment")
        << "https://git.example.org/team/tarnova/?tab=readme#top" << "https://git.example.org/team/tarnova/?tab=readme#top"
        << "https://git.example.org/team/tarnova/issues/new/choose";
    QTest::newRow("not an address") << "team/tarnova" << fallback << fallback + QStringLiteral("/issues/new/choose");
    QTest::newRow("not a web address") << "file:///etc/passwd" << fallback << fallback + QStringLiteral("/issues/new/choose");
    QTest::newRow("not a web scheme") << "ftp://git.example.org/team/tarnova" << fallback
                                      << fallback + QStringLiteral("/issues/new/choose");
    QTest::newRow("script") << "javascript:alert(1)" << fallback << fallback + QStringLiteral("/issues/new/choose");
}

void tst_HelpTopic::linkSettings()
{
    QFETCH(QString, repository);
    QFETCH(QString, expectedRepository);
    QFETCH(QString, expectedIssues);
    const HelpLinks links = linksWithRepository(repository);
    QCOMPARE(links.repositoryURL.toString(), expectedRepository);
    QCOMPARE(links.issueReportURL.toString(), expectedIssues);
}

QTEST_GUILESS_MAIN(tst_HelpTopic)
#include "tst_HelpTopic.moc"

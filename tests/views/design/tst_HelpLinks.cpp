/*
 * Reads the help links from a throwaway settings store and checks both the built-in addresses and
 * how a configured repository address is taken up. An acceptable address replaces the default and
 * also moves the issue page, while a rejected one brings back both defaults. Every case goes
 * through linksWithRepository(), so no setting leaks from one row to the next.
 */
#include "views/design/HelpLinks.h"

#include "support/UserDefaults.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

namespace {

// The links read from a fresh store holding only the given repository address.
HelpLinks linksWithRepository(const std::optional<QString>& repository)
{
    // Declared before the store so that it is destroyed after it; the folder still exists while
    // the store shuts down.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.cbor")));
    if (repository)
        defaults.setValue(HelpLinks::repositoryURLKey, *repository);
    return HelpLinks::fromDefaults(defaults);
}

} // namespace

class tst_HelpLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linkDefaults();
    void linkSettings_data();
    void linkSettings();
};

void tst_HelpLinks::linkDefaults()
{
    const HelpLinks links = linksWithRepository(std::nullopt);
    for (const QUrl& url : {links.productWebsiteURL, links.repositoryURL, links.issueReportURL, links.homebrewWebsiteURL})
        QVERIFY2(url.isValid() && url.scheme() == u"https" && !url.host().isEmpty(), qPrintable(url.toString()));
    // The issue page is derived from the repository, so the two defaults cannot point at different
    // projects.
    QCOMPARE(links.issueReportURL.toString(), links.repositoryURL.toString() + QStringLiteral("/issues/new/choose"));
    QCOMPARE(links.homebrewWebsiteURL.host(), QStringLiteral("brew.sh"));
}

void tst_HelpLinks::linkSettings_data()
{
    QTest::addColumn<QString>("repository");
    QTest::addColumn<QString>("expectedRepository");
    QTest::addColumn<QString>("expectedIssues");
    // Taken from an empty store, so the rejection rows keep working when the default repository
    // changes.
    const QString fallback = linksWithRepository(std::nullopt).repositoryURL.toString();
    QTest::newRow("another host") << "https://git.example.org/team/tarnova" << "https://git.example.org/team/tarnova"
                                  << "https://git.example.org/team/tarnova/issues/new/choose";
    // The repository is kept exactly as written, but the issue path drops query, fragment and the
    // final slash, which would otherwise give a double slash before "issues".
    QTest::newRow("trailing slash, query and fragment")
        << "https://git.example.org/team/tarnova/?tab=readme#top" << "https://git.example.org/team/tarnova/?tab=readme#top"
        << "https://git.example.org/team/tarnova/issues/new/choose";
    QTest::newRow("not an address") << "team/tarnova" << fallback << fallback + QStringLiteral("/issues/new/choose");
    QTest::newRow("not a web address") << "file:///etc/passwd" << fallback << fallback + QStringLiteral("/issues/new/choose");
    QTest::newRow("not a web scheme") << "ftp://git.example.org/team/tarnova" << fallback
                                      << fallback + QStringLiteral("/issues/new/choose");
    // Parses as an address with a scheme, so checking only for a valid URL would let it through.
    QTest::newRow("script") << "javascript:alert(1)" << fallback << fallback + QStringLiteral("/issues/new/choose");
}

void tst_HelpLinks::linkSettings()
{
    QFETCH(QString, repository);
    QFETCH(QString, expectedRepository);
    QFETCH(QString, expectedIssues);
    const HelpLinks links = linksWithRepository(repository);
    QCOMPARE(links.repositoryURL.toString(), expectedRepository);
    QCOMPARE(links.issueReportURL.toString(), expectedIssues);
}

QTEST_GUILESS_MAIN(tst_HelpLinks)
#include "tst_HelpLinks.moc"

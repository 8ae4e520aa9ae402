/*
 * Checks the rules for looking up a newer release: which address may be asked, which page may be
 * opened, and how the answer's body becomes a version and a page. Each rule is a static function
 * driven by a table of rows, and nothing goes over the network, as addresses are only parsed and
 * bodies are literals. A refusal shows as false or as an empty optional, never as a partly filled
 * release.
 */
#include "views/settings/ReleaseFeed.h"

#include <QtTest>

using namespace tarnova;

// Lets the optional be used as a test data column. The macro specialises a Qt template, so it
// stands outside every namespace and names the type in full.
Q_DECLARE_METATYPE(std::optional<tarnova::ReleaseFeed::LatestRelease>)

class tst_ReleaseFeed : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void feedAddress_data();
    void feedAddress();
    void downloadPage_data();
    void downloadPage();
    void latestRelease_data();
    void latestRelease();
};

void tst_ReleaseFeed::feedAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://api.github.com/repos/o/r/releases/latest" << true;
    // QUrl lowercases the scheme when it parses, so this row equals plain https.
    QTest::newRow("https, capitals") << "HTTPS://api.github.com/x" << true;
    // Unencrypted http is accepted for the machine itself only, by either loopback address or by
    // name; the port plays no part.
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/latest" << true;
    QTest::newRow("http to ::1") << "http://[::1]:8080/latest" << true;
    QTest::newRow("http to localhost") << "http://localhost/latest" << true;
    QTest::newRow("http elsewhere") << "http://api.github.com/latest" << false;
    // The host here is the whole of 127.0.0.1.example.com, so a test on the beginning of the host
    // would wrongly let it through.
    QTest::newRow("loopback-looking host") << "http://127.0.0.1.example.com/latest" << false;
    QTest::newRow("private address") << "http://192.168.1.2/latest" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // The loopback exception belongs to http and does not extend to other schemes.
    QTest::newRow("ftp to loopback") << "ftp://127.0.0.1/latest" << false;
    QTest::newRow("relative") << "/releases/latest" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_ReleaseFeed::feedAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QCOMPARE(ReleaseFeed::isAllowedFeedAddress(QUrl(address)), allowed);
}

void tst_ReleaseFeed::downloadPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("openable");
    QTest::newRow("https") << "https://github.com/o/r/releases/tag/v1.2.0" << true;
    // Unlike the feed address, a page may use http on any host.
    QTest::newRow("http") << "http://example.com/download" << true;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///usr/bin/xterm" << false;
    QTest::newRow("custom scheme") << "x-apple.systempreferences:com.apple" << false;
    // The scheme alone would pass; the empty host is what rules this out.
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_ReleaseFeed::downloadPage()
{
    QFETCH(QString, address);
    QFETCH(bool, openable);
    QCOMPARE(ReleaseFeed::isOpenableDownloadPage(QUrl(address)), openable);
}

void tst_ReleaseFeed::latestRelease_data()
{
    using Release = ReleaseFeed::LatestRelease;
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<Release>>("expected");
    const QUrl page(QStringLiteral("https://github.com/o/r/releases/tag/v1.5.0"));
    const auto none = std::optional<Release>();
    // The version is tag_name without its "v", so v1.5.0 gives 1.5.0, and the page is html_url,
    // not the API's own url.
    QTest::newRow("GitHub release")
        << QByteArray(R"({"url":"https://api.github.com/x","tag_name":"v1.5.0","name":"Tarnova 1.5",)"
                      R"("draft":false,"prerelease":false,"html_url":"https://github.com/o/r/releases/tag/v1.5.0",)"
                      R"("assets":[]})")
        << std::optional(Release{QStringLiteral("1.5.0"), page});
    QTest::newRow("tag without v") << QByteArray(R"({"tag_name":"2.0","html_url":"https://e.com/d"})")
                                   << std::optional(Release{QStringLiteral("2.0"), QUrl("https://e.com/d")});
    QTest::newRow("tag with capital V") << QByteArray(R"({"tag_name":"V3","html_url":"https://e.com/d"})")
                                        << std::optional(Release{QStringLiteral("3"), QUrl("https://e.com/d")});
    QTest::newRow("tag is not a version") << QByteArray(R"({"tag_name":"latest","html_url":"https://e.com/d"})")
                                          << none;
    QTest::newRow("tag is a number") << QByteArray(R"({"tag_name":15,"html_url":"https://e.com/d"})") << none;
    QTest::newRow("no tag") << QByteArray(R"({"html_url":"https://e.com/d"})") << none;
    QTest::newRow("no page") << QByteArray(R"({"tag_name":"v1.5.0"})") << none;
    // The raw string needs the json delimiter because the body itself contains )" after alert(1,
    // which would end a plain R"( literal early. A usable tag does not save a release whose page
    // cannot be opened.
    QTest::newRow("page runs a script") << QByteArray(R"json({"tag_name":"v1.5.0","html_url":"javascript:alert(1)"})json")
                                        << none;
    QTest::newRow("error document") << QByteArray(R"({"message":"Not Found","status":"404"})") << none;
    // The element would be a valid release by itself, but the top level has to be an object.
    QTest::newRow("array") << QByteArray(R"([{"tag_name":"v1.5.0","html_url":"https://e.com/d"}])") << none;
    QTest::newRow("truncated") << QByteArray(R"({"tag_name":"v1.5.0","html_u)") << none;
    QTest::newRow("empty") << QByteArray() << none;
}

void tst_ReleaseFeed::latestRelease()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<ReleaseFeed::LatestRelease>, expected);
    QCOMPARE(ReleaseFeed::parseLatestRelease(body), expected);
}

QTEST_GUILESS_MAIN(tst_ReleaseFeed)
#include "tst_ReleaseFeed.moc"

/*
 * Checks the version line made from an optional info dictionary, and which addresses the model
 * passes on to be opened. Both tests are driven by tables. In the link test the model gets a
 * recording object in place of a browser, and the test reads from it what was opened and in what
 * order.
 */
#include "views/settings/AboutSettingsModel.h"

#include "SettingsStandIns.h"

#include <QtTest>

using namespace tarnova;

// Lets a test column hold this type; addColumn and QFETCH carry their values by Qt's metatype
// system.
Q_DECLARE_METATYPE(std::optional<QVariantMap>)

class tst_AboutSettingsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionText_data();
    void versionText();
    void linksOpenOnlyAsWebAddresses_data();
    void linksOpenOnlyAsWebAddresses();
};

void tst_AboutSettingsModel::versionText_data()
{
    QTest::addColumn<std::optional<QVariantMap>>("info");
    QTest::addColumn<QString>("text");
    // The dash fills in for each missing part separately, so the shape "Version x (y)" stays the
    // same in every row.
    const QString dash = QStringLiteral("\u2014");
    QTest::newRow("both") << std::optional(QVariantMap{{shortVersionKey, "1.4.0"}, {buildVersionKey, "212"}})
                          << "Version 1.4.0 (212)";
    QTest::newRow("no build number") << std::optional(QVariantMap{{shortVersionKey, "1.4.0"}})
                                     << "Version 1.4.0 (" + dash + ")";
    // The number 212 is not converted to text: a value of another type counts as missing and gives
    // the dash.
    QTest::newRow("build number not text") << std::optional(QVariantMap{{shortVersionKey, "1.4.0"}, {buildVersionKey, 212}})
                                           << "Version 1.4.0 (" + dash + ")";
    QTest::newRow("no short version") << std::optional(QVariantMap{{buildVersionKey, "212"}})
                                      << "Version " + dash + " (212)";
    QTest::newRow("no dictionary") << std::optional<QVariantMap>() << "Version " + dash + " (" + dash + ")";
}

void tst_AboutSettingsModel::versionText()
{
    QFETCH(std::optional<QVariantMap>, info);
    QFETCH(QString, text);
    // The qualifier is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(tarnova::versionText(info), text);
    // This program always names its version; the build number only when the build was given one.
    QVERIFY(applicationInfoDictionary().value(shortVersionKey).typeId() == QMetaType::QString);
}

void tst_AboutSettingsModel::linksOpenOnlyAsWebAddresses_data()
{
    QTest::addColumn<QString>("repository");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://github.com/tarnova/tarnova" << true;
    QTest::newRow("http") << "http://example.org/tarnova" << true;
    QTest::newRow("a file") << "file:///etc/passwd" << false;
    QTest::newRow("a program's scheme") << "x-apple.systempreferences:com.apple.preference" << false;
    // Three slashes leave the host empty, so a web scheme alone is not enough to open an address.
    QTest::newRow("no host") << "https:///tarnova" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_AboutSettingsModel::linksOpenOnlyAsWebAddresses()
{
    QFETCH(QString, repository);
    QFETCH(bool, opens);
    // Shared with the model, so the test can still read the record after the model has used it.
    auto pages = std::make_shared<test::RecordingWebPages>();
    // The issue address is the repository address with a path added, so both share scheme and host
    // and are opened or refused together.
    AboutSettingsModel model(std::nullopt, QUrl(repository), QUrl(repository + QStringLiteral("/issues/new/choose")),
                             pages);
    model.openRepository();
    model.openIssueReport();
    // One page for each of the two calls above, or none at all.
    QCOMPARE(pages->opened.size(), opens ? 2 : 0);
    if (opens)
        QCOMPARE(pages->opened.value(1), QUrl(repository + QStringLiteral("/issues/new/choose")));
    // The address is still shown as text when it is refused for opening.
    QCOMPARE(model.repositoryAddress(), QUrl(repository).toString());
}

QTEST_GUILESS_MAIN(tst_AboutSettingsModel)
#include "tst_AboutSettingsModel.moc"

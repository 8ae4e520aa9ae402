/*
 * Checks the texts, icons and buttons of the help pages as plain data, without showing a page.
 * Each test passes a topic and a set of inputs (the Homebrew version if one was found, the
 * website, and whether system settings can be opened) to topicPage and compares the returned
 * content. Table-driven tests cover the fixed layout of the pages and the parts that change with
 * the inputs, while two sweeps go over all topics to catch missing or misplaced wording. The tests
 * share only constants and helpers, so they can run in any order.
 */
#include "views/help_setup/HelpPageContent.h"

#include "support/Localizable.h"

#include <QRegularExpression>
#include <QtTest>

using namespace tarnova;

using Buttons = QList<HelpPageButton>;

// A slot with a _data partner runs once for each row of that table. The class holds no state, so
// every test gets its pages afresh from topicPage.
class tst_HelpPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pages_data();
    void pages();
    void everyTextComesFromTheTable();
    void homebrewStatus_data();
    void homebrewStatus();
    void homebrewLinkIsLabelledWithItsHost_data();
    void homebrewLinkIsLabelledWithItsHost();
    void permissionsWithoutASettingsPageToOpen();
    void pagesNameNoOtherSystem();
};

namespace {

const QUrl brewSite(QStringLiteral("https://brew.sh"));

// The defaults describe the usual case: Homebrew found, its home page as the link, and a settings
// page to open. A test passes only the arguments it varies. Passing an empty optional explicitly
// means "not found" and does not bring back the default 4.5.0.
HelpPageInputs inputs(std::optional<QString> version = QStringLiteral("4.5.0"), QUrl site = brewSite,
                      bool offersSystemSettings = true)
{
    return {std::move(version), std::move(site), offersSystemSettings};
}

// One field of every section, in order.
QStringList sectionField(const HelpPageContent& page, QString HelpSectionContent::*field)
{
    // The member pointer chooses the field, so the same loop serves both titles and icons, and the
    // result lines up with the sections by index.
    QStringList values;
    for (const HelpSectionContent& section : page.sections)
        values.append(section.*field);
    return values;
}

} // namespace

void tst_HelpPages::pages_data()
{
    // Subtitles are listed as table keys and looked up in pages(), while titles, section names and
    // button labels are listed as the user reads them.
    QTest::addColumn<HelpTopic>("topic");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitleKey");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<Buttons>("buttons");
    using A = HelpPageAction;
    using S = HelpButtonStyle;

    // Two page titles differ from their sidebar names.
    QTest::newRow("getting started")
        << HelpTopic::gettingStarted << "Welcome to Tarnova" << "help.gettingStarted.subtitle.linux"
        << QStringList{"Browse", "Manage"} << QStringList{"square.grid.2x2", "shippingbox"}
        << Buttons{{A::browseApps, "Browse Apps", S::prominent}, {A::checkHomebrewSetup, "Check Homebrew Setup", S::standard}};
    // The checkmark and the "brew.sh" label hold only for the default inputs. Other versions and
    // sites are covered by homebrewStatus and homebrewLinkIsLabelledWithItsHost.
    QTest::newRow("homebrew")
        << HelpTopic::homebrew << "Homebrew Setup" << "help.homebrew.subtitle.linux"
        << QStringList{"Current Status", "Custom Locations"} << QStringList{"checkmark.circle.fill", "folder"}
        << Buttons{{A::openHomebrewWebsite, "Open brew.sh", S::prominent},
                   {A::openHomebrewSettings, "Open Homebrew Settings", S::standard}};
    QTest::newRow("install and update")
        << HelpTopic::installAndUpdate << "Install & Update" << "help.installAndUpdate.subtitle"
        << QStringList{"Installing", "Updating", "Greedy Updates"}
        << QStringList{"arrow.down.circle", "arrow.triangle.2.circlepath", "checkmark.circle"}
        << Buttons{{A::showAvailableUpdates, "Show Available Updates", S::prominent}};
    QTest::newRow("adoption")
        << HelpTopic::adoption << "Adopting Apps" << "help.adoption.subtitle"
        << QStringList{"What Changes", "Package Installers", "When Adoption Cannot Continue"}
        << QStringList{"arrow.triangle.2.circlepath", "shippingbox.fill", "exclamationmark.triangle"}
        << Buttons{{A::showAdoptableApps, "Show Adoptable Apps", S::prominent}};
    QTest::newRow("brewfiles")
        << HelpTopic::brewfiles << "Brewfiles" << "help.brewfiles.subtitle"
        << QStringList{"Exporting", "Importing", "Ignored Apps"}
        << QStringList{"arrow.up.circle", "arrow.down.circle", "tray.and.arrow.down"}
        << Buttons{{A::showShelfSetup, "Open Shelf Setup", S::prominent}};
    QTest::newRow("maintenance")
        << HelpTopic::maintenance << "Maintenance" << "help.maintenance.subtitle"
        << QStringList{"Health Checks", "Disk Usage and Clean-Up"} << QStringList{"stethoscope", "folder"}
        << Buttons{{A::showMaintenance, "Open Maintenance", S::prominent}};
    // These buttons and this subtitle need the settings page to be available, as it is by default.
    // permissionsWithoutASettingsPageToOpen covers the other case.
    QTest::newRow("permissions")
        << HelpTopic::permissions << "App Management Permission" << "help.permissions.subtitle"
        << QStringList{"Why It Is Needed", "How to Grant It"} << QStringList{"hand.raised", "gearshape"}
        << Buttons{{A::openSystemSettings, "Open System Settings", S::prominent},
                   {A::viewPermissionStatus, "View Permission Status", S::standard}};
    // The same settings button as on the Homebrew page, only prominent here.
    QTest::newRow("troubleshooting")
        << HelpTopic::troubleshooting << "Troubleshooting" << "help.troubleshooting.subtitle"
        << QStringList{"Homebrew Not Found", "Permission Denied", "Repair or Replace"}
        << QStringList{"magnifyingglass", "lock", "wrench.and.screwdriver"}
        << Buttons{{A::openHomebrewSettings, "Open Homebrew Settings", S::prominent},
                   {A::reportIssue, "Report an Issue", S::bordered}};
}

void tst_HelpPages::pages()
{
    QFETCH(HelpTopic, topic);
    QFETCH(QString, title);
    QFETCH(QString, subtitleKey);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, icons);
    QFETCH(Buttons, buttons);
    const HelpPageContent page = topicPage(topic, inputs());
    QCOMPARE(page.title, title);
    // Both sides go through the same lookup, so this shows which key the page uses, not that the
    // table has a text for it. everyTextComesFromTheTable checks the latter.
    QCOMPARE(page.subtitle, localized(subtitleKey));
    QCOMPARE(sectionField(page, &HelpSectionContent::title), sections);
    QCOMPARE(sectionField(page, &HelpSectionContent::icon), icons);
    // Compares whole buttons in order, so a wrong action or style fails even when the label is
    // right.
    QCOMPARE(page.buttons, buttons);
}

void tst_HelpPages::everyTextComesFromTheTable()
{
    // A dotted key shown as it is would mean the table lacks it.
    const auto looksLikeAKey = [](const QString& text) {
        // An empty text counts as missing too, since it would leave a gap on the page without
        // showing any key.
        return text.startsWith(QStringLiteral("help.")) || text.isEmpty();
    };
    // Both cases are needed because the Homebrew page shows other paragraphs when no version was
    // found, and a single pass would leave one set unchecked.
    for (const std::optional<QString>& version : {std::optional<QString>(QStringLiteral("4.5.0")), std::optional<QString>()}) {
        for (HelpTopic topic : allHelpTopics()) {
            const HelpPageContent page = topicPage(topic, inputs(version));
            QVERIFY2(!looksLikeAKey(page.subtitle), qPrintable(page.subtitle));
            for (const HelpSectionContent& section : page.sections) {
                // Without this check a section with no paragraphs would pass, since the loop below
                // would have nothing to look at.
                QVERIFY(!section.paragraphs.isEmpty());
                for (const QString& paragraph : section.paragraphs)
                    QVERIFY2(!looksLikeAKey(paragraph), qPrintable(paragraph));
            }
        }
    }
}

void tst_HelpPages::homebrewStatus_data()
{
    QTest::addColumn<std::optional<QString>>("version");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QStringList>("paragraphs");
    // The hint is taken from the table, so rewording it there does not break this test.
    const QString installHint = localized(QStringLiteral("help.homebrew.install"));
    QTest::newRow("known") << std::optional<QString>(QStringLiteral("4.5.0")) << "checkmark.circle.fill"
                           << QStringList{"Homebrew is available: 4.5.0"};
    QTest::newRow("a development build, verbatim")
        << std::optional<QString>(QStringLiteral("5.0.14-37-g3583022")) << "checkmark.circle.fill"
        << QStringList{"Homebrew is available: 5.0.14-37-g3583022"};
    // Presence alone decides, and the version is never read as a format.
    QTest::newRow("odd text") << std::optional<QString>(QStringLiteral("%@ %lld <b>")) << "checkmark.circle.fill"
                              << QStringList{"Homebrew is available: %@ %lld <b>"};
    // The optional has a value although the string in it is null, so Homebrew counts as found. The
    // sentence then simply ends after the colon and space.
    QTest::newRow("empty but present") << std::optional<QString>(QString()) << "checkmark.circle.fill"
                                       << QStringList{"Homebrew is available: "};
    // Only a missing version changes the icon and adds a second paragraph with the install hint.
    QTest::newRow("not found") << std::optional<QString>() << "xmark.circle"
                               << QStringList{"Homebrew was not found on this computer.", installHint};
}

void tst_HelpPages::homebrewStatus()
{
    QFETCH(std::optional<QString>, version);
    QFETCH(QString, symbol);
    QFETCH(QStringList, paragraphs);
    // The status sentence is also available on its own, and it must match the first paragraph of
    // the page so that the two never disagree.
    QCOMPARE(homebrewStatusText(version), paragraphs.first());
    // The section is copied because the page it comes from is a temporary that is gone after this
    // statement. A reference into it would dangle.
    const HelpSectionContent status = topicPage(HelpTopic::homebrew, inputs(version)).sections.first();
    QCOMPARE(status.title, QStringLiteral("Current Status"));
    QCOMPARE(status.icon, symbol);
    QCOMPARE(status.paragraphs, paragraphs);
}

void tst_HelpPages::homebrewLinkIsLabelledWithItsHost_data()
{
    QTest::addColumn<QUrl>("site");
    QTest::addColumn<QString>("label");
    QTest::newRow("home page") << brewSite << "Open brew.sh";
    // Path and fragment are dropped, but the subdomain stays: the label names docs.brew.sh and not
    // brew.sh.
    QTest::newRow("a page deeper in") << QUrl(QStringLiteral("https://docs.brew.sh/Installation#anchor"))
                                      << "Open docs.brew.sh";
}

void tst_HelpPages::homebrewLinkIsLabelledWithItsHost()
{
    QFETCH(QUrl, site);
    QFETCH(QString, label);
    // Reads the first button, which is the website link on this page, as the homebrew row in
    // pages_data shows.
    QCOMPARE(topicPage(HelpTopic::homebrew, inputs(QStringLiteral("4.5.0"), site)).buttons.first().label, label);
}

void tst_HelpPages::permissionsWithoutASettingsPageToOpen()
{
    // Where the system has no App Management page, the status in Settings is the way on.
    const HelpPageContent page = topicPage(HelpTopic::permissions, inputs(QStringLiteral("4.5.0"), brewSite, false));
    // The settings button is gone, and the remaining one moves up from standard to prominent, so
    // the page still has a main action.
    QCOMPARE(page.buttons, (Buttons{{HelpPageAction::viewPermissionStatus, "View Permission Status",
                                     HelpButtonStyle::prominent}}));
    // And it says that there is no such permission here rather than how to grant it.
    QCOMPARE(page.subtitle, localized(QStringLiteral("help.permissions.subtitle.linux")));
    QCOMPARE(sectionField(page, &HelpSectionContent::title),
             (QStringList{"On This System", "When Permission Is Denied"}));
    // Only the first section is compared by text. It has to hold this one paragraph and nothing
    // else.
    QCOMPARE(page.sections.first().paragraphs, QStringList{localized(QStringLiteral("help.permissions.why.linux"))});
}

void tst_HelpPages::pagesNameNoOtherSystem()
{
#if defined(Q_OS_MACOS)
    // QSKIP leaves the function at once, so none of the checks below run on macOS.
    QSKIP("On macOS the pages speak of the Mac.");
#endif
    // The word boundaries keep "Mac" from matching inside a longer word such as "Machine". The
    // pattern is case-sensitive, so it finds names only as they are spelled here.
    static const QRegularExpression otherSystem(
        QStringLiteral("\\b(Mac|macOS|Finder|System Settings|App Store|Apple)\\b"));
    for (const std::optional<QString>& version : {std::optional<QString>(QStringLiteral("4.5.0")), std::optional<QString>()}) {
        for (HelpTopic topic : allHelpTopics()) {
            // The last argument has to be false: with a settings page on offer, the permissions
            // page has a button "Open System Settings", which the pattern would match.
            const HelpPageContent page = topicPage(topic, inputs(version, brewSite, false));
            // Collects what the user reads: title, subtitle, section titles, paragraphs and button
            // labels. Icon names are left out because they are identifiers and not wording.
            QStringList texts{page.title, page.subtitle};
            for (const HelpSectionContent& section : page.sections)
                texts << section.title << section.paragraphs;
            for (const HelpPageButton& button : page.buttons)
                texts << button.label;
            // Checking the texts one by one lets the failure message give the topic and the exact
            // text that contains the name.
            for (const QString& text : texts)
                QVERIFY2(!text.contains(otherSystem), qPrintable(rawValue(topic) + QStringLiteral(": ") + text));
        }
    }
}

// The guiless variant creates a QCoreApplication only, so the test needs no display. That is
// enough as long as the pages are plain data.
QTEST_GUILESS_MAIN(tst_HelpPages)
#include "tst_HelpPages.moc"

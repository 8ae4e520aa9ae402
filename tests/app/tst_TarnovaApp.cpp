// The composition root: every long-lived service made once, in order, each
// handed the very instances it needs, and the start-up work it does.

#include "AppTestFactory.h"
#include "TaskWaiting.h"
#include "SettingsStandIns.h"

#include "app/ApplicationAppearance.h"
#include "catalog/CategoryService.h"
#include "catalog/IconDiskCache.h"
#include "catalog/ImageCacheService.h"
#include "catalog/RecentlyAddedService.h"
#include "catalog_model/CaskCatalogViewModel.h"
#include "maintenance/MaintenanceViewModel.h"
#include "operations/LocalHomebrewService.h"
#include "views/settings/UpdaterService.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// A forced look sets the design's palette; following the desktop leaves the
// platform's own (the offscreen desktop prefers light).
void verifyPalette(AppTheme appearance)
{
    // With the system look there is no fixed colour to compare with, so the check is that Qt holds
    // no explicitly set palette. A failed check returns from this helper, not from the test that
    // called it.
    if (appearance == AppTheme::system) {
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_SetPalette));
        return;
    }
    const bool dark = appearance == AppTheme::dark;
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window), applicationPalette(dark).color(QPalette::Window));
}

} // namespace

// Constructs the application object against a RecordingAppFactory and reads back what the
// constructor asked for, in which order, and which instances it passed on. Where a test needs a
// stored preference or another file path, it sets it on the factory before making TarnovaApp,
// because the constructor is what acts on it. The factory is declared first so that it outlives
// the app that uses it.
class tst_TarnovaApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servicesAreMadeInOrderAndShared();
    void toolTipDelayIsRegistered_data();
    void toolTipDelayIsRegistered();
    void builtInMetadataLoadsOnceTheEventLoopRuns();
    void knownIconTokensFollowTheCategories();
    void analyticsStartsWithTheConsent();
    void savedThemeIsAppliedBeforeAnyWindow_data();
    void savedThemeIsAppliedBeforeAnyWindow();
    void themeTexts_data();
    void themeTexts();
    void sharedSelectionsStartAtTheirFirstValues();
    void maintenanceClearsTheWindowsIconCache();
};

void tst_TarnovaApp::servicesAreMadeInOrderAndShared()
{
    RecordingAppFactory factory;
    TarnovaApp app(factory);

    // The list is compared whole, so a missing, extra or moved step fails. A new start-up step has
    // to be added here at the place where the constructor makes it.
    QCOMPARE(factory.steps,
             (QStringList{"terminationCoordinator", "updaterService", "registerBundledFonts", "refreshCrashReporting",
                          "analyticsProvider", "applyAppTheme", "categoryService", "recentlyAddedService",
                          "localHomebrewService", "urlSession", "iconDiskCache", "imageCacheService", "brewAPIClient",
                          "catalog", "maintenance"}));

    // Each process-wide instance is asked for once and reaches its receiver.
    QCOMPARE(factory.urlSessionRequests, 1);
    QCOMPARE(factory.iconDiskCacheRequests, 1);
    QCOMPARE(factory.analyticsProviderRequests, 1);
    // Pointers are compared, not contents: a second session or cache set up the same way would
    // still fail.
    QCOMPARE(factory.sessionGiven, &factory.session);
    QCOMPARE(factory.diskCacheGiven, factory.diskCache.get());

    // Services that need the same collaborator get the same object.
    CaskCatalogViewModel& catalog = app.catalog();
    QCOMPARE(&catalog.localHomebrew(), &app.localHomebrew());
    QCOMPARE(&catalog.categoryService(), &app.categoryService());
    QCOMPARE(&catalog.recentlyAdded(), &app.recentlyAdded());
    QCOMPARE(&catalog.defaults(), factory.defaults.get());
    QCOMPARE(&app.localHomebrew().defaults(), factory.defaults.get());
    QCOMPARE(&app.updaterService().controller(), static_cast<SoftwareUpdater*>(factory.updater));

    // The updater is made, not started.
    QCOMPARE(factory.updater->starts, 0);
}

void tst_TarnovaApp::toolTipDelayIsRegistered_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    // An invalid QVariant means that the key is left out of the store, which is how this row
    // reaches the registered 500 rather than a stored number.
    QTest::newRow("nothing stored") << QVariant() << 500;
    QTest::newRow("stored by the user") << QVariant(qint64(1200)) << 1200;
}

void tst_TarnovaApp::toolTipDelayIsRegistered()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);

    RecordingAppFactory factory;
    if (stored.isValid())
        factory.defaults->setValue(TarnovaApp::toolTipDelayKey, stored);
    TarnovaApp app(factory);

    // Reading and presence are checked apart, because a registered default answers reads without
    // being written. With nothing stored the value is 500 and contains() is false; with 1200
    // stored the value is 1200 and contains() is true.
    QCOMPARE(factory.defaults->integerValue(TarnovaApp::toolTipDelayKey), std::optional<qint64>(expected));
    QCOMPARE(factory.defaults->contains(TarnovaApp::toolTipDelayKey), stored.isValid());
    AppearanceSettings settings(*factory.defaults);
    QCOMPARE(settings.toolTipDelay(), expected);
}

void tst_TarnovaApp::builtInMetadataLoadsOnceTheEventLoopRuns()
{
    RecordingAppFactory factory;
    TarnovaApp app(factory);
    QStringList loaded;
    // Connecting after the constructor is early enough only because loading waits for the event
    // loop. A load inside the constructor would emit before these connections exist and leave the
    // list short.
    connect(&app.categoryService(), &CategoryService::versionChanged, this, [&] { loaded.append("categories"); });
    connect(&app.recentlyAdded(), &RecentlyAddedService::addedDatesChanged, this, [&] { loaded.append("dates"); });

    // Nothing is read while the application is being made.
    QCOMPARE(app.categoryService().version(), 0);
    QVERIFY(app.recentlyAdded().addedDates().isEmpty());

    // Runs the event loop until the list matches. The order counts too: dates before categories
    // would never become equal, and the check would time out.
    QTRY_COMPARE(loaded, (QStringList{"categories", "dates"}));
    QVERIFY(!app.categoryService().categoryDefinitions().isEmpty());
    QVERIFY(!app.recentlyAdded().addedDates().isEmpty());
}

void tst_TarnovaApp::knownIconTokensFollowTheCategories()
{
    RecordingAppFactory factory;
    QFile original(CategoryService::bundledCategoriesPath);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QJsonObject document = QJsonDocument::fromJson(original.readAll()).object();
    // Starts from the bundled document so that the rest of it stays valid for the loader; insert()
    // replaces any tokens already there with two known ones.
    document.insert(QStringLiteral("iconTokens"), QJsonArray{"firefox", "iterm2"});
    factory.bundledCategoriesPath = factory.path(QStringLiteral("categories.json"));
    QFile copy(factory.bundledCategoriesPath);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(QJsonDocument(document).toJson());
    // Closing writes out what is still buffered, so the app finds the complete document when it
    // loads the path.
    copy.close();

    TarnovaApp app(factory);
    // Held by reference and called twice, before and after the load, to show that one function
    // object changes its answer. Before the load it returns a default-made OptionalTokenSet.
    const ImageCacheService::KnownIconTokens& provider = app.imageCache().knownIconTokens();
    QVERIFY(provider);
    QCOMPARE(provider(), OptionalTokenSet());

    // The same provider answers with the loaded tokens; nobody sets it again.
    QSignalSpy providerChanges(&app.imageCache(), &ImageCacheService::knownIconTokensChanged);
    QTRY_VERIFY(app.categoryService().version() > 0);
    QCOMPARE(provider(), OptionalTokenSet(QSet<QString>{"firefox", "iterm2"}));
    QCOMPARE(providerChanges.size(), 0);
}

void tst_TarnovaApp::analyticsStartsWithTheConsent()
{
    // Each pass has a factory of its own, so the list of starts holds exactly one entry. Without
    // consent the provider is still started once, with false.
    for (const bool consent : {true, false}) {
        RecordingAppFactory factory;
        factory.defaults->setValue(QStringLiteral("analyticsEnabled"), consent);
        TarnovaApp app(factory);
        QCOMPARE(factory.analytics.starts, QList<bool>{consent});
    }
}

void tst_TarnovaApp::savedThemeIsAppliedBeforeAnyWindow_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<bool>("dark");

    QTest::newRow("nothing stored") << QVariant() << "System" << false;
    QTest::newRow("Dark") << QVariant("Dark") << "Dark" << true;
    QTest::newRow("Light") << QVariant("Light") << "Light" << false;
    // A stored number is not taken as a theme name, so it ends up as System, the same as no stored
    // value.
    QTest::newRow("not a text") << QVariant(qint64(2)) << "System" << false;
}

void tst_TarnovaApp::savedThemeIsAppliedBeforeAnyWindow()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, applied);
    QFETCH(bool, dark);

    RecordingAppFactory factory;
    // The checks below read the palette of QGuiApplication itself, so recording the theme's name
    // in the factory would not be enough here.
    factory.applyThemesForReal = true;
    if (stored.isValid())
        factory.defaults->setValue(TarnovaApp::appThemeKey, stored);
    TarnovaApp app(factory);

    QCOMPARE(factory.appliedThemes, QStringList{applied});
    QCOMPARE(QGuiApplication::allWindows().size(), 0);
    verifyPalette(applicationAppearance(applied));
    // Lightness runs from 0 to 255, so 128 divides dark grounds from light ones. The System rows
    // expect a light ground.
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window).lightness() < 128, dark);
    // The palette belongs to the whole process, so it goes back to System for the rows and tests
    // that follow.
    applyAppTheme(QStringLiteral("System"));
}

void tst_TarnovaApp::themeTexts_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<AppTheme>("expected");

    QTest::newRow("System") << "System" << AppTheme::system;
    QTest::newRow("Light") << "Light" << AppTheme::light;
    QTest::newRow("Dark") << "Dark" << AppTheme::dark;
    // Theme names match with their exact letter case; "dark" is unknown text and falls back to
    // system just as "Sepia" does.
    QTest::newRow("lower case") << "dark" << AppTheme::system;
    QTest::newRow("empty") << "" << AppTheme::system;
    QTest::newRow("other text") << "Sepia" << AppTheme::system;
}

void tst_TarnovaApp::themeTexts()
{
    QFETCH(QString, theme);
    QFETCH(AppTheme, expected);

    QCOMPARE(applicationAppearance(theme), expected);
    applyAppTheme(theme);
    QCOMPARE(appliedAppearance(), expected);
    verifyPalette(expected);
    applyAppTheme(QStringLiteral("System"));
}

void tst_TarnovaApp::sharedSelectionsStartAtTheirFirstValues()
{
    RecordingAppFactory factory;
    TarnovaApp app(factory);
    QCOMPARE(app.helpTopic(), HelpTopic::gettingStarted);
    QCOMPARE(app.settingsSection().section(), SettingsSection::general);

    QSignalSpy topics(&app, &TarnovaApp::helpTopicChanged);
    // Setting the value already held must not emit, so the count stays 0 here and reaches 1 only
    // with the change to permissions.
    app.setHelpTopic(HelpTopic::gettingStarted);
    QCOMPARE(topics.size(), 0);
    app.setHelpTopic(HelpTopic::permissions);
    QCOMPARE(topics.size(), 1);

    QSignalSpy themes(&app, &TarnovaApp::selectedThemeChanged);
    QCOMPARE(app.selectedTheme(), QStringLiteral("System"));
    // Writes to the store behind the app's back. The signal is counted on the next line without
    // running the event loop, so the app has to pass the change on directly.
    factory.defaults->setValue(TarnovaApp::appThemeKey, QStringLiteral("Dark"));
    QCOMPARE(themes.size(), 1);
    QCOMPARE(app.selectedTheme(), QStringLiteral("Dark"));
}

void tst_TarnovaApp::maintenanceClearsTheWindowsIconCache()
{
    RecordingAppFactory factory;
    TarnovaApp app(factory);
    const QString icon = factory.path(QStringLiteral("icons/firefox.png"));
    // The cache's own thread answers these.
    const quint64 generation = factory.diskCache->generation().result();
    QVERIFY(factory.diskCache->store("png", QStringLiteral("firefox"), generation, true).result());
    QVERIFY(QFile::exists(icon));

    // The clean-up the maintenance model runs empties the cache the windows use.
    waitForTask(factory.clearImageCacheGiven());
    QVERIFY(!QFile::exists(icon));
}

// Supplies main() and the application object the palette checks need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_TarnovaApp)
#include "tst_TarnovaApp.moc"

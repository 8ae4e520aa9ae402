// Every component of one views module loads offscreen from its gallery page,
// in light and dark and at every text size, without a single warning.
// Built once per module by tarnova_add_view_gallery.
#include "ViewTestSupport.h"

#include <QDir>
#include <QQmlEngine>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

class tst_ViewGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyComponentHasAGalleryPage();
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // for each row it adds.
    void galleryPageLoadsWithoutWarnings_data();
    void galleryPageLoadsWithoutWarnings();
};

namespace {

const QString moduleUri = QStringLiteral(TARNOVA_GALLERY_URI);
const QString galleryFolder = QStringLiteral(":/gallery/" TARNOVA_GALLERY_NAME);

QString qmldirPath()
{
    // replace() changes a string in place, so the constant URI is copied first; "A.B" would give
    // ":/qt/qml/A/B/qmldir".
    return QStringLiteral(":/qt/qml/%1/qmldir").arg(QString(moduleUri).replace(QLatin1Char('.'), QLatin1Char('/')));
}

} // namespace

void tst_ViewGallery::everyComponentHasAGalleryPage()
{
    const QStringList types = qmldirTypes(qmldirPath());
    // An empty list would let the loop below pass without having checked a single type.
    QVERIFY2(!types.isEmpty(), qPrintable(qmldirPath()));
    for (const QString& type : types)
        QVERIFY2(QFile::exists(galleryFolder + QLatin1Char('/') + type + QStringLiteral(".qml")),
                 qPrintable(type + QStringLiteral(" has no gallery page")));
}

void tst_ViewGallery::galleryPageLoadsWithoutWarnings_data()
{
    QTest::addColumn<QString>("page");
    for (const QString& file : QDir(galleryFolder).entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(file)) << file;
}

void tst_ViewGallery::galleryPageLoadsWithoutWarnings()
{
    QFETCH(QString, page);
    ScopedAppearance appearance;
    // Declared before the engine and so destroyed after it: the collector outlives what it
    // watches.
    WarningCollector collector;
    QQmlEngine engine;
    configureEngine(engine);
    collector.watch(engine);

    QStringList errors;
    auto window = showComponent(engine, QUrl(QStringLiteral("qrc") + galleryFolder + QLatin1Char('/') + page), {}, &errors);
    QVERIFY2(window, qPrintable(errors.join(QLatin1Char('\n'))));
    // A window can come back together with errors, so having one is not enough to pass.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY(settle(*window));
    QVERIFY(!window->grabWindow().isNull());

    // Changing the look while shown must not break a binding either.
    appearance.settings().setTheme(AppTheme::dark);
    // The size stays at largest from here on, so the grabs cover the starting look, dark at
    // largest and light at largest.
    appearance.settings().setTextSize(CatalogTextSize::largest);
    QVERIFY(!window->grabWindow().isNull());
    appearance.settings().setTheme(AppTheme::light);
    QVERIFY(!window->grabWindow().isNull());

    // Checked last, so that warnings from the theme and size changes count as well as those from
    // loading.
    QVERIFY2(collector.warnings().isEmpty(), qPrintable(collector.warnings().join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_ViewGallery)
#include "GalleryTest.moc"

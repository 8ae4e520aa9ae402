// Renders every gallery page of one views module to PNG files, in light and
// dark at text scales 1.0 and 1.2: "<page>-<theme>-<scale>.png" in the folder
// given with --output. Exits with 1 when a page fails to load or warns.
// Built once per module by tarnova_add_view_gallery.
#include "ViewTestSupport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTextStream>

using namespace tarnova;
using namespace tarnova::test;

// Light compression: the pictures are the same, written several times faster.
constexpr int pngQuality = 80;

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("output"), QStringLiteral("Folder of the PNG files."), QStringLiteral("folder")});
    parser.process(app);
    const QDir output(parser.value(QStringLiteral("output")));
    QTextStream err(stderr);
    if (!parser.isSet(QStringLiteral("output")) || !QDir().mkpath(output.path())) {
        err << "An --output folder is needed.\n";
        return 2;
    }

    const QString galleryFolder = QStringLiteral(":/gallery/" TARNOVA_GALLERY_NAME);
    ScopedAppearance appearance;
    // A resting indeterminate bar and finished transitions keep the pictures the same from run to run.
    appearance.desktop().set(false, false);
    WarningCollector collector;
    int failures = 0;
    const QStringList pages = QDir(galleryFolder).entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
    for (const QString& page : pages) {
        for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
            for (const CatalogTextSize size : {CatalogTextSize::standard, CatalogTextSize::largest}) {
                appearance.settings().setTheme(theme);
                appearance.settings().setTextSize(size);
                collector.clear();
                QQmlEngine engine;
                configureEngine(engine);
                collector.watch(engine);
                QStringList errors;
                auto window = showComponent(engine, QUrl(QStringLiteral("qrc") + galleryFolder + QLatin1Char('/') + page),
                                            {}, &errors);
                const QString name = QStringLiteral("%1-%2-%3.png")
                                         .arg(QFileInfo(page).baseName(), rawValue(theme).toLower(),
                                              QString::number(scale(size), 'f', 1));
                if (window && !settle(*window))
                    errors.append(QStringLiteral("The page never became ready."));
                errors += collector.warnings();
                if (!window || !window->grabWindow().save(output.filePath(name), "PNG", pngQuality))
                    errors.append(QStringLiteral("Could not render %1").arg(name));
                if (!errors.isEmpty()) {
                    ++failures;
                    err << name << ":\n  " << errors.join(QStringLiteral("\n  ")) << '\n';
                }
            }
        }
    }
    QTextStream(stdout) << pages.size() * 4 << " pictures of " << pages.size() << " pages in " << output.path()
                        << ", " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}

// Opens and closes a cask's information popover many times, offscreen, for a
// cask whose texts come to 200 KB, and prints the resident memory after the
// first opening and closing (the baseline, measured in the same run) and
// after the last: a closed popover should hold nothing, so the two stay close.

#include "CaskViewsFixture.h"
#include "ResidentMemory.h"
#include "ViewTestSupport.h"

#include "catalog/Cask.h"
#include "views/cask/CaskInfoModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// These modules are linked in as static QML plugins. The import macro refers to each plugin, which
// keeps it in the program so that the engine can find the module.
Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_FixturesPlugin)

using namespace tarnova;
using namespace tarnova::test;

namespace {

const char* const helpText = R"(Opens and closes a cask's information popover, in a window rendered
offscreen by Qt Quick's software renderer, for a cask whose texts come to
200 KB (a homepage and a download address of 100 KB each), its rows built as
the catalogue builds them with the download size probed on each opening.
Each opening waits for a frame of the open popover and for the size; each
closing for a frame without it and for deferred deletes.

Prints the resident memory (the kernel's account) before the first opening,
after the first opening and closing (the baseline), and after the last, with
the growth per opening beyond the baseline.)";

// An address of `bytes` characters, as a hostile catalogue entry may carry.
QString longAddress(int bytes, const QString& seed)
{
    QString text = QStringLiteral("https://example.org/");
    text.reserve(bytes);
    // The running number makes each piece differ: home0/, home1/ and so on. The last piece may
    // overshoot, and the cut below brings the text to exactly the length asked for.
    for (int n = 0; text.size() < bytes; ++n)
        text += seed + QString::number(n) + u'/';
    text.truncate(bytes);
    return text;
}

// Renders the window as it is now.
void frame(QQuickWindow& window)
{
    // Marks the window as changed, then has it render at once; the picture that comes back is not
    // needed.
    window.update();
    (void)window.grabWindow();
}

// Delivers pending deleteLater calls. This program never enters the application's main loop, and
// processEvents alone can leave such deletes queued, so they are sent by type first. Otherwise
// objects already due to go would count as resident memory.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to come before the application object, because Qt chooses its platform plugin when that
    // is constructed.
    renderOffscreenInSoftware();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(helpText));
    parser.addHelpOption();
    QCommandLineOption openings(QStringLiteral("openings"), QStringLiteral("How many times to open it (12)."),
                                QStringLiteral("n"), QStringLiteral("12"));
    parser.addOption(openings);
    parser.process(app);
    // At least two openings, since the growth is divided by the count less one.
    const int count = std::max(2, parser.value(openings).toInt());

    ScopedAppearance appearance;
    QQmlEngine engine;
    configureEngine(engine);
    QStringList errors;
    auto window = showSource(engine,
                             "import QtQuick\nimport Tarnova.Views.Cask\nimport Tarnova.Views.Fixtures\n"
                             "Item {\n  width: 1000; height: 800\n"
                             "  CaskViewsFixture { id: fixture; objectName: \"fixture\";\n"
                             "    Component.onCompleted: fixture.useInfoRowsBuilder() }\n"
                             "  Item { x: 900; y: 10; width: 24; height: 24\n"
                             "    CaskInfoPopover { objectName: \"popover\"; services: fixture.services } }\n"
                             "}\n",
                             &errors);
    // Errors stop the run even when a window came back, so a partly loaded scene is never
    // measured.
    if (!window || !errors.isEmpty()) {
        std::fprintf(stderr, "The window did not load:\n%s\n", qPrintable(errors.join(QLatin1Char('\n'))));
        return 1;
    }
    settle(*window);
    // Both objects are found by the objectName given in the QML above; the names have to match.
    QObject* popover = window->findChild<QObject*>(QStringLiteral("popover"));
    auto* fixture = window->findChild<CaskViewsFixture*>(QStringLiteral("fixture"));
    if (!popover || !fixture) {
        std::fprintf(stderr, "No popover in the window.\n");
        return 1;
    }
    Cask cask = fixture->cask(QStringLiteral("adoptable")).value<Cask>();
    // 102,400 characters each, about 200 KB for the pair when counted in characters. A QString
    // keeps two bytes for each of them, so in memory one copy of the pair takes about twice that.
    cask.homepage = longAddress(100 * 1024, QStringLiteral("home"));
    cask.url = longAddress(100 * 1024, QStringLiteral("download"));
    // Set once, so every opening shows the same cask and growth cannot come from new input.
    popover->setProperty("cask", QVariant::fromValue(cask));

    // One full cycle. It draws the popover open, again once the size is known, and once more after
    // it has gone, then delivers the deletes so that the next memory reading does not include
    // them.
    const auto openAndClose = [&] {
        QMetaObject::invokeMethod(popover, "open");
        QTest::qWaitFor([&] { return popover->property("opened").toBool(); });
        frame(*window);
        // The probed size replaces "Loading…".
        QTest::qWaitFor([&] {
            // The model is looked up afresh at each poll. With no model there is no size to wait
            // for, and the wait ends.
            auto* model = popover->findChild<CaskInfoModel*>();
            return !model || model->hasDownloadSize();
        });
        frame(*window);
        QMetaObject::invokeMethod(popover, "close");
        QTest::qWaitFor([&] { return !popover->property("visible").toBool(); });
        frame(*window);
        flushDeletes();
    };

    // Clears what loading the window left behind, so it does not count in the first reading.
    flushDeletes();
    const double before = residentMegabytes();
    // The first cycle stands apart because it also pays for whatever is set up once and kept; the
    // baseline then includes that.
    openAndClose();
    const double baseline = residentMegabytes();
    // Starts at 1 because one cycle is already done: 12 openings mean 11 more here.
    for (int n = 1; n < count; ++n)
        openAndClose();
    const double after = residentMegabytes();

    std::printf("info popover, texts of 200 KB, %d openings (software renderer, offscreen)\n", count);
    std::printf("  resident before the first opening:        %8.1f MB\n", before);
    std::printf("  resident after one opening and closing:   %8.1f MB   (baseline)\n", baseline);
    std::printf("  resident after %3d openings and closings: %8.1f MB\n", count, after);
    // Divided by the cycles after the baseline: 5.5 MB of growth over 12 openings is 5.5 / 11, or
    // 0.50 MB each.
    std::printf("  growth per opening beyond the baseline:   %8.2f MB\n", (after - baseline) / (count - 1));
    return 0;
}

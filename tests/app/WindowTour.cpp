// Pictures of the built program's own windows, drawn by Qt's default
// renderer. The program runs on the harness (a private X server, its
// catalogue served from the test fixtures on this machine) on a private home
// folder, with a stand-in `brew` whose Caskroom holds one cask behind the
// catalogue, so that Updates has something to show. The tour visits every
// page, opens the menus and sheets, and saves what the main, settings and
// help windows show, light and dark, as PNG files. Offline: nothing leaves
// this machine.
//
//     tarnova_window_tour [--output FOLDER] [--theme Light|Dark ...]

#include "ProgramHarness.h"
#include "ProgramUnderTest.h"

#include "views/design/DesignTokens.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tarnova::test;

namespace {

// Long enough for a slow machine to load and draw, short enough to tell a hang.
constexpr int waitLimit = 60000;
// How long a step's click target may take to show before the step is left out.
constexpr int stepLimit = 5000;
// Two frames' time for what a click started to settle before a picture.
constexpr int settleTime = 600;

// Casks in the Caskroom. The catalogue has fontforge at a later version, so
// it waits for an update; firefox is current.
struct InstalledCask {
    QString token;
    QString version;
    QString app;
};
const QList<InstalledCask> installedCasks{
    {QStringLiteral("firefox"), QStringLiteral("70.0"), QStringLiteral("Firefox.app")},
    {QStringLiteral("fontforge"), QStringLiteral("2019.04.13"), QStringLiteral("FontForge.app")},
};

// One step of the main window's tour: what to click (nothing when empty),
// what then shows (an object name, or a text after "text:"), the picture's
// name (none when empty), and whether Escape closes what the click opened.
// A step whose click target never shows is reported and left out.
struct Step {
    QString target;
    QString shows;
    QString picture;
    bool escape = false;
};
const QList<Step> mainTour{
    {{}, QStringLiteral("text:Mozilla Firefox"), QStringLiteral("browse")},
    {QStringLiteral("sidebarRow_discover.Top Charts"), QStringLiteral("text:Top Charts"), QStringLiteral("top-charts")},
    {QStringLiteral("sortMenu"), QStringLiteral("menuRow0"), QStringLiteral("top-charts-sort-menu"), true},
    {QStringLiteral("periodMenu"), QStringLiteral("menuRow0"), QStringLiteral("top-charts-period-menu"), true},
    {QStringLiteral("infoButton"), QStringLiteral("text:Property"), QStringLiteral("info-popover"), true},
    {QStringLiteral("sidebarRow_category.loopback-picks"), QStringLiteral("text:Loopback Picks"),
     QStringLiteral("category")},
    {QStringLiteral("sidebarRow_library.Installed"), QStringLiteral("text:Installed"), QStringLiteral("installed")},
    {QStringLiteral("viewMode_list"), QStringLiteral("moreActionsButton"), QStringLiteral("installed-list")},
    {QStringLiteral("moreActionsButton"), QStringLiteral("menu.info"), QStringLiteral("installed-row-menu"), true},
    {QStringLiteral("viewMode_grid"), QStringLiteral("infoButton"), {}},
    {QStringLiteral("sidebarRow_library.Updates"), QStringLiteral("text:FontForge"), QStringLiteral("updates")},
    {QStringLiteral("updateAllButton"), QStringLiteral("confirmUpdateAll"), QStringLiteral("updates-confirmation")},
    {QStringLiteral("cancelUpdateAll"), QStringLiteral("text:Updates"), {}},
    {QStringLiteral("sidebarRow_maintenance.health"), QStringLiteral("maintenancePage"), QStringLiteral("maintenance")},
    {QStringLiteral("sidebarRow_manage.shelfSetup"), QStringLiteral("brewfileCard"), QStringLiteral("shelf-setup")},
    // The first row's button: Export…
    {QStringLiteral("rowButton"), QStringLiteral("dialogTitleBarLabel"), QStringLiteral("shelf-setup-export-dialog"),
     true},
};

// Texts measured on the main window's pictures: after the step with that
// picture, where the item (object name or text) lies, its darkest pixel
// against its lightest must read as the palette promises.
struct ContrastCheck {
    QString picture;
    QString item;
};
const QList<ContrastCheck> contrastChecks{
    {QStringLiteral("browse"), QStringLiteral("plainCount")},
    {QStringLiteral("browse"), QStringLiteral("topBarCount")},
    {QStringLiteral("browse"), QStringLiteral("cardSubtitle")},
    {QStringLiteral("browse"), QStringLiteral("categoryLink")},
    {QStringLiteral("maintenance"), QStringLiteral("widgetStatus")},
    {QStringLiteral("shelf-setup-export-dialog"), QStringLiteral("dialogTitleBarLabel")},
    {QStringLiteral("shelf-setup-export-dialog"), QStringLiteral("File name")},
    {QStringLiteral("shelf-setup-export-dialog"), QStringLiteral("Filter")},
    // The path bar's last folder, the harness's home.
    {QStringLiteral("shelf-setup-export-dialog"), QStringLiteral("home")},
    // The chosen row: its name on the highlighted band.
    {QStringLiteral("shelf-setup-export-dialog"), QStringLiteral("fileDialogDelegate0")},
};
// Antialiasing only softens a text towards what is behind it, and the thin
// strokes of a small font may never reach its full colour: a picture may
// read this much below the 4.5:1 that the palette keeps.
constexpr double contrastTolerance = 0.5;

// The contrast of the darkest and the lightest pixel in the area.
double measuredContrast(const QImage& image, const QRectF& area)
{
    const qreal scale = image.devicePixelRatio();
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect().intersected(image.rect());
    double darkest = 1, lightest = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const double luminance = tarnova::relativeLuminance(image.pixelColor(x, y));
            darkest = std::min(darkest, luminance);
            lightest = std::max(lightest, luminance);
        }
    return (lightest + 0.05) / (darkest + 0.05);
}

// The settings window's tabs, each pictured.
constexpr int settingsTabs = 6;

// Why a theme's tour stopped.
struct TourStopped {
    QString why;
};

// Qt's default renderer and style, whatever the shell that started the tour
// asked for: only the variables the harness set stay.
void keepOnlyPrivateDesktop(QProcessEnvironment& environment)
{
    const QStringList own{QStringLiteral("QT_QPA_PLATFORM"),  QStringLiteral("XDG_CONFIG_HOME"),
                          QStringLiteral("XDG_CACHE_HOME"),   QStringLiteral("XDG_DATA_HOME"),
                          QStringLiteral("XDG_STATE_HOME"),   QStringLiteral("XDG_RUNTIME_DIR")};
    for (const QString& name : environment.keys())
        if ((name.startsWith(QLatin1String("QT_")) || name.startsWith(QLatin1String("XDG_"))) && !own.contains(name))
            environment.remove(name);
}

// One theme's tour of one run of the program.
class Tour {
public:
    Tour(ProgramHarness& harness, ProgramUnderTest& program, const QString& output, const QString& theme)
        : harness_(harness), program_(program), output_(output), theme_(theme)
    {
    }

    void run()
    {
        const QString main = QStringLiteral("main");
        waitForWindow(main);
        for (const Step& step : mainTour) {
            if (!step.target.isEmpty()) {
                if (!QTest::qWaitFor([&] { return !program_.locate(main, step.target).isEmpty(); }, stepLimit)) {
                    std::fprintf(stderr, "%s: '%s' does not show; that step is left out.\n", qPrintable(theme_),
                                 qPrintable(step.target));
                    continue;
                }
                click(main, step.target);
            }
            if (step.shows.startsWith(QLatin1String("text:")))
                waitForText(main, step.shows.mid(5));
            else
                waitForItem(main, step.shows);
            if (!step.picture.isEmpty()) {
                const QImage shown = picture(main, QStringLiteral("main-%1").arg(step.picture));
                checkContrast(main, step.picture, shown);
            }
            if (step.escape)
                press(main, QStringLiteral("Escape"));
        }

        // The menu bar from the keyboard: F10 opens File, Right moves to View.
        press(main, QStringLiteral("F10"));
        waitForItem(main, QStringLiteral("settingsActionItem"));
        picture(main, QStringLiteral("main-file-menu"));
        press(main, QStringLiteral("Right"));
        waitForItem(main, QStringLiteral("gridActionItem"));
        picture(main, QStringLiteral("main-view-menu"));
        press(main, QStringLiteral("Escape"));

        // Settings and help open from the keyboard, as the menus say.
        const QString settings = QStringLiteral("settings");
        press(main, QStringLiteral("ctrl+comma"));
        waitForWindow(settings);
        for (int index = 0; index < settingsTabs; ++index) {
            click(settings, QStringLiteral("tab%1").arg(index));
            picture(settings, QStringLiteral("settings-%1").arg(index));
        }
        press(settings, QStringLiteral("ctrl+w"));

        const QString help = QStringLiteral("help");
        press(main, QStringLiteral("F1"));
        waitForWindow(help);
        picture(help, help);
        if (!faint_.isEmpty())
            throw TourStopped{QStringLiteral("texts too faint to read: ") + faint_.join(QStringLiteral("; "))};
    }

private:
    // Waits until `check` holds; stops the tour when the program ends first
    // or the time runs out, with a picture of what the main window showed
    // instead, to tell why.
    void until(const QString& what, const std::function<bool()>& check)
    {
        QProcess& process = program_.process();
        if (QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning || check(); }, waitLimit)
            && process.state() != QProcess::NotRunning)
            return;
        if (process.state() == QProcess::NotRunning)
            throw TourStopped{QStringLiteral("the program ended while waiting for %1: %2")
                                  .arg(what, QString::fromLocal8Bit(process.readAllStandardError().right(2000)))};
        program_.picture(QStringLiteral("main")).save(QStringLiteral("%1/timed-out-%2.png").arg(output_, theme_));
        throw TourStopped{QStringLiteral("timed out waiting for ") + what};
    }

    void waitForWindow(const QString& window)
    {
        until(QStringLiteral("the %1 window").arg(window),
              [&] { return program_.windows().value(window).value(QStringLiteral("visible")).toBool(); });
    }

    void waitForText(const QString& window, const QString& text)
    {
        until(QStringLiteral("'%1' in the %2 window").arg(text, window),
              [&] { return program_.texts(window).contains(text); });
    }

    void waitForItem(const QString& window, const QString& name)
    {
        until(QStringLiteral("'%1' in the %2 window").arg(name, window),
              [&] { return !program_.locate(window, name).isEmpty(); });
    }

    void click(const QString& window, const QString& name)
    {
        waitForItem(window, name);
        if (const QString failed = program_.click(window, name); !failed.isEmpty())
            throw TourStopped{failed};
    }

    // Sends keys to the window once it holds the focus.
    void press(const QString& window, const QString& keys)
    {
        qint64 handle = 0;
        until(QStringLiteral("the %1 window").arg(window), [&] {
            const QJsonObject shown = program_.windows().value(window);
            handle = qint64(shown.value(QStringLiteral("handle")).toDouble());
            return shown.value(QStringLiteral("visible")).toBool() && handle != 0;
        });
        const Xdotool& xdotool = harness_.xdotool();
        if (!xdotool.focus(QString::number(handle)))
            throw TourStopped{QStringLiteral("the %1 window did not take the focus").arg(window)};
        if (!xdotool.run({QStringLiteral("key"), keys}))
            throw TourStopped{QStringLiteral("xdotool did not send %1").arg(keys)};
    }

    void checkContrast(const QString& window, const QString& pictureName, const QImage& shown)
    {
        for (const ContrastCheck& check : contrastChecks) {
            if (check.picture != pictureName)
                continue;
            const QRectF area = program_.locate(window, check.item);
            if (area.isEmpty()) {
                faint_.append(QStringLiteral("%1 not found on %2").arg(check.item, pictureName));
                continue;
            }
            if (const double ratio = measuredContrast(shown, area); ratio < 4.5 - contrastTolerance)
                faint_.append(QStringLiteral("%1 on %2 reads %3:1").arg(check.item, pictureName).arg(ratio, 0, 'f', 2));
        }
    }

    QImage picture(const QString& window, const QString& name)
    {
        QTest::qWait(settleTime);
        const QImage shown = program_.picture(window);
        const QString path = QStringLiteral("%1/%2-%3.png").arg(output_, name, theme_);
        if (shown.isNull() || !shown.save(path))
            throw TourStopped{QStringLiteral("no picture of the %1 window").arg(window)};
        std::printf("%s\n", qPrintable(path));
        std::fflush(stdout);
        return shown;
    }

    ProgramHarness& harness_;
    ProgramUnderTest& program_;
    QString output_;
    QString theme_;
    // The measured texts that read too faint, told when the tour ends.
    QStringList faint_;
};

// The tour in one theme ("Light" or "Dark") on a harness and a machine of
// its own; what stopped it, if anything.
QString tourInTheme(const QString& theme, const QString& output)
{
    ProgramHarness harness(QStringLiteral(TARNOVA_EXECUTABLE));
    if (const QString error = harness.error(); !error.isEmpty())
        return error;
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/tarnova-windows-XXXXXX"));
    if (!root.isValid())
        return QStringLiteral("no temporary folder");
    ProgramUnderTest program(harness, root.path());
    keepOnlyPrivateDesktop(program.environment());
    const QString prefix = root.filePath(QStringLiteral("homebrew"));
    if (const QString failed = makeBrewPrefix(prefix); !failed.isEmpty())
        return failed;
    for (const InstalledCask& cask : installedCasks)
        if (const QString failed = addInstalledCask(prefix, program.home(), cask.token, cask.version, cask.app);
            !failed.isEmpty())
            return failed;

    StoredSettings settings = harness.catalogueSettings();
    settings.append({QStringLiteral("customBrewPrefix"), prefix});
    settings.append({QStringLiteral("appTheme"), theme});
    if (const QString started = program.startWithSettings(settings); !started.isEmpty())
        return started;
    QString stopped;
    try {
        Tour(harness, program, output, theme.toLower()).run();
    } catch (const TourStopped& stop) {
        stopped = stop.why;
    }
    program.process().terminate();
    program.process().waitForFinished(10000);
    return stopped;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pictures of the built program's own windows, drawn by Qt's default renderer."));
    parser.addHelpOption();
    const QCommandLineOption outputOption(QStringLiteral("output"), QStringLiteral("Where the pictures go."),
                                          QStringLiteral("folder"), QStringLiteral(TARNOVA_WINDOW_PICTURES));
    const QCommandLineOption themeOption(QStringLiteral("theme"),
                                         QStringLiteral("Light or Dark; given again, both (both when not given)."),
                                         QStringLiteral("theme"));
    parser.addOptions({outputOption, themeOption});
    parser.process(application);

    QStringList themes = parser.values(themeOption);
    for (const QString& theme : themes) {
        if (theme != u"Light" && theme != u"Dark") {
            std::fprintf(stderr, "--theme: Light or Dark, not '%s'\n", qPrintable(theme));
            return 2;
        }
    }
    if (themes.isEmpty())
        themes = {QStringLiteral("Light"), QStringLiteral("Dark")};
    if (qEnvironmentVariableIsEmpty("TARNOVA_TEST_FIXTURES"))
        qputenv("TARNOVA_TEST_FIXTURES", TARNOVA_TEST_FIXTURES);

    const QString output = QDir(parser.value(outputOption)).absolutePath();
    QDir(output).removeRecursively();
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(output));
        return 1;
    }
    int status = 0;
    for (const QString& theme : themes) {
        if (const QString stopped = tourInTheme(theme, output); !stopped.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(theme), qPrintable(stopped));
            status = 1;
        }
    }
    return status;
}

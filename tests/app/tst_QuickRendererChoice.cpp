// Which scene graph backend the windows get: the software renderer where
// OpenGL is a software rasteriser, Qt's own choice on a GPU, and whatever
// the user names in the environment.

#include "app/QuickRendererChoice.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtTest>

using namespace tarnova;

namespace {

// Answers with a fixed renderer name and counts the questions for it.
class FixedProbe final : public OpenGLRendererProbing {
public:
    // An absent name stands for a machine where OpenGL gives no answer. The device is present
    // unless a test says otherwise, so that the name decides.
    explicit FixedProbe(std::optional<QString> name, bool device = true) : name_(std::move(name)), device_(device) {}
    bool hasGraphicsDevice() override { return device_; }
    std::optional<QString> rendererName() override
    {
        // Counted even when there is no name to give, since the tests check whether the question
        // was put at all.
        ++asked;
        return name_;
    }
    int asked = 0;

private:
    std::optional<QString> name_;
    bool device_;
};

} // namespace

// The backend chosen for Qt Quick belongs to the whole process, so cleanup, which Qt Test runs
// after each row, has to reset it. Otherwise a row that chose software would make the next row
// left to Qt fail.
class tst_QuickRendererChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Back to Qt's default backend.
    void cleanup() { QQuickWindow::setSceneGraphBackend(QString()); }

    void choosesFromTheRendererAndTheEnvironment_data()
    {
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<std::optional<QString>>("renderer");
        QTest::addColumn<QuickRenderer>("expected");
        using R = QuickRenderer;
        // name("") is an answer that happens to be empty, unlike the empty optional of the "no
        // OpenGL" row, which is no answer.
        const auto name = [](const char* text) { return std::optional(QString::fromLatin1(text)); };
        // Software rasterisers are recognised by a part of the name, in either case: the version
        // text around llvmpipe and the words before swrast do not matter.
        QTest::newRow("llvmpipe") << QString() << QString() << name("llvmpipe (LLVM 15.0.6, 256 bits)") << R::software;
        QTest::newRow("softpipe") << QString() << QString() << name("softpipe") << R::software;
        QTest::newRow("swrast") << QString() << QString() << name("Mesa DRI swrast") << R::software;
        QTest::newRow("GDI generic") << QString() << QString() << name("Software Rasterizer") << R::software;
        QTest::newRow("upper case") << QString() << QString() << name("LLVMPIPE") << R::software;
        QTest::newRow("Intel GPU") << QString() << QString() << name("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
                                   << R::leftToQt;
        // This name holds "LLVM 15.0.6" just as the llvmpipe one does, so finding LLVM in a name
        // must not be enough to choose software.
        QTest::newRow("AMD GPU") << QString() << QString() << name("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)")
                                 << R::leftToQt;
        QTest::newRow("virtual GPU") << QString() << QString() << name("virgl") << R::leftToQt;
        QTest::newRow("empty name") << QString() << QString() << name("") << R::leftToQt;
        QTest::newRow("no OpenGL") << QString() << QString() << std::optional<QString>() << R::leftToQt;
        QTest::newRow("QT_QUICK_BACKEND on llvmpipe") << u"opengl"_qs << QString() << name("llvmpipe") << R::leftToQt;
        // Even when the variable asks for software the result is leftToQt, because Qt reads the
        // variable itself.
        QTest::newRow("QT_QUICK_BACKEND software") << u"software"_qs << QString() << name("llvmpipe") << R::leftToQt;
        QTest::newRow("QSG_RHI_BACKEND on llvmpipe") << QString() << u"opengl"_qs << name("llvmpipe") << R::leftToQt;
        // A variable holding just a space counts as unset, so the renderer's name decides again.
        QTest::newRow("blank QT_QUICK_BACKEND") << u" "_qs << QString() << name("llvmpipe") << R::software;
    }

    void choosesFromTheRendererAndTheEnvironment()
    {
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(std::optional<QString>, renderer);
        QFETCH(QuickRenderer, expected);
        // First the decision alone, then the same decision applied through a probe; both must
        // agree.
        QCOMPARE(chooseQuickRenderer({quickBackend, rhiBackend}, renderer), expected);

        FixedProbe probe(renderer);
        QCOMPARE(applyQuickRendererChoice(probe, {quickBackend, rhiBackend}), expected);
        // Checked in both directions: the backend is set to software when that was chosen, and is
        // not when the choice was left to Qt.
        QCOMPARE(QQuickWindow::sceneGraphBackend() == u"software", expected == QuickRenderer::software);
    }

    // OpenGL is asked only when the environment leaves the choice open and
    // there is a graphics device whose driver might rasterise in hardware.
    void asksOpenGLOnlyWhenItDecides_data()
    {
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<bool>("device");
        QTest::addColumn<int>("probes");
        QTest::addColumn<QuickRenderer>("expected");
        using R = QuickRenderer;
        QTest::newRow("nothing set") << QString() << QString() << true << 1 << R::leftToQt;
        // Without a device the answer is software at once, with no question to OpenGL.
        QTest::newRow("no graphics device") << QString() << QString() << false << 0 << R::software;
        QTest::newRow("QT_QUICK_BACKEND") << u"software"_qs << QString() << true << 0 << R::leftToQt;
        QTest::newRow("QSG_RHI_BACKEND") << QString() << u"opengl"_qs << true << 0 << R::leftToQt;
        // The environment goes before the device check: the same missing device gave software
        // above.
        QTest::newRow("QSG_RHI_BACKEND without a device") << QString() << u"opengl"_qs << false << 0 << R::leftToQt;
    }

    void asksOpenGLOnlyWhenItDecides()
    {
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(bool, device);
        QFETCH(int, probes);
        QFETCH(QuickRenderer, expected);
        // The name is always that of a GPU, so a software result can come only from the missing
        // device.
        FixedProbe probe(u"AMD Radeon RX 6600"_qs, device);
        QCOMPARE(applyQuickRendererChoice(probe, {quickBackend, rhiBackend}), expected);
        QCOMPARE(probe.asked, probes);
    }

    void findsGraphicsDevices_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("DRM render node") << QStringList{u"dri/renderD128"_qs} << true;
        QTest::newRow("DRM card node") << QStringList{u"dri/card0"_qs} << true;
        QTest::newRow("NVIDIA") << QStringList{u"nvidiactl"_qs, u"nvidia0"_qs} << true;
        // The entry below dri/by-path creates the dri folder as well, so neither that folder nor
        // an entry deeper inside it may count as a device.
        QTest::newRow("other devices") << QStringList{u"null"_qs, u"dri/by-path/platform"_qs, u"fb0"_qs} << false;
    }

    void findsGraphicsDevices()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, expected);
        // Stands in for the system's device folder and is deleted with its files when the row
        // ends.
        QTemporaryDir devices;
        for (const QString& name : files) {
            // QFile does not create folders, so the one around the file must be made first: dri
            // for dri/renderD128.
            QVERIFY(QDir().mkpath(QFileInfo(devices.filePath(name)).path()));
            // These are empty ordinary files, so the names alone must be enough for an answer.
            QFile file(devices.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(devicesFolderHoldsGraphicsDevice(devices.path()), expected);
        // The probe that the program uses must give the same answer for the same folder.
        QCOMPARE(SystemOpenGLRendererProbe(devices.path()).hasGraphicsDevice(), expected);
    }

    void readsTheEnvironment()
    {
        qputenv("QT_QUICK_BACKEND", "software");
        qputenv("QSG_RHI_BACKEND", "opengl");
        // Read while both variables are set, then compared after they are removed: a failing
        // QCOMPARE returns from the slot at once and would otherwise leave them set for later
        // tests.
        const QuickRendererEnvironment environment = quickRendererEnvironment();
        qunsetenv("QT_QUICK_BACKEND");
        qunsetenv("QSG_RHI_BACKEND");
        QCOMPARE(environment, (QuickRendererEnvironment{u"software"_qs, u"opengl"_qs}));
        // With both variables gone, the result equals a default-constructed environment.
        QCOMPARE(quickRendererEnvironment(), QuickRendererEnvironment());
    }

    // Whatever this machine has: a name, or none when no context can be made.
    void liveProbeAnswersWithoutFailing()
    {
        SystemOpenGLRendererProbe probe;
        // No name is a valid outcome, so a machine without OpenGL passes; a name that is given
        // must not be empty.
        const std::optional<QString> name = probe.rendererName();
        if (name)
            QVERIFY(!name->isEmpty());
    }
};

// The live probe and the Qt Quick calls need a GUI application, so the guiless main would not do
// here.
QTEST_MAIN(tst_QuickRendererChoice)
#include "tst_QuickRendererChoice.moc"

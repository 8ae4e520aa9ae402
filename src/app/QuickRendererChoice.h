#pragma once

#include <QString>
#include <QStringView>
#include <future>
#include <memory>
#include <optional>

class QOffscreenSurface;

namespace tarnova {

// Which scene graph backend the windows render with. Mesa's software
// OpenGL (llvmpipe) draws Qt Quick far slower than Qt Quick's own software
// renderer, so a machine without a GPU gets the latter.
enum class QuickRenderer {
    // Qt's own choice: OpenGL, or whatever the environment names.
    leftToQt,
    software,
};

// The environment variables through which a user picks a backend himself.
struct QuickRendererEnvironment {
    QString quickBackend;  // "QT_QUICK_BACKEND"
    QString rhiBackend;    // "QSG_RHI_BACKEND"
    bool operator==(const QuickRendererEnvironment&) const = default;
};

QuickRendererEnvironment quickRendererEnvironment();
bool namesQuickBackend(const QuickRendererEnvironment& environment);

// Whether an OpenGL renderer string (GL_RENDERER) names a software rasteriser.
bool isSoftwareRasterizer(QStringView openGLRenderer);

// The backend for this machine: a backend the environment names wins; a
// software rasteriser gives the software renderer; a GPU, or no OpenGL at
// all (Qt then falls back by itself), leaves it to Qt.
QuickRenderer chooseQuickRenderer(const QuickRendererEnvironment& environment,
                                  const std::optional<QString>& openGLRenderer);

// Asks the system which OpenGL renderer a context gets.
class OpenGLRendererProbing {
public:
    virtual ~OpenGLRendererProbing() = default;
    // Whether the machine has a graphics device at all. Without one OpenGL
    // can only rasterise in software, and no driver needs loading to know.
    virtual bool hasGraphicsDevice() = 0;
    // GL_RENDERER of a fresh context; none when no context can be made.
    virtual std::optional<QString> rendererName() = 0;
};

// The live probe: the device nodes of the kernel's graphics drivers, then a
// context on an offscreen surface. Loading the OpenGL driver takes a while,
// so the context is made on a thread of its own as soon as the probe is
// made and awaited only when asked for; the application builds its
// services meanwhile. Make it on the GUI thread, once the GUI application
// exists.
class SystemOpenGLRendererProbe final : public OpenGLRendererProbing {
public:
    explicit SystemOpenGLRendererProbe(const QString& devicesFolder = QStringLiteral("/dev"));
    ~SystemOpenGLRendererProbe() override;
    bool hasGraphicsDevice() override { return hasGraphicsDevice_; }
    std::optional<QString> rendererName() override;

private:
    bool hasGraphicsDevice_ = false;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::future<std::optional<QString>> answer_;
};

// Whether the devices folder holds a node of a graphics driver: the render
// and card nodes of DRM drivers ("dri/renderD128", "dri/card0") or NVIDIA's own.
bool devicesFolderHoldsGraphicsDevice(const QString& devicesFolder);

// Chooses and sets the backend; call after the GUI application exists and
// before the first window. The probe runs only when the environment leaves
// the choice open; without a graphics device the software renderer is
// chosen without asking OpenGL. Returns the choice made.
QuickRenderer applyQuickRendererChoice(OpenGLRendererProbing& probe,
                                       const QuickRendererEnvironment& environment = quickRendererEnvironment());

} // namespace tarnova

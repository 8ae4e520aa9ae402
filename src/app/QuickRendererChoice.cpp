/*
 * Decides whether Qt Quick renders with its software renderer or is left to choose for itself. The
 * decision goes from cheap to costly: the environment's variables, then the device nodes, then the
 * name reported by a real OpenGL context. The probe starts that last step on a thread in its
 * constructor, and applyQuickRendererChoice() waits for the result only if the first two steps
 * leave the matter open.
 */
#include "QuickRendererChoice.h"

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace tarnova {

QuickRendererEnvironment quickRendererEnvironment()
{
    return {qEnvironmentVariable("QT_QUICK_BACKEND"), qEnvironmentVariable("QSG_RHI_BACKEND")};
}

bool isSoftwareRasterizer(QStringView openGLRenderer)
{
    // Mesa's llvmpipe and softpipe, its old swrast, and the name of Microsoft's and Apple's ones.
    for (const QLatin1StringView name : {QLatin1StringView("llvmpipe"), QLatin1StringView("softpipe"),
                                         QLatin1StringView("swrast"), QLatin1StringView("Software Rasterizer")})
        if (openGLRenderer.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

bool namesQuickBackend(const QuickRendererEnvironment& environment)
{
    // A variable that is unset, empty or only blanks names no backend.
    return !environment.quickBackend.trimmed().isEmpty() || !environment.rhiBackend.trimmed().isEmpty();
}

QuickRenderer chooseQuickRenderer(const QuickRendererEnvironment& environment,
                                  const std::optional<QString>& openGLRenderer)
{
    if (namesQuickBackend(environment))
        return QuickRenderer::leftToQt;
    // No renderer name means no context could be made, which is not the same as a software
    // rasteriser, so Qt keeps the choice.
    return openGLRenderer && isSoftwareRasterizer(*openGLRenderer) ? QuickRenderer::software
                                                                   : QuickRenderer::leftToQt;
}

bool devicesFolderHoldsGraphicsDevice(const QString& devicesFolder)
{
    const QDir dri(devicesFolder + QStringLiteral("/dri"));
    // Device nodes are not regular files, so Files alone would pass over them; System brings them
    // into the listing.
    if (!dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files).isEmpty())
        return true;
    return !QDir(devicesFolder).entryList({QStringLiteral("nvidia*")}, QDir::System | QDir::Files).isEmpty();
}

SystemOpenGLRendererProbe::SystemOpenGLRendererProbe(const QString& devicesFolder)
    : hasGraphicsDevice_(devicesFolderHoldsGraphicsDevice(devicesFolder))
{
    // Leaves answer_ without a shared state, which is why the destructor and rendererName() test
    // valid() first.
    if (!hasGraphicsDevice_)
        return;
    // The surface is made on the GUI thread; the context may live on any other.
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->create();
    // The thread borrows this pointer while surface_ keeps ownership, hence the wait in the
    // destructor. An invalid surface becomes null and the thread answers nothing.
    QOffscreenSurface* surface = surface_->isValid() ? surface_.get() : nullptr;
    answer_ = std::async(std::launch::async, [surface]() -> std::optional<QString> {
        if (!surface)
            return std::nullopt;
        // Created, made current and destroyed on this one thread, since a context can be current
        // only on the thread it belongs to.
        QOpenGLContext context;
        if (!context.create() || !context.makeCurrent(surface))
            return std::nullopt;
        // glGetString() may return null. The text is copied into a QString while the context is
        // still current.
        const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        std::optional<QString> result = name ? std::optional(QString::fromLatin1(name)) : std::nullopt;
        context.doneCurrent();
        return result;
    });
}

SystemOpenGLRendererProbe::~SystemOpenGLRendererProbe()
{
    // The thread uses the surface until it answers.
    if (answer_.valid())
        answer_.wait();
}

std::optional<QString> SystemOpenGLRendererProbe::rendererName()
{
    // Blocks until the thread has answered. get() uses up the future, so a second call returns
    // nothing.
    return answer_.valid() ? answer_.get() : std::nullopt;
}

QuickRenderer applyQuickRendererChoice(OpenGLRendererProbing& probe, const QuickRendererEnvironment& environment)
{
    QuickRenderer choice = QuickRenderer::leftToQt;
    // A backend the environment names needs no probe.
    if (!namesQuickBackend(environment))
        choice = probe.hasGraphicsDevice() ? chooseQuickRenderer(environment, probe.rendererName())
                                           : QuickRenderer::software;
    // Only the software choice is written to Qt; leftToQt changes no setting.
    if (choice == QuickRenderer::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}

} // namespace tarnova

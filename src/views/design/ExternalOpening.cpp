/*
 * Passes web pages and the macOS App Management settings on to QDesktopServices; a page's address
 * is checked again here, so one that fails is dropped silently.
 */
#include "ExternalOpening.h"

#include <QDesktopServices>

namespace tarnova {

bool isOpenableWebAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    // The scheme alone is not enough: "https:page" has the right one but no host, and is refused.
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool systemHasAppManagementSettings()
{
#if defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

void SystemExternalOpener::openWebPage(const QUrl& address)
{
    if (isOpenableWebAddress(address))
        QDesktopServices::openUrl(address);
}

void SystemExternalOpener::openAppManagementSettings()
{
#ifdef Q_OS_MACOS
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AppBundles")));
#endif
    // Other desktops keep no list of programs allowed to change applications.
}

} // namespace tarnova

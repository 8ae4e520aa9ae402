/*
 * Implements the system opener by passing addresses to Qt's desktop services.
 */
#include "WebPageOpening.h"

#include <QDesktopServices>

namespace tarnova {

void SystemWebPageOpener::openWebPage(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

} // namespace tarnova

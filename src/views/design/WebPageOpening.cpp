/*
 * Hands links to the desktop through openWebAddress, which tests scheme and host before it calls
 * the opener; openWebPage itself tests nothing, so callers should not go straight to it.
 */
#include "WebPageOpening.h"

#include <QDesktopServices>

namespace tarnova {

void SystemWebPageOpener::openWebPage(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

bool isWebAddress(const QUrl& address)
{
    return address.isValid() && !address.host().isEmpty() &&
           (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"));
}

bool openWebAddress(WebPageOpening& opener, const QUrl& address)
{
    if (!isWebAddress(address))
        return false;
    opener.openWebPage(address);
    return true;
}

} // namespace tarnova

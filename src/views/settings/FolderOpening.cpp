#include "FolderOpening.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace tarnova {

namespace {

FolderOpening* installedOpener = nullptr;

} // namespace

void SystemFolderOpener::openFolder(const QString& path)
{
    // Only an absolute path: the desktop is never handed something it would run or resolve elsewhere.
    if (QDir::isAbsolutePath(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

FolderOpening& sharedFolderOpener()
{
    static SystemFolderOpener system;
    return installedOpener ? *installedOpener : system;
}

void setSharedFolderOpener(FolderOpening* opener)
{
    installedOpener = opener;
}

} // namespace tarnova

/*
 * Sets up shared folders and links owned by another user.
 */
#include "PlantedLink.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnova::test {

uid_t anotherUser()
{
    return ::geteuid() == 65534 ? 65533 : 65534;
}

bool makeSharedFolder(const QString& folder)
{
    // Unlike the mode of a newly made folder, chmod's is not cut down by the umask.
    return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 01777) == 0;
}

bool plantLink(const QString& path, const QString& target, uid_t owner)
{
    const QByteArray link = QFile::encodeName(path);
    if (::symlink(QFile::encodeName(target).constData(), link.constData()) != 0)
        return false;
    // lchown changes the link itself, not its target; a group of -1 stays unchanged.
    if (::lchown(link.constData(), owner, gid_t(-1)) == 0)
        return true;
    ::unlink(link.constData());
    return false;
}

} // namespace tarnova::test

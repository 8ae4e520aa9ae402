#include "FileSystemIdentifying.h"

#include <fcntl.h>

namespace tarnova {

quint64 SystemFileSystemIdentifying::fileSystemOf(const struct stat& status) const
{
    return static_cast<quint64>(status.st_dev);
}

bool SystemFileSystemIdentifying::isMountRoot(int folder, const char* name, const struct stat& status) const
{
#if defined(STATX_ATTR_MOUNT_ROOT)
    // Nothing is mounted on a link: mounting follows it.
    if (S_ISLNK(status.st_mode))
        return false;
    struct statx entry {};
    // An automount is not set off, and a network share is not asked again.
    constexpr int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
    if (::statx(folder, name, flags, STATX_TYPE, &entry) != 0)
        return false;
    // A kernel that does not know the attribute leaves it out of the mask: the device has to do.
    return (entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
        && (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#else
    Q_UNUSED(folder)
    Q_UNUSED(name)
    Q_UNUSED(status)
    return false;
#endif
}

const SystemFileSystemIdentifying& SystemFileSystemIdentifying::shared()
{
    static const SystemFileSystemIdentifying identifying;
    return identifying;
}

} // namespace tarnova

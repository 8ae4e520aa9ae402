#include "FileSystemIdentifying.h"

namespace tarnova {

quint64 SystemFileSystemIdentifying::fileSystemOf(const struct stat& status) const
{
    return static_cast<quint64>(status.st_dev);
}

const SystemFileSystemIdentifying& SystemFileSystemIdentifying::shared()
{
    static const SystemFileSystemIdentifying identifying;
    return identifying;
}

} // namespace tarnova

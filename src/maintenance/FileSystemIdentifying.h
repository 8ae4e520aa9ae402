#pragma once

#include <QtGlobal>

#include <sys/stat.h>

namespace tarnova {

// Tells which file system an entry lies on, and whether something is mounted
// on it, so that the folder walks of the disk card stay within the mount of
// the folder they start from: a bind mount or a network share inside
// Homebrew's cache is the user's, not the cache's.
class FileSystemIdentifying {
public:
    virtual ~FileSystemIdentifying() = default;
    // `status` is the entry's own, a link not followed.
    virtual quint64 fileSystemOf(const struct stat& status) const = 0;
    // Whether the entry `name` of the open `folder` is the root of a mount.
    // A folder bound from the same file system keeps its device, so only
    // this tells it. `status` is the entry's own, a link not followed.
    virtual bool isMountRoot(int folder, const char* name, const struct stat& status) const = 0;

    // Whether an entry met below a walk's own folder, which lies on
    // `fileSystem`, lies beyond that folder's mount: the walk neither enters
    // it nor removes it.
    bool liesBeyond(quint64 fileSystem, int folder, const char* name, const struct stat& status) const
    {
        return fileSystemOf(status) != fileSystem || isMountRoot(folder, name, status);
    }
};

// The device the kernel reports, and the mount roots it marks where it marks
// them (Linux 5.8 on); elsewhere the device alone.
class SystemFileSystemIdentifying final : public FileSystemIdentifying {
public:
    quint64 fileSystemOf(const struct stat& status) const override;
    bool isMountRoot(int folder, const char* name, const struct stat& status) const override;

    static const SystemFileSystemIdentifying& shared();
};

} // namespace tarnova

#pragma once

#include <QtGlobal>

#include <sys/stat.h>

namespace tarnova {

// Tells which file system an entry lies on, so that the folder walks of the
// disk card stay on the file system of the folder they start from: a bind
// mount or a network share inside Homebrew's cache is the user's, not the
// cache's.
class FileSystemIdentifying {
public:
    virtual ~FileSystemIdentifying() = default;
    // `status` is the entry's own, a link not followed.
    virtual quint64 fileSystemOf(const struct stat& status) const = 0;
};

// The device the kernel reports.
class SystemFileSystemIdentifying final : public FileSystemIdentifying {
public:
    quint64 fileSystemOf(const struct stat& status) const override;

    static const SystemFileSystemIdentifying& shared();
};

} // namespace tarnova

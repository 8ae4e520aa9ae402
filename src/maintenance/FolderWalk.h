#pragma once

#include "FileSystemIdentifying.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace tarnova {

// What a folder walk meets. `folder` is an open descriptor of the folder
// that holds `name`, valid only during the call.
struct FolderWalkVisitor {
    // Anything that is not a folder: a file, a link (never followed), a fifo.
    std::function<void(int folder, const char* name, const struct stat& status)> entry;
    // A folder below the walk's own, just entered, before any of its entries
    // is visited; `descriptor` is the folder's own.
    std::function<void(int descriptor, const struct stat& status)> enteredFolder;
    // A folder below the walk's own, once all its entries have been visited:
    // the moment to remove it.
    std::function<void(int folder, const char* name)> leftFolder;
    // Something below could not be looked at, or the rest of a folder could
    // not be reached again; `error` is the errno of the failed call, 0 when
    // none failed. Entries that vanish meanwhile are not reported.
    std::function<void(int error)> missed;
    // Something below that lies on another file system than the walk's own
    // folder, or is mounted below it (a folder bound from the same file
    // system too): neither entered nor handed to `entry`.
    std::function<void(int folder, const char* name, const struct stat& status)> otherFileSystem;
};

// Visits everything below the open folder depth first, folders after their
// contents. Links are never followed, a folder swapped for another while the
// walk runs is not entered, and neither is anything on another file system
// than the folder's own or mounted below it, so the walk never leaves the
// tree. It holds a small fixed
// number of descriptors whatever the depth (it climbs back through ".."), so
// a tree deeper than the open-file limit is walked in full. False when the
// folder's own entries cannot be read.
bool walkFolder(int folder, const FolderWalkVisitor& visitor,
                const FileSystemIdentifying& fileSystems = SystemFileSystemIdentifying::shared());

// Space on disk rather than the length: what a clean-up gives back.
inline qint64 allocatedBytes(const struct stat& status)
{
    return static_cast<qint64>(status.st_blocks) * 512;
}

// The allocated bytes of the regular files below the open folder, walked as
// walkFolder walks; `otherFileSystem`, when given, hears of each entry on
// another file system or mounted below (its own status), which counts nothing.
qint64 bytesBelow(int folder, const FileSystemIdentifying& fileSystems,
                  const std::function<void(const struct stat&)>& otherFileSystem = {});

// The names directly inside the open folder, hidden ones included; nothing
// when it cannot be read. The descriptor stays the caller's.
std::optional<QList<QByteArray>> folderEntryNames(int folder);

} // namespace tarnova

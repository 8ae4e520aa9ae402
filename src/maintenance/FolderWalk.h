#pragma once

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
    // A folder below the walk's own, once all its entries have been visited:
    // the moment to remove it.
    std::function<void(int folder, const char* name)> leftFolder;
    // Something below could not be looked at, or the rest of a folder could
    // not be reached again. Entries that vanish meanwhile are not reported.
    std::function<void()> missed;
};

// Visits everything below the open folder depth first, folders after their
// contents. Links are never followed and a folder swapped for another while
// the walk runs is not entered, so the walk never leaves the tree. It holds a
// small fixed number of descriptors whatever the depth (it climbs back
// through ".."), so a tree deeper than the open-file limit is walked in full.
// False when the folder's own entries cannot be read.
bool walkFolder(int folder, const FolderWalkVisitor& visitor);

// The names directly inside the open folder, hidden ones included; nothing
// when it cannot be read. The descriptor stays the caller's.
std::optional<QList<QByteArray>> folderEntryNames(int folder);

} // namespace tarnova

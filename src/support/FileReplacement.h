#pragma once

#include "UniqueFileDescriptor.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace tarnova {

// Why a file could not be replaced.
struct FileReplacementFailure {
    enum class Step {
        // No new file could be made beside the old one: the folder is
        // missing, is no folder, or cannot be written.
        create,
        // The old file may not be written, or a link on the way to it may
        // not be followed; or the new one could not be written whole: a
        // full disk, a quota, a size limit.
        write,
        // The new file could not take the old one's place.
        rename,
    };
    Step step = Step::write;
    // The errno of the call that failed.
    int error = 0;
    // The folder the file lies in as far as its path could be followed: the
    // folder that stopped the write. The path's own folder as written when
    // the file lies there, else the folder's real path.
    QString folder;

    // No room is left on the disk or within the user's quota.
    bool isDiskFull() const;
    // The folder or the file may not be written here: permissions or a
    // read-only file system.
    bool isNotWritable() const;
    // The file is a mount point of its own (a file bound into a container,
    // say): nothing can take its place.
    bool isMountedFile() const;

    bool operator==(const FileReplacementFailure&) const = default;
};

// What a write does with a link at the path's own last name.
enum class LinkAtName {
    // What the link leads to is replaced, and the link stays: the user's
    // files, kept with the dotfiles as often as not.
    followed,
    // The link itself is replaced by the new file: the program's own files,
    // which no link there may send elsewhere.
    replaced,
};

// Whose file a write replaces.
enum class FileKind {
    // The user's files and the settings: the write waits for its bytes to
    // reach the disk, so that a crash never leaves the file empty, and first
    // removes what a cut-off write of the same name left.
    lasting,
    // A cache's own file, fetched again when what a crash left of it does
    // not read: the write neither waits on the disk nor searches the folder,
    // which may hold thousands of files, for what a cut-off write left; the
    // cache clears its folder with removeWriteLeftovers() itself.
    cache,
};

// Replaces the file at `path` with `bytes`. The path is followed as the
// system follows it for a read, links and ".." alike, and the file it leads
// to is the one replaced; as the system's link protection has it, a link in
// a folder that others may write and only owners may rename in (the shared
// temporary folder) is followed only when it is the user's own or the
// folder owner's, and another's stops the write. The new contents go into a
// new file in that file's folder, which takes the old one's place only once
// every byte is written and (unless `kind` says otherwise) on disk:
// whatever fails, the old file stays byte
// for byte. The new file never grants anyone more than the replaced one at
// any moment, and where the file system allows it has no name until it is
// whole; what an earlier write that was killed left under the name of its
// new file is removed. A link at `path` keeps pointing where it did, and
// what it leads to (a file, or nothing yet) is replaced, unless
// `linkAtName` says the link itself is. A replaced file keeps its
// permissions, its group, its access ACL and its user attributes; where the
// group or the ACL cannot be kept, the group's permissions are dropped
// rather than given to others. A new file gets `newFileMode` less the
// umask. A file its owner made read-only is left as it is. Nothing when the
// file was replaced. Blocks on the disk.
std::optional<FileReplacementFailure> replaceFile(const QString& path, QByteArrayView bytes,
                                                  mode_t newFileMode = 0666,
                                                  LinkAtName linkAtName = LinkAtName::followed,
                                                  FileKind kind = FileKind::lasting);

// A file opened where replaceFile() would write it.
struct ReachedFile {
    UniqueFileDescriptor descriptor;
    // The errno of what failed when nothing was opened.
    int error = 0;
    // The path ends in a link that the link protection does not follow
    // (another user's, in a shared folder): nothing was opened through it.
    bool linkRefused = false;
};

// Opens the file at `path` with `flags` as replaceFile() reaches it: its
// links followed one at a time, and another user's link in a folder that
// others may write and only owners may rename in not at all, so that what
// such a link leads to is neither read nor written. A link that appears at
// the last name meanwhile is not followed either (ELOOP).
ReachedFile openReachedFile(const QString& path, int flags);

// Removes what cut-off writes of any name left in `folder`, a folder of the
// program's own, as a write of FileKind::lasting does for its own name.
void removeWriteLeftovers(const QString& folder);

} // namespace tarnova

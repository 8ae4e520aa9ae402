#pragma once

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
        // The old file may not be written, or the new one could not be
        // written whole: a full disk, a quota, a size limit.
        write,
        // The new file could not take the old one's place.
        rename,
    };
    Step step = Step::write;
    // The errno of the call that failed.
    int error = 0;

    // No room is left on the disk or within the user's quota.
    bool isDiskFull() const;
    // The folder or the file may not be written here: permissions or a
    // read-only file system.
    bool isNotWritable() const;

    bool operator==(const FileReplacementFailure&) const = default;
};

// Replaces the file at `path` with `bytes`. The new contents go into a new
// file beside the old one, which takes the old one's place only once every
// byte is written and on disk: whatever fails, the old file stays byte for
// byte. A link at `path` keeps pointing where it did, and what it leads to
// (a file, or nothing yet) is replaced. A replaced file keeps its
// permissions; a new one gets `newFileMode` less the umask. Nothing when the
// file was replaced. Blocks on the disk.
std::optional<FileReplacementFailure> replaceFile(const QString& path, QByteArrayView bytes,
                                                  mode_t newFileMode = 0666);

} // namespace tarnova

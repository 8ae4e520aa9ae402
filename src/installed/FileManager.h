#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace tarnova {

// The two dates the scans show for a file or folder; either may be unknown
// on its own (not every file system records a creation date).
struct FileDates {
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> contentModificationDate;
    bool operator==(const FileDates&) const = default;
};

// The file-system questions that the locator and the scans ask. The user's
// home folder is a root of its own, so a test can point it at a temporary tree.
class FileManager {
public:
    // The current user's home folder.
    FileManager();
    explicit FileManager(QString homeDirectory);
    virtual ~FileManager() = default;

    // The process-wide manager over the current user's home folder.
    static const FileManager& defaultManager();
    // The same manager for holders that share ownership, such as a scan on
    // a background thread.
    static std::shared_ptr<const FileManager> sharedDefaultManager();

    // Something exists at the path, following symbolic links.
    virtual bool fileExists(const QString& path) const;
    // A folder exists at the path, following symbolic links.
    virtual bool directoryExists(const QString& path) const;
    // A file (not a folder) that the current user may execute, following symbolic links.
    virtual bool isExecutableFile(const QString& path) const;
    virtual QString homeDirectoryForCurrentUser() const { return homeDirectory_; }
    // The item's own dates (a final symbolic link is not followed); nothing
    // when the item cannot be examined.
    virtual std::optional<FileDates> fileDates(const QString& path) const;
    // The same for the item `name` inside an open folder, which a walk holds
    // already; `path` names the same item.
    virtual std::optional<FileDates> fileDatesAt(int folderDescriptor, const QString& name, const QString& path) const;
    // The size in bytes of what the path names, following symbolic links;
    // nothing when it cannot be examined.
    virtual std::optional<qint64> fileSize(const QString& path) const;

private:
    QString homeDirectory_;
};

} // namespace tarnova

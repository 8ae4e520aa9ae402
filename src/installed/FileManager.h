#pragma once

#include <QString>

namespace tarnova {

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

    // Something exists at the path, following symbolic links.
    virtual bool fileExists(const QString& path) const;
    // A file (not a folder) that the current user may execute, following symbolic links.
    virtual bool isExecutableFile(const QString& path) const;
    virtual QString homeDirectoryForCurrentUser() const { return homeDirectory_; }

private:
    QString homeDirectory_;
};

} // namespace tarnova

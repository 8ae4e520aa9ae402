#pragma once

#include <QString>

namespace tarnova {

// Shows a folder in the desktop's file manager.
class FolderOpening {
public:
    virtual ~FolderOpening() = default;
    virtual void openFolder(const QString& path) = 0;
};

// Hands the folder to the desktop; a folder that is gone is the desktop's to report.
class SystemFolderOpener final : public FolderOpening {
public:
    void openFolder(const QString& path) override;
};

// The process-wide opener the views use: the system's unless another was installed.
FolderOpening& sharedFolderOpener();
// Installs an opener (not owned; null restores the system's), as tests do.
void setSharedFolderOpener(FolderOpening* opener);

} // namespace tarnova

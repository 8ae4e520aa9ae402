#pragma once

#include "FileSystemIdentifying.h"
#include "MaintenanceProbing.h"

#include <QList>
#include <QString>

// The file-system work of the maintenance probe. Each call blocks on the
// disk: run it on a worker thread. No call follows a symbolic link below the
// folder it is given; the folder itself may be reached through one.
namespace tarnova {

// The links in the cache folder's "Cask" folder and those of Homebrew's in
// the cache folder itself whose targets exist, each with its target's
// allocated size; json files and bottle manifests are left out. Largest
// first, then by name.
QList<CachedInstaller> listCachedInstallers(const QString& cacheDirectory);

// The allocated bytes of every regular file below the folder, hidden ones
// included; links are neither counted nor walked into, nor is another file
// system or a mount below the folder. 0 when the folder cannot be read.
qint64 measureDirectorySize(const QString& folder,
                            const FileSystemIdentifying& fileSystems = SystemFileSystemIdentifying::shared());

// Removes every entry directly inside the folder, folders with all they
// hold. A link is unlinked, never walked into, and neither another file
// system nor a mount below the folder is entered, so nothing outside the
// folder is touched. Refuses (false, removing nothing) an empty or relative path
// and the root folder. True when every entry went, also for an empty folder.
bool removeFolderContents(const QString& folder,
                          const FileSystemIdentifying& fileSystems = SystemFileSystemIdentifying::shared());
// Whether removeFolderContents would touch the folder at all.
bool isRemovableFolderPath(const QString& folder);

} // namespace tarnova

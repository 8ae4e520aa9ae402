#pragma once

#include "MaintenanceProbing.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The file-system work of the maintenance probe. Each call blocks on the
// disk: run it on a worker thread. No call follows a symbolic link below the
// folder it is given; the folder itself may be reached through one.
namespace tarnova {

// The links in the cache folder's "Cask" folder and in the cache folder
// itself whose targets exist, each with its target's allocated size; json
// files and bottle manifests are left out. Largest first, then by name.
QList<CachedInstaller> listCachedInstallers(const QString& cacheDirectory);

// The allocated bytes of every regular file below the folder, hidden ones
// included; links are neither counted nor walked into. 0 when the folder
// cannot be read.
qint64 measureDirectorySize(const QString& folder);

// Removes every entry directly inside the folder, folders with all they
// hold. A link is unlinked, never walked into, so nothing outside the folder
// is touched. Refuses (false, removing nothing) an empty or relative path
// and the root folder. True when every entry went, also for an empty folder.
bool removeFolderContents(const QString& folder);
// Whether removeFolderContents would touch the folder at all.
bool isRemovableFolderPath(const QString& folder);

// Whether an entry directly inside a folder is one that Homebrew keeps in its
// cache: its folders "downloads", "Cask", "api" and "bootsnap", a download
// named "<sha-256>--<name>", or a link named "<name>--<version>" to one.
bool isHomebrewCacheEntry(int folder, const QByteArray& name);

// Empties Homebrew's download cache as removeFolderContents does, but refuses
// (touching nothing) the home folder, any folder above it and the root, links
// resolved, and a folder that holds entries yet none of Homebrew's own: a
// mistyped HOMEBREW_CACHE must not cost the user their files. An empty
// folder counts as emptied.
FolderRemoval emptyHomebrewCache(const QString& folder, const QString& homeFolder);

} // namespace tarnova

#pragma once

#include "FileSystemIdentifying.h"
#include "MaintenanceProbing.h"

#include <QByteArray>
#include <QString>

// The clean-up of Homebrew's download cache, which removes only what
// Homebrew itself writes there: HOMEBREW_CACHE may name a folder of the
// user's own. Each call blocks on the disk: run it on a worker thread. No call
// follows a link below the folder it is given (the folder itself may be
// reached through one), enters another file system or enters anything
// mounted below the folder (a folder bound from the same file system too);
// the folder itself may be a mount of its own.
//
// What counts as Homebrew's, directly in the cache folder: the folders
// "downloads", "Cask" and "api", judged entry by entry; the folder "bootsnap"
// and the build caches of formulae built from source ("go_cache",
// "pip_cache", ...), whole; downloads and links named "<sha-256>--<name>";
// links into "downloads"; "portable-ruby-*.tar.gz", "*.incomplete" and
// ".cleaned". In "downloads": files named "<sha-256>--<name>" and
// "*.incomplete". In "Cask": links, and downloads named "<token>--<version>".
// In "api", files of exactly these names: "formula.jws.json",
// "cask.jws.json", "formula_tap_migrations.jws.json",
// "cask_tap_migrations.jws.json", "formula_names.txt", "cask_names.txt" and
// "formula_aliases.txt", and "formula.json" and "cask.json" only beside one
// of the four signed documents. In "api/internal": files named
// "formula.<tag>.jws.json", "cask.<tag>.jws.json" and
// "packages.<tag>.jws.json", the tag of lower-case letters, digits and "_".
// Each API document also while brew writes it, as "<name>.incomplete".
// Only downloads named "<sha-256>--<name>" (and links so named or to one of
// them in "downloads"), "portable-ruby-*.tar.gz", "bootsnap" and the build
// caches make a folder Homebrew's: a folder whose only entries of Homebrew's
// are others (what lies in "api" or "Cask", a ".cleaned", an "*.incomplete"
// of no such name, a link to anything else in "downloads") is refused, and
// all of it stays. Everything else stays, byte for byte.

namespace tarnova {

// What a clean-up of the cache folder would free, and what it would leave.
// The home folder, any folder above it and the root (links resolved) are
// left whole; a folder that cannot be read holds nothing. A folder that
// emptyHomebrewCache would refuse frees nothing: all it holds stays.
HomebrewCacheUsage measureHomebrewCache(const QString& folder, const QString& homeFolder,
                                        const FileSystemIdentifying& fileSystems
                                        = SystemFileSystemIdentifying::shared());

// Removes what Homebrew put in its cache folder, leaving everything else.
// Refuses, touching nothing, the folders that measureHomebrewCache leaves
// whole, and a folder that holds entries yet none that alone shows it to be
// Homebrew's: a mistyped HOMEBREW_CACHE must not cost the user their files; a
// refusal tells what the folder holds. An empty folder counts as emptied.
CacheRemoval emptyHomebrewCache(const QString& folder, const QString& homeFolder,
                                const FileSystemIdentifying& fileSystems = SystemFileSystemIdentifying::shared());

// Whether a link directly in the open cache folder is one the clean-up
// removes: named "<sha-256>--<name>", or pointing into the cache's "downloads".
bool isHomebrewCacheLink(int cacheFolder, const QByteArray& name);

} // namespace tarnova

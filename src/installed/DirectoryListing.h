#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "support/UniqueFileDescriptor.h"

// File-system reading shared by the scans: folder listings that carry each
// entry's kind with them.
namespace tarnova::detail {

struct DirectoryEntry {
    QString name;
    QString path;
    // The entry itself: a symbolic link is neither a folder nor followed here.
    bool isDirectory = false;
    bool isSymbolicLink = false;
};

// The folder's direct entries sorted by name, so that every scan of one tree
// sees the same order; hidden entries (a leading ".") only when asked for.
// Nothing when the path cannot be listed (missing, not a folder, unreadable).
std::optional<QList<DirectoryEntry>> listDirectory(const QString& path, bool includeHidden = false);

// Walks that go deeper hold each folder open and reach what lies inside
// through it, so the kernel resolves no path twice. `folder` is an open
// folder or AT_FDCWD; `relative` a name or path inside it (absolute with
// AT_FDCWD); symbolic links are followed.
//
// The folder opened for reading its entries; invalid when there is none.
UniqueFileDescriptor openFolderAt(int folder, const QString& relative);
// listDirectory of an open folder; the entries' paths start with `path`,
// which names that folder.
std::optional<QList<DirectoryEntry>> listDirectoryAt(int folder, const QString& path, bool includeHidden = false);
// Something exists there.
bool existsAt(int folder, const QString& relative);

QString appendingPathComponent(const QString& base, QStringView component);
// The cleaned path of `name` inside `folder`; none when the name climbs out
// of the folder ("..") or names the folder itself. Application names come
// from the catalogue and from receipts, so they are never trusted as paths.
std::optional<QString> pathInside(const QString& folder, const QString& name);
QString lastPathComponent(const QString& path);
// The text after the last "." of the last component; empty when there is
// none or the only "." starts the name (".app" has no extension).
QStringView pathExtension(QStringView path);

} // namespace tarnova::detail

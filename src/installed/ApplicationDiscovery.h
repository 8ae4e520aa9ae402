#pragma once

#include "DetectedApplication.h"
#include "FileManager.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnova {

// What a bundle's "Contents/Info.plist" says of it. A bundle without it does
// not count as an application; one with both members absent does.
struct BundleInfo {
    std::optional<QString> bundleIdentifier;
    std::optional<QString> version;
    bool operator==(const BundleInfo&) const = default;
};

// Finds the application bundles in the application folders.
class ApplicationDiscovery {
public:
    // Every qualifying bundle of every folder, folders in the given order,
    // each folder walked depth first in name order. The walk never enters an
    // application bundle, another package or a hidden item; a folder that
    // cannot be read contributes nothing.
    QList<DetectedApplication> scan(const FileManager& fileManager, const QStringList& applicationDirectories) const;

    // The bundle's identifier and version, when its property list (XML or
    // binary) is a dictionary naming an executable that the user may run.
    std::optional<BundleInfo> bundleInfo(const QString& bundlePath, const FileManager& fileManager) const;

    // Far beyond any real Info.plist (kilobytes, rarely a few hundred); a
    // larger one is skipped unread, so a planted sparse file costs nothing.
    static constexpr qint64 maxInfoPlistBytes = 8 * 1024 * 1024;
};

} // namespace tarnova

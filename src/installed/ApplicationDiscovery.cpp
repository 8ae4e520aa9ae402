/*
 * Finds application bundles below the given folders and reads what their property lists say.
 * scan() gives each folder to one Walk, which goes down into plain subfolders and passes each name
 * ending in .app to bundleInfo(); a bundle is recorded when that returns a value. A name ending in
 * .app is not searched further, whether it qualifies or not.
 */
#include "ApplicationDiscovery.h"

#include "DirectoryListing.h"

#include "support/RegularFileReading.h"

#include <QDir>

#include <plist/plist.h>

#include <memory>

namespace tarnova {
namespace {

// plist_t is a plain void pointer; plist_free releases the node with its whole tree.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPointer = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

std::optional<QString> stringValue(plist_t dictionary, const char* key)
{
    // Borrowed from the dictionary, so it is not freed here. A value of another type, such as a
    // number, counts as absent.
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text)
        return QString();
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

// Folders the system shows as single files; the walk does not look inside them.
bool isPackageExtension(QStringView extension)
{
    static const QLatin1String packages[] = {
        QLatin1String("bundle"), QLatin1String("framework"), QLatin1String("plugin"), QLatin1String("kext"),
        QLatin1String("xpc"),    QLatin1String("appex"),     QLatin1String("pkg"),    QLatin1String("mpkg"),
    };
    for (QLatin1String package : packages)
        if (extension.compare(package, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Holds references only, so it must not outlive the scan() call that made it.
class Walk {
public:
    Walk(const ApplicationDiscovery& discovery, const FileManager& fileManager, QList<DetectedApplication>& found)
        : discovery_(discovery), fileManager_(fileManager), found_(found)
    {
    }

    // With /Applications as a given folder, a bundle right in it is marked true and one in its
    // Utilities subfolder false, as the recursion passes false on.
    void folder(const QString& path, bool isApplicationDirectory)
    {
        const std::optional<QList<detail::DirectoryEntry>> entries = detail::listDirectory(path);
        if (!entries)
            return;
        for (const detail::DirectoryEntry& entry : *entries) {
            const QStringView extension = detail::pathExtension(entry.name);
            // Tested before isDirectory, so a name ending in .app is tried whatever the entry is;
            // without a readable Info.plist it drops out in bundle().
            if (extension.compare(QLatin1String("app"), Qt::CaseInsensitive) == 0)
                bundle(entry, isApplicationDirectory);
            else if (entry.isDirectory && !isPackageExtension(extension))
                folder(entry.path, false);
        }
    }

private:
    void bundle(const detail::DirectoryEntry& entry, bool isDirectlyInApplicationDirectory)
    {
        const std::optional<BundleInfo> info = discovery_.bundleInfo(entry.path, fileManager_);
        if (!info)
            return;
        const std::optional<FileDates> dates = fileManager_.fileDates(entry.path);
        // Filled by position, so the order must follow the members of DetectedApplication. The
        // receipt is only looked for, not read.
        found_.append({
            entry.path,
            entry.name,
            info->bundleIdentifier,
            info->version,
            fileManager_.fileExists(entry.path + QLatin1String("/Contents/_MASReceipt/receipt")),
            isDirectlyInApplicationDirectory,
            dates ? dates->creationDate : std::nullopt,
            dates ? dates->contentModificationDate : std::nullopt,
        });
    }

    const ApplicationDiscovery& discovery_;
    const FileManager& fileManager_;
    QList<DetectedApplication>& found_;
};

} // namespace

QList<DetectedApplication> ApplicationDiscovery::scan(const FileManager& fileManager,
                                                      const QStringList& applicationDirectories) const
{
    QList<DetectedApplication> found;
    Walk walk(*this, fileManager, found);
    // /Applications/ and /Applications give the same paths after cleaning; a folder listed twice
    // is still walked twice.
    for (const QString& directory : applicationDirectories)
        if (!directory.isEmpty())
            walk.folder(QDir::cleanPath(directory), true);
    return found;
}

std::optional<BundleInfo> ApplicationDiscovery::bundleInfo(const QString& bundlePath,
                                                           const FileManager& fileManager) const
{
    const std::optional<QByteArray> bytes =
        readRegularFile(bundlePath + QLatin1String("/Contents/Info.plist"), maxInfoPlistBytes);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    plist_t parsed = nullptr;
    // The cap of 8388608 bytes keeps the size within uint32_t. A failed parse leaves parsed null,
    // which is checked in place of the return code.
    plist_from_memory(bytes->constData(), static_cast<uint32_t>(bytes->size()), &parsed);
    const PlistPointer root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;

    const std::optional<QString> executable = stringValue(root.get(), "CFBundleExecutable");
    // An empty name would leave only the MacOS folder itself to test.
    if (!executable || executable->isEmpty())
        return std::nullopt;
    if (!fileManager.isExecutableFile(bundlePath + QLatin1String("/Contents/MacOS/") + *executable))
        return std::nullopt;

    std::optional<QString> version = stringValue(root.get(), "CFBundleShortVersionString");
    // Only a missing or non-string short version falls back; an empty string is kept.
    if (!version)
        version = stringValue(root.get(), "CFBundleVersion");
    return BundleInfo{stringValue(root.get(), "CFBundleIdentifier"), version};
}

} // namespace tarnova
